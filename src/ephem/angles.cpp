#include "ephem/angles.h"

#include <cmath>

namespace vyr::ephem {

namespace angles_detail {

// Brings a first-step remainder into [lo, hi] by whole turns. The first step leaves at
// most a turn or two to go, except for inputs beyond 2^53 turns where the product
// rounds; those are reduced with fmod, which is exact, so the loops always end.
double reduceByTurns(double x, double r, double turn) {
  if (!std::isfinite(r)) return std::nan("");
  if (std::fabs(r) > 4.0 * turn) r = std::fmod(x, turn);
  return r;
}

}  // namespace angles_detail

double quadrantAngle(double x, double y) {
  if (x == 0.0) {
    if (y < 0.0) return 1.5 * kPi;
    if (y == 0.0) return 0.0;
    return 0.5 * kPi;
  }
  if (y == 0.0) return x < 0.0 ? kPi : 0.0;
  double a = std::atan(y / x);
  if (x < 0.0) {
    a += kPi;
  } else if (y < 0.0) {
    a += kTwoPi;
    // A tiny negative angle rounds up to a whole turn; keep the result below 2pi.
    if (a >= kTwoPi) a = 0.0;
  }
  return a;
}

}  // namespace vyr::ephem
