// Rise, transit and set: when a body crosses a given altitude and the meridian within one
// span of a day, for a fixed place (a star, a galaxy) in closed form and for a moving body
// (Sun, Moon, planets, orbits) by sampling its place and refining each crossing. The
// object list, the planning tool and the object detail all call riseTransitSet; the night
// (twilight, the dark window) calls it with the Sun and the twilight altitudes.
//
//   const vyr::ephem::HorizonDay day = vyr::ephem::makeHorizonDay(site, startJdUt);
//   vyr::ephem::RiseTransitSet r = vyr::ephem::riseTransitSet(fixedTrack(raRad, decRad), day);
//   if (r.dayCase == vyr::ephem::DayCase::kRisesOrSets && r.riseCount > 0) use(r.rise[0]);
//
// Altitudes are true (geometric) altitudes of the body's centre seen from the geocentre,
// the Moon's corrected for its parallax through the standard altitude. The standard
// altitudes carry the refraction at the horizon: 34' (-0.5667 degrees) for stars and
// planets, 34' plus the Sun's 16' semidiameter (-0.8333) for the Sun's upper limb, and
// for the Moon 0.7275 times its horizontal parallax less 34' (parallax less the
// semidiameter of 0.2725 parallax). Twilight altitudes (-6, -12, -18) are of the Sun's
// centre without refraction.
//
// Thread: any; a moving track calls its place function on the calling thread, so it must own
// what that function uses (its EphemerisContext).
#pragma once

#include <array>
#include <functional>
#include <limits>

#include "ephem/ephemstate.h"
#include "ephem/site.h"

namespace vyr::ephem {

inline constexpr double kHorizonRefractionDeg = 34.0 / 60.0;
inline constexpr double kStarRiseAltitudeDeg = -0.5667;
inline constexpr double kSunRiseAltitudeDeg = -0.8333;
inline constexpr double kCivilTwilightDeg = -6.0;
inline constexpr double kNauticalTwilightDeg = -12.0;
inline constexpr double kAstronomicalTwilightDeg = -18.0;
// The Earth turns once in this many days against the equinox.
inline constexpr double kSiderealRatio = 1.00273790935;

// The Moon's standard altitude (degrees) for its geocentric distance in au.
double moonRiseAltitudeDeg(double distanceAu);

// A body's place: apparent geocentric right ascension and declination of date (radians)
// and its distance (au; 0 for a body without one). `valid` false when not finite.
struct SkyPlace {
  double raRad = 0.0;
  double decRad = 0.0;
  double distanceAu = 0.0;
  bool valid = true;
};

enum class TrackKind { kStar, kPlanet, kSun, kMoon };

// What riseTransitSet follows: a fixed place (no `placeAt`) or a place function of the UT
// Julian date, and the kind that chooses the standard altitude.
struct Track {
  TrackKind kind = TrackKind::kStar;
  SkyPlace fixed;
  std::function<SkyPlace(double jdUt)> placeAt;
};

// A star-like fixed place of date (radians).
Track fixedTrack(double raRad, double decRad);

// A catalogue place (mean equator and equinox of J2000.0: hours, degrees) turned into the
// true equator and equinox of the date of `rotation` (frameRotation in apparent.h). Proper
// motion and the annual aberration (at most 20.5") are left out: together they move a
// rise or set by seconds.
SkyPlace placeOfDate(const FrameRotationCache& rotation, double raHoursJ2000, double decDegJ2000);

// The span searched and what every body of it shares: the site, the first UT Julian date
// (the span is [startJdUt, startJdUt + 1)) and the local apparent sidereal time there.
struct HorizonDay {
  SiteConstants site;
  double startJdUt = 0.0;
  double startSiderealRad = 0.0;  // local apparent sidereal time at startJdUt
  double sinLat = 0.0, cosLat = 1.0;
};

HorizonDay makeHorizonDay(const SiteConstants& site, double startJdUt);

// Local apparent sidereal time (radians, 0..2pi) at jdUt, from the day's start value.
double localSiderealRad(const HorizonDay& day, double jdUt);

// True altitude (degrees) of a place of date at jdUt for the day's site.
double altitudeDeg(const HorizonDay& day, const SkyPlace& place, double jdUt);

enum class DayCase {
  kRisesOrSets,  // crosses the altitude at least once in the span
  kAlwaysUp,     // above it the whole span (circumpolar, midnight Sun, the Moon stays up)
  kNeverUp,      // below it the whole span
};

// Crossings in the span, in time order, as UT Julian dates. A body can rise or transit
// twice in one day (a star whose transit falls in the first four minutes, the Moon at high
// latitude), or not at all.
struct RiseTransitSet {
  DayCase dayCase = DayCase::kNeverUp;
  std::array<double, 2> rise{}, set{}, transit{};
  int riseCount = 0, setCount = 0, transitCount = 0;
  double transitAltitudeDeg = 0.0;  // at the first transit (true altitude of the centre)
  double altitudeDeg = 0.0;         // the altitude that was crossed
};

// The rise (upward crossing of `altitudeDeg`), transit (upper culmination: hour angle 0)
// and set (downward crossing) of `track` in the day's span. An altitude given as NaN (the
// default) is the kind's standard altitude (the Moon's from its distance at each instant).
// A moving body is sampled every hour and each crossing refined to better than a second;
// a sample near the altitude at a turn of the altitude curve is looked into, so a short
// dip below it (or a short pass above) between two samples is found too.
RiseTransitSet riseTransitSet(const Track& track, const HorizonDay& day,
                              double altitudeDeg = std::numeric_limits<double>::quiet_NaN());

}  // namespace vyr::ephem
