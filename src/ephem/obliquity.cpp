/*
 * Computes the mean obliquity of a date into the caller's store together with its sine and cosine,
 * skipping the work when the date repeats.
 */
#include "ephem/obliquity.h"

#include <cmath>

#include "ephem/angles.h"

namespace vyr::ephem {

void meanObliquity(ObliquityState& state, double jd) {
  if (jd == state.date) return;
  const double t = (jd - kJ2000) / kDaysPerCentury;
  double arcsec;
  // At exactly two centuries the long polynomial already applies, while precess still takes its
  // IAU 1976 angles there.
  if (std::fabs(t) < 2.0) {
    arcsec = 84381.448 - 46.815 * t - 0.00059 * t * t + 0.001813 * t * t * t;
  } else {
    const double u = t / 10.0;
    arcsec = 84381.448 +
             u * (-468.093 +
                  u * (-0.0155 +
                       u * (1.99925 +
                            u * (-0.005138 +
                                 u * (-0.0024967 +
                                      u * (-3.905e-05 +
                                           u * (7.12e-07 +
                                                u * (2.787e-07 +
                                                     u * (5.79e-09 + u * 2.45e-10)))))))));
  }
  state.date = jd;
  state.epsRad = arcsec * kArcsecToRad;
  state.cosEps = std::cos(state.epsRad);
  state.sinEps = std::sin(state.epsRad);
}

const ObliquityState& j2000Obliquity() {
  // The static has its own store and is filled on first use; C++ makes concurrent first callers
  // wait for it.
  static const ObliquityState kJ2000Obliquity = [] {
    ObliquityState s;
    meanObliquity(s, kJ2000);
    return s;
  }();
  return kJ2000Obliquity;
}

}  // namespace vyr::ephem
