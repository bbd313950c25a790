#include "ephem/kepler.h"

#include <cmath>

#include "ephem/angles.h"

namespace vyr::ephem {

namespace {

// Upper bound of the bracketed fallbacks: each step at least halves the bracket, so a
// bracket of any double width shrinks to adjacent doubles long before this.
constexpr int kBracketSteps = 2200;

// Newton steps inside the bracket [lo, hi] that holds a sign change of f (f(lo) <= 0 <=
// f(hi)); a step that would leave the bracket bisects instead. Ends when the residual is
// within the tolerance or the bracket cannot shrink any more.
template <typename F, typename D>
double bracketedNewton(F f, D df, double x, double lo, double hi, int& steps) {
  for (int i = 0; i < kBracketSteps; ++i) {
    ++steps;
    const double fx = f(x);
    if (std::fabs(fx) <= kKeplerTolerance) return x;
    if (fx < 0.0) {
      lo = x;
    } else {
      hi = x;
    }
    double next = x - fx / df(x);
    if (!(next > lo && next < hi)) next = lo + 0.5 * (hi - lo);
    if (next == x || next <= lo || next >= hi) return x;  // bracket down to adjacent doubles
    x = next;
  }
  return x;
}

}  // namespace

KeplerSolution solveKeplerEllipse(double m, double e) {
  KeplerSolution s;
  double x = m;
  double f;
  // Newton from E = M. The residual tested is the one before the step, so a step is
  // always taken after it is small; a NaN residual fails the test and ends the loop.
  do {
    f = x - e * std::sin(x) - m;
    x -= f / (1.0 - e * std::cos(x));
    ++s.steps;
  } while (std::fabs(f) > kKeplerTolerance && s.steps < kKeplerNewtonSteps);
  const bool settled = std::fabs(f) <= kKeplerTolerance && std::isfinite(x);
  if (!settled && std::isfinite(m) && std::isfinite(e)) {
    // Close to e = 1 the first step from E = M can throw E far away, and Newton may then
    // wander. E - M = e sin E bounds the root to [M - |e|, M + |e|].
    const double half = std::fabs(e);
    x = bracketedNewton([&](double a) { return a - e * std::sin(a) - m; },
                        [&](double a) { return 1.0 - e * std::cos(a); }, m, m - half, m + half,
                        s.steps);
  }
  s.value = x;
  return s;
}

KeplerSolution solveBarker(double w) {
  KeplerSolution s;
  double x = 0.0;
  double change = 1.0;
  // Newton's rule for s^3 + 3s - W, rewritten as s' = (2s^3 + W) / (3(s^2 + 1)); the
  // change is taken relative to s' except at 0.
  while (std::fabs(change) > kKeplerTolerance && s.steps < kKeplerNewtonSteps) {
    const double next = (2.0 * x * x * x + w) / (3.0 * (x * x + 1.0));
    change = next - x;
    if (next != 0.0) change /= next;
    x = next;
    ++s.steps;
  }
  const bool settled = std::fabs(change) <= kKeplerTolerance && std::isfinite(x);
  if (!settled && std::isfinite(w)) {
    // Very large W (centuries from perihelion of a close comet) overflows s^3 or needs
    // too many steps; the cubic has the closed solution s = y - 1/y with
    // y^3 = W/2 + sqrt(W^2/4 + 1), taken for |W| and given W's sign.
    const double aw = std::fabs(w);
    const double y = std::cbrt(0.5 * aw + std::hypot(0.5 * aw, 1.0));
    x = y - 1.0 / y;
    if (x < 1e100) x -= (x * x * x + 3.0 * x - aw) / (3.0 * (x * x + 1.0));  // polish
    x = std::copysign(x, w);
    ++s.steps;
  }
  s.value = x;
  return s;
}

KeplerSolution solveKeplerHyperbola(double m, double e) {
  KeplerSolution s;
  double x = m / (e - 1.0);
  double f;
  do {
    f = e * std::sinh(x) - x - m;
    x += f / (1.0 - e * std::cosh(x));
    ++s.steps;
  } while (std::fabs(f) > kKeplerTolerance && s.steps < kKeplerNewtonSteps);
  const bool settled = std::fabs(f) <= kKeplerTolerance && std::isfinite(x);
  if (!settled && std::isfinite(m) && std::isfinite(e) && e > 1.0) {
    // Far from perihelion the start M/(e-1) lies so far out that sinh overflows. Since
    // e sinh H - H >= (e - 1) sinh H for H >= 0, the root lies in [0, asinh(|M|/(e-1))]
    // (mirrored for M < 0).
    const double bound = std::asinh(std::fabs(m) / (e - 1.0));
    const double lo = m < 0.0 ? -bound : 0.0;
    const double hi = m < 0.0 ? 0.0 : bound;
    x = bracketedNewton([&](double a) { return e * std::sinh(a) - a - m; },
                        [&](double a) { return e * std::cosh(a) - 1.0; }, 0.5 * (lo + hi), lo,
                        hi, s.steps);
  }
  s.value = x;
  return s;
}

double ellipseMeanMotionDeg(double a) { return kMeanMotionAtOneAuDeg / (a * std::sqrt(a)); }

OrbitPosition solveOrbit(OrbitRecord& record, double jdTdt) {
  OrbitPosition out;
  const double dt = jdTdt - record.epochJd;
  const double e = record.eccentricity;
  const double omega = record.perihelionDeg * kDegToRad;

  if (e == 1.0) {
    const double q = record.distanceAu;
    const double w = kParabolicRate * dt / (q * std::sqrt(q));
    const double s = solveBarker(w).value;
    out.radiusAu = q * (1.0 + s * s);
    out.trueAnomalyRad = 2.0 * std::atan(s);
    out.argumentOfLatitudeRad = omega + out.trueAnomalyRad;
    return out;
  }

  if (e > 1.0) {
    const double q = record.distanceAu;
    const double a = q / (e - 1.0);
    const double m = kGaussianGravitationalConstant * dt / (a * std::sqrt(a));
    const double h = solveKeplerHyperbola(m, e).value;
    out.radiusAu = a * (e * std::cosh(h) - 1.0);
    out.trueAnomalyRad = 2.0 * std::atan(std::sqrt((e + 1.0) / (e - 1.0)) * std::tanh(0.5 * h));
    out.argumentOfLatitudeRad = omega + out.trueAnomalyRad;
    return out;
  }

  // Ellipse.
  const double a = record.distanceAu;
  double n = record.dailyMotionDeg;
  if (n == 0.0) n = ellipseMeanMotionDeg(a);
  const double m = reduceRadians((n * dt + record.meanAnomalyDeg) * kDegToRad);
  const bool hasMeanLongitude = record.meanLongitude != 0.0;
  if (hasMeanLongitude) record.meanLongitude = reduceDegrees(record.meanLongitude + n * dt);
  const double ecc = solveKeplerEllipse(m, e).value;
  const double v = reduceRadians(2.0 * std::atan(std::sqrt((1.0 + e) / (1.0 - e)) *
                                                 std::tan(0.5 * ecc)));
  out.trueAnomalyRad = v;
  if (hasMeanLongitude) {
    out.argumentOfLatitudeRad = record.meanLongitude * kDegToRad + v -
                                record.meanAnomalyDeg * kDegToRad - record.nodeDeg * kDegToRad;
  } else {
    out.argumentOfLatitudeRad = omega + v;
  }
  out.radiusAu = a * (1.0 - e * e) / (1.0 + e * std::cos(v));
  return out;
}

}  // namespace vyr::ephem
