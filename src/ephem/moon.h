// The Moon for the chart: its geocentric place from the lunar series (moontheory.h), the
// horizontal parallax, the apparent right ascension and declination of date, the
// topocentric place through the common stage, and the phase value behind the Moon's
// symbol.
//
// Runs on the thread that owns the EphemerisState (the plot thread in the program).
#pragma once

#include "ephem/ephemstate.h"
#include "ephem/site.h"

namespace vyr::ephem {

// Constants of the Moon's reduction.
inline constexpr double kMoonEarthRadiusKm = 6378.14;        // Earth's equatorial radius
inline constexpr double kMoonAuKm = 149597870.66;            // astronomical unit
inline constexpr double kMoonLightTimeDeg = 0.0118;          // light time, degrees per unit sin(parallax)
inline constexpr double kMoonAberrationArcsec = 20.496;      // constant of aberration
inline constexpr double kMoonArcsecPerRadian = 206264.80624709636;
inline constexpr double kMoonEarthRadiusAu = 4.263523e-05;   // Earth's radius in au

// The intermediate values of one moonPosition call.
struct MoonPlace {
  double longitudeRad = 0.0;  // ecliptic and mean equinox of date, 0..2pi, light time applied
  double latitudeRad = 0.0;
  double distanceKm = 0.0;    // geocentric, centre to centre
  double distanceAu = 0.0;
  double sinParallax = 0.0;   // sine of the equatorial horizontal parallax
  double parallaxRad = 0.0;
  double raRad = 0.0;         // apparent geocentric, true equator and equinox of date, 0..2pi
  double decRad = 0.0;
};

// The Moon at a TDT Julian date: the series, the horizontal parallax, the light-time
// corrected ecliptic place of date and the apparent geocentric right ascension and
// declination (mean obliquity of date, then nutation; both caches in `state` are brought
// to jdTdt). A date without a finite result gives NaN fields; nothing loops.
MoonPlace moonPosition(EphemerisState& state, double jdTdt);

// The chart's Moon for the instant in state.time: state.earth must hold the Earth's
// heliocentric position for state.time.tdt. Writes the place part of state.place (through
// topocentricPlace, for `site` at state.time.ut) and state.moonPhaseValue:
// (elongation from the Sun + 180 degrees) / 45, in 0 <= value < 8 (0 full Moon, 2 last
// quarter, 4 new Moon, 6 first quarter); 0 when the place is not finite.
void reduceMoon(EphemerisState& state, const SiteConstants& site);

// The phase value for a Moon longitude of date and the Earth's heliocentric ecliptic
// longitude of date and distance (radians, au): e = reduceRadians(moon - (earth -
// aberration/R)) in degrees, over 45. Kept below 8 after rounding to float.
float moonPhaseFromLongitudes(double moonLongitudeRad, double earthLongitudeRad, double earthDistanceAu);

}  // namespace vyr::ephem
