// Precession between the mean equator and equinox of J2000.0 and of a date: the IAU 1976
// angles (Lieske 1977) within two centuries of J2000.0, and beyond that the long-term
// model through the moving ecliptic (Laskar's obliquity, general precession and the node
// and inclination of the ecliptic as polynomials in millennia).
#pragma once

#include "ephem/obliquity.h"
#include "ephem/vector.h"

namespace vyr::ephem {

inline constexpr int kToJ2000 = +1;    // from the mean equator and equinox of jd to J2000.0
inline constexpr int kFromJ2000 = -1;  // from J2000.0 to the mean equator and equinox of jd

// Rotates v in place between J2000.0 and the mean equator of jd (TDT) in the given
// direction (kToJ2000 or kFromJ2000). jd == 2451545.0 leaves v untouched. The IAU 1976
// angles apply up to and including |T| = 2 centuries; the long-term branch leaves
// `obliquity` set for the target frame's date.
void precess(Vec3& v, double jd, int direction, ObliquityState& obliquity);

}  // namespace vyr::ephem
