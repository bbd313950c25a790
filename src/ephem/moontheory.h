// The lunar series: the Moon's geometric geocentric ecliptic longitude, latitude and
// distance, referred to the ecliptic and mean equinox of date, from a truncated ELP 2000
// type trigonometric theory whose amplitudes were refitted to a JPL-based ephemeris over
// 1900-2100 (tools/moonfit; README-moon.md). Pure and allocation-free; any thread.
#pragma once

namespace vyr::ephem {

struct MoonSeriesResult {
  double longitudeArcsec = 0.0;  // mean equinox of date, not reduced to one turn
  double latitudeArcsec = 0.0;
  double distanceKm = 0.0;       // centre of the Earth to centre of the Moon
};

// The series for a TDT Julian date. Accuracy against the reference over 1900-2100 is
// given in README-moon.md (about an arcsecond); outside that span the polynomial parts
// diverge slowly. NaN in gives NaN out; nothing loops on the input.
MoonSeriesResult moonSeries(double jdTdt);

// The mean distance the distance sums are added to (km).
inline constexpr double kMoonMeanDistanceKm = 385000.52899;

}  // namespace vyr::ephem
