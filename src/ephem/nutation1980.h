// nutation by the 1980 IAU theory (Wahr 1981; the 106-term series as adopted by the IAU
// and printed in the Astronomical Almanac from 1984), and the rotation from the mean to
// the true equator and equinox of date.
#pragma once

#include "ephem/obliquity.h"
#include "ephem/vector.h"

namespace vyr::ephem {

// The last nutation computed and its date (TDT). One instance lives in EphemerisState.
struct NutationAngles {
  double date = -1.0;
  double dpsiRad = 0.0;  // nutation in longitude
  double depsRad = 0.0;  // nutation in obliquity
};

// nutation in longitude and obliquity for jdTdt into `state`; nothing is recomputed when
// jdTdt equals the stored date. Ten sines and cosines per date; the rest by recurrence.
void nutation1980(NutationAngles& state, double jdTdt);

// Rotates v in place from the mean to the true equator and equinox of jdTdt, after
// bringing `nutation` and `obliquity` to that date.
void applyNutation(NutationAngles& nutation, ObliquityState& obliquity, double jdTdt, Vec3& v);

// The series without its leading term (18.6-year node term, evaluated apart): rows of
// multipliers of l, l', F, D, Omega; the sine coefficient of the longitude (0.0001") and
// its rate (0.00001" per century); the cosine coefficient of the obliquity (0.0001") and
// its rate. Terms 2 to 106 in the published order.
inline constexpr int kNutationRows = 105;
extern const short kNutation1980[kNutationRows][9];

}  // namespace vyr::ephem
