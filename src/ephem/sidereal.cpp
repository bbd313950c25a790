/*
 * Splits a UT Julian date into its midnight and the seconds since, takes mean sidereal time at
 * that midnight, then adds the elapsed sidereal time, the equation of the equinoxes and the
 * longitude.
 */
#include "ephem/sidereal.h"

#include <cmath>

#include "ephem/angles.h"

namespace vyr::ephem {

double siderealTime(double jdUt, double eastLongitudeDeg, double jdTdt, NutationAngles& nutation,
                    ObliquityState& obliquity) {
  double j0 = std::floor(jdUt);
  double f = jdUt - j0;
  // Julian days begin at noon, so midnight has the fraction .5: 2451545.0 gives j0 = 2451544.5 and
  // s = 43200.
  if (f < 0.5) {
    j0 -= 0.5;
    f += 0.5;
  } else {
    j0 += 0.5;
    f -= 0.5;
  }
  const double s = 86400.0 * f;
  const double t0 = (j0 - kJ2000) / kDaysPerCentury;

  nutation1980(nutation, jdTdt);
  meanObliquity(obliquity, jdTdt);
  const double equation = 240.0 * kRadToDeg * nutation.dpsiRad * obliquity.cosEps;

  const double g0 = 24110.54841 + 8640184.812866 * t0 + 0.093104 * t0 * t0 - 6.2e-6 * t0 * t0 * t0;
  // Sidereal seconds per UT second, about 1.0027379: the derivative of g0 over the seconds in a
  // century.
  const double k = 1.0 + (8640184.812866 + 0.186208 * t0 - 1.86e-5 * t0 * t0) / 3155760000.0;
  const double sum = g0 + k * s + equation + 240.0 * eastLongitudeDeg;
  double r = sum - 86400.0 * std::floor(sum / 86400.0);
  // Rounding can leave a tiny negative sum at exactly 86400; keep the stated range.
  if (!(r < 86400.0)) r = std::isfinite(r) ? 0.0 : r;
  return r;
}

}  // namespace vyr::ephem
