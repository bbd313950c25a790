// Angle reduction and the quadrant-correct arc tangent shared by every ephemeris routine,
// with the angle constants the theories use. All functions are pure and allocation-free.
#pragma once

#include <cmath>

namespace vyr::ephem {

inline constexpr double kPi = 3.14159265358979323846;
inline constexpr double kTwoPi = 2.0 * kPi;
inline constexpr double kDegToRad = kPi / 180.0;
inline constexpr double kRadToDeg = 180.0 / kPi;
// One second of arc in radians, the figure the theories are written with.
inline constexpr double kArcsecToRad = 4.84813681109536e-06;
inline constexpr double kJ2000 = 2451545.0;         // Julian date of J2000.0 (TDT)
inline constexpr double kDaysPerCentury = 36525.0;  // Julian century

// Degrees into 0..360: x - 360*trunc(x/360), then whole turns added while below 0 and
// taken away while above 360. 360 itself becomes 0 by the first step; 360 can only come
// back from a tiny negative input rounding up (-1e-17 + 360 == 360). NaN stays NaN and
// infinities give NaN; a value too large for the first step to reduce exactly is reduced
// with fmod so the loops stay bounded.
inline double reduceDegrees(double x);

// Radians into 0 <= r < 2pi: x - 2pi*floor(x/2pi), then whole turns until in range.
// NaN stays NaN; the loops are bounded as for reduceDegrees.
inline double reduceRadians(double x);

// The angle of the point (x, y), 0 <= a < 2pi, with exact results on the axes: 0.5pi
// straight up, pi to the left, 1.5pi straight down, 0 for the origin.
double quadrantAngle(double x, double y);

// --- Inline definitions: these run a few hundred times per chart ---------------------

namespace angles_detail {
// The first-step remainder r of x when it is not finite or more than four turns (NaN for a
// non-finite one, the exact fmod for a huge x); see angles.cpp.
double reduceByTurns(double x, double r, double turn);
}  // namespace angles_detail

inline double reduceDegrees(double x) {
  double r = x - 360.0 * std::trunc(x / 360.0);
  if (!(std::fabs(r) <= 4.0 * 360.0)) r = angles_detail::reduceByTurns(x, r, 360.0);
  while (r < 0.0) r += 360.0;
  while (r > 360.0) r -= 360.0;
  return r;
}

inline double reduceRadians(double x) {
  double r = x - kTwoPi * std::floor(x / kTwoPi);
  if (!(std::fabs(r) <= 4.0 * kTwoPi)) r = angles_detail::reduceByTurns(x, r, kTwoPi);
  while (r < 0.0) r += kTwoPi;
  while (r >= kTwoPi) r -= kTwoPi;
  return r;
}

}  // namespace vyr::ephem
