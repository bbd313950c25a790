// The solar-system bodies of the chart: which body a catalogue name stands for, and the
// topocentric apparent place, magnitude and Moon phase of that body for the chart's time.
//
// The chart's updateSolarSystemObject is a thin wrapper over updateSolarSystemBody:
//
//   // plot thread, once per solar-system object of a redraw
//   const vyr::ephem::SolarSystemUpdate u =
//       vyr::ephem::updateSolarSystemBodyAt(context, object.name, drawingTime, site);
//   if (u.status == vyr::ephem::SolarSystemStatus::kComputed) {
//     object.ra = u.j2000Place.raHours; object.dec = u.j2000Place.decDegrees;
//     object.mag = u.place.magnitude;
//     if (u.body == vyr::ephem::SolarSystemBody::kMoon) phase = u.moonPhaseIndex;
//   }
//   // kSkipped (Earth, unknown names), kInvalid (no finite place) and kOutOfRange (a chart
//   // time outside the years served) leave the object alone.
//
// Runs on the thread that owns the EphemerisContext (the plot thread).
#pragma once

#include <string_view>

#include "ephem/charttime.h"
#include "ephem/ephemstate.h"
#include "ephem/heliocentric.h"
#include "ephem/site.h"

namespace vyr::ephem {

// Everything one computing thread needs: the reduction state with its caches and the
// planetary theories' records. The program keeps one for the plot thread; tools and tests
// make their own. Start with a fresh one (or keep one) — nothing else is shared.
struct EphemerisContext {
  EphemerisState state;
  PlanetTheory theory;
};

enum class SolarSystemBody {
  kNone,  // the name matches no row: the object keeps its stored values
  kEarth,  // the object is never changed
  kSun,
  kMercury,
  kVenus,
  kMoon,
  kMars,
  kJupiter,
  kSaturn,
  kUranus,
  kNeptune,
  kPluto,
  kComet,
};

// One row of the name table: the first `compared` characters of a catalogue name are
// compared byte for byte, case-sensitively, with the prefix.
struct SolarSystemName {
  const char* prefix;
  int compared;
  SolarSystemBody body;
};

// The name table in the order the rows are tried (the first match wins). "Comet" is
// compared on its first four characters only, so "Comet West" is the stored comet.
inline constexpr SolarSystemName kSolarSystemNames[] = {
    {"Earth", 5, SolarSystemBody::kEarth},     {"Sun", 3, SolarSystemBody::kSun},
    {"Mercury", 7, SolarSystemBody::kMercury}, {"Venus", 5, SolarSystemBody::kVenus},
    {"Moon", 4, SolarSystemBody::kMoon},       {"Mars", 4, SolarSystemBody::kMars},
    {"Jupiter", 7, SolarSystemBody::kJupiter}, {"Saturn", 6, SolarSystemBody::kSaturn},
    {"Uranus", 6, SolarSystemBody::kUranus},   {"Neptune", 7, SolarSystemBody::kNeptune},
    {"Pluto", 5, SolarSystemBody::kPluto},     {"Comet", 4, SolarSystemBody::kComet},
};

// The body a catalogue name stands for (kNone when no row matches).
SolarSystemBody solarSystemBodyFromName(std::string_view name);

// The name the tool prints for a body ("Sun", "Mercury", ... "Comet").
const char* solarSystemBodyName(SolarSystemBody body);

// Magnitudes the chart uses for the two bodies without a magnitude formula.
inline constexpr float kSunMagnitude = -27.0f;
inline constexpr float kMoonMagnitude = -10.0f;

// The Moon's phase symbol index 0..7 from its phase value 0 <= v < 8: the integer part
// of v + 4.5, less 8 above 7, so that each figure stands for the 45 degrees of elongation
// around its phase: full Moon (v = 0) -> 4, the white disk; last quarter (2) -> 6, lit on
// the left; new Moon (4) -> 0, the dark disk; first quarter (6) -> 2, lit on the right.
// NaN and negative values give 4 (the full disk), 8 and above count as 0.
int moonPhaseIndex(float moonPhaseValue);

enum class SolarSystemStatus {
  kSkipped,     // Earth, or a name without a row: leave the object as it is
  kComputed,    // place holds finite values to store in the object
  kInvalid,     // the computation gave no finite place (damaged elements, absurd date)
  kOutOfRange,  // the chart time lies outside the years the ephemeris serves: nothing computed
};

struct SolarSystemUpdate {
  SolarSystemStatus status = SolarSystemStatus::kSkipped;
  SolarSystemBody body = SolarSystemBody::kNone;
  // Topocentric apparent of date with refraction: raHours in [0, 24), decDegrees, magnitude.
  ChartPlace place;
  // The topocentric place before refraction in the mean equator and equinox of J2000.0, the
  // catalogue's frame: what the chart draws, centres and slews to among the stars
  // (magnitude as in `place`).
  ChartPlace j2000Place;
  float moonPhaseValue = 0.0f;  // Moon only
  int moonPhaseIndex = 0;       // Moon only
};

// Computes a body for an instant already set in context.state.time (UT and TDT): the Earth
// first (from context.state.earthPosition when it holds that TDT), then the body through the
// whole reduction to the topocentric place of `site`, and that place in the catalogue's
// frame. kEarth and kNone return kSkipped without computing.
SolarSystemUpdate computeSolarSystemBody(EphemerisContext& context, SolarSystemBody body,
                                         const SiteConstants& site);

// The chart's step for one catalogue object at the drawing's chart time: "Earth..." returns
// at once; otherwise the time is turned into the instant and the body of the name table
// computed; kOutOfRange when ephemerisServes refuses the instant. No lock is taken: the time
// comes with the drawing.
SolarSystemUpdate updateSolarSystemBodyAt(EphemerisContext& context, std::string_view name,
                                          const ChartTime& time, const SiteConstants& site);

}  // namespace vyr::ephem
