// Pluto's heliocentric place from a periodic-term theory: the 43 terms in the mean
// longitudes of Jupiter, Saturn and Pluto that Goffin fitted to the JPL integration DE200
// for 1885-2099 (as tabulated in Meeus, Astronomical Algorithms, chapter 37). Inside those
// years it holds Pluto to well under an arcsecond; outside them the terms mean nothing,
// and the chart falls back on the osculating ellipse of Pluto's orbit record.
//
// Pure functions of the date; any thread.
#pragma once

#include "ephem/vector.h"

namespace vyr::ephem {

// The theory's years as TDT Julian dates: 1885 January 1.0 up to 2100 January 1.0.
inline constexpr double kPlutoTheoryFirstJd = 2409542.5;
inline constexpr double kPlutoTheoryEndJd = 2488069.5;

// True when jdTdt lies in [kPlutoTheoryFirstJd, kPlutoTheoryEndJd).
bool plutoTheoryCovers(double jdTdt);

// Pluto at jdTdt from the periodic terms (meant for dates plutoTheoryCovers):
// - rect: heliocentric, rectangular, mean equator and equinox of J2000.0, au;
// - polar: heliocentric ecliptic longitude and latitude of J2000.0 (radians, the longitude
//   not reduced) and the radius vector (au).
void plutoPeriodicPosition(double jdTdt, Vec3& rect, PolarPosition& polar);

}  // namespace vyr::ephem
