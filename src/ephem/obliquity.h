// Mean obliquity of the ecliptic (IAU 1976 polynomial within two centuries of J2000.0,
// Laskar's 1986 long-term polynomial beyond), and the ecliptic-to-equator rotation.
#pragma once

#include "ephem/vector.h"

namespace vyr::ephem {

// The last obliquity computed and its date. One instance lives in EphemerisState; callers
// read epsRad, cosEps and sinEps directly after meanObliquity.
struct ObliquityState {
  double date = -1.0;  // Julian date (TDT) of the stored value; -1 before the first call
  double epsRad = 0.0;
  double cosEps = 1.0;
  double sinEps = 0.0;
};

// Mean obliquity of the ecliptic of date jd (TDT) into `state`; nothing is recomputed when
// jd equals the stored date. |T| < 2 centuries: 84381.448 - 46.815 T - 0.00059 T^2 +
// 0.001813 T^3 arcseconds (IAU 1976); otherwise Laskar's polynomial in T/10.
void meanObliquity(ObliquityState& state, double jd);

// The mean obliquity of J2000.0, the constant of the frame the planetary theories are
// written in: worked out once, so callers' own stores keep their dates. Any thread.
const ObliquityState& j2000Obliquity();

// Rotates an ecliptic vector to the equator with the obliquity in `state`:
// y' = cos e y - sin e z, z' = sin e y + cos e z, x unchanged.
inline void eclipticToEquator(const ObliquityState& state, Vec3& v) {
  const double y = state.cosEps * v.y - state.sinEps * v.z;
  const double z = state.sinEps * v.y + state.cosEps * v.z;
  v.y = y;
  v.z = z;
}

// The inverse rotation, equator to ecliptic.
inline void equatorToEcliptic(const ObliquityState& state, Vec3& v) {
  const double y = state.cosEps * v.y + state.sinEps * v.z;
  const double z = -state.sinEps * v.y + state.cosEps * v.z;
  v.y = y;
  v.z = z;
}

}  // namespace vyr::ephem
