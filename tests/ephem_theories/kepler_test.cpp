// The orbit solvers: worked solutions, the choice between ellipse, parabola and hyperbola,
// hard cases that must still converge in a bounded number of steps, NaN passing through,
// and the comet's orbit.
#include "ephem/kepler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "ephem/angles.h"
#include "ephem/heliocentric.h"

namespace vyr::ephem {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Generous bound on the steps of any solver: the Newton steps and a bracketed finish.
constexpr int kStepBound = 200;

TEST(Kepler, WorkedSolutions) {
  EXPECT_NEAR(solveKeplerEllipse(1.0, 0.5).value, 1.4987011335, 5e-11);
  EXPECT_NEAR(solveBarker(3.0).value, 0.8177316739, 5e-11);
}

struct EllipseCase {
  double m;
  double e;
};

// Near-parabolic ellipses throw the first Newton step from E = M far away; they must
// still end on the root.
TEST(Kepler, EllipseHardCasesConverge) {
  const EllipseCase cases[] = {
      {1e-3, 0.9999999},     {1e-6, 0.9999999}, {1e-9, 0.999999999999},
      {1e-3, 0.999999999999}, {3.14159, 0.9999999}, {6.2, 0.9999999},
      {0.1, 0.99},           {1e-3, 0.9952563}, {2.0, 0.0},
      {5.0, 0.2},            {0.0, 0.9},         {1.0, -0.5},
  };
  for (const EllipseCase& c : cases) {
    const KeplerSolution s = solveKeplerEllipse(c.m, c.e);
    EXPECT_NEAR(s.value - c.e * std::sin(s.value), c.m, 1e-11) << "M " << c.m << " e " << c.e;
    EXPECT_LE(s.steps, kStepBound) << "M " << c.m << " e " << c.e;
  }
}

struct HyperbolaCase {
  double m;
  double e;
};

// Far from perihelion the start M/(e - 1) makes sinh overflow.
TEST(Kepler, HyperbolaHardCasesConverge) {
  const HyperbolaCase cases[] = {
      {1.0, 1.5},    {100.0, 1.5}, {1e6, 1.2},     {1e300, 2.0},
      {-50.0, 3.0},  {1e-3, 1.5},  {1.0, 1.0000001}, {-1e6, 1.05},
  };
  for (const HyperbolaCase& c : cases) {
    const KeplerSolution s = solveKeplerHyperbola(c.m, c.e);
    const double residual = c.e * std::sinh(s.value) - s.value - c.m;
    EXPECT_LE(std::fabs(residual), 1e-11 * std::max(1.0, std::fabs(c.m)))
        << "M " << c.m << " e " << c.e;
    EXPECT_LE(s.steps, kStepBound) << "M " << c.m << " e " << c.e;
  }
}

TEST(Kepler, BarkerHardCasesConverge) {
  const double ws[] = {-3.0, 1e-12, 1e4, 1e30, 1e300, -1e300};
  for (double w : ws) {
    const KeplerSolution s = solveBarker(w);
    const double x = s.value;
    EXPECT_LE(std::fabs(x * x * x + 3.0 * x - w), 1e-11 * std::max(1.0, std::fabs(w))) << w;
    EXPECT_LE(s.steps, kStepBound) << w;
  }
  EXPECT_EQ(solveBarker(0.0).value, 0.0);
}

// A residual that is not a number ends the iteration at once.
TEST(Kepler, NotANumberPassesThrough) {
  const double bad[] = {kNaN, kInf, -kInf};
  for (double x : bad) {
    const KeplerSolution a = solveKeplerEllipse(x, 0.5);
    const KeplerSolution b = solveKeplerHyperbola(x, 1.5);
    const KeplerSolution c = solveBarker(x);
    EXPECT_TRUE(std::isnan(a.value)) << x;
    EXPECT_TRUE(std::isnan(b.value)) << x;
    EXPECT_LE(a.steps, 1);
    EXPECT_LE(b.steps, 1);
    EXPECT_LE(c.steps, 2);
  }
  EXPECT_TRUE(std::isnan(solveBarker(kNaN).value));
  EXPECT_TRUE(std::isnan(solveKeplerEllipse(1.0, kNaN).value));
  EXPECT_TRUE(std::isnan(solveKeplerHyperbola(1.0, kNaN).value));
}

OrbitRecord PlainOrbit(double distanceAu, double e) {
  OrbitRecord r{};
  setOrbitName(r, "Test");
  r.epochJd = 2450000.5;
  r.equinoxJd = kJ2000;
  r.inclinationDeg = 10.0;
  r.nodeDeg = 50.0;
  r.perihelionDeg = 30.0;
  r.distanceAu = distanceAu;
  r.eccentricity = e;
  return r;
}

struct EpochCase {
  double e;
  double expectedRadiusAu;  // with the distance field 2.0
};

// At the epoch (perihelion) every case gives v = 0 and u = perihelion. Exactly 1.0 is the
// parabola (distance = q); just below it is an ellipse (distance = a, r = a(1 - e)).
TEST(Kepler, CaseChosenByEccentricityAtPerihelion) {
  const EpochCase cases[] = {
      {1.0, 2.0},                      // parabola: s = 0, r = q
      {1.5, 2.0},                      // hyperbola: H = 0, r = q
      {0.9999999, 2.0 * (1.0 - 0.9999999)},  // ellipse
      {0.3, 2.0 * 0.7},
  };
  for (const EpochCase& c : cases) {
    OrbitRecord r = PlainOrbit(2.0, c.e);
    const OrbitPosition p = solveOrbit(r, r.epochJd);
    EXPECT_EQ(p.trueAnomalyRad, 0.0) << c.e;
    EXPECT_NEAR(p.radiusAu, c.expectedRadiusAu, 1e-15) << c.e;
    EXPECT_NEAR(p.argumentOfLatitudeRad, 30.0 * kDegToRad, 1e-15) << c.e;
  }
}

// A parabola 100 days after perihelion: W = 3k/sqrt(2) 100 / q^1.5 and s^3 + 3s = W.
TEST(Kepler, ParabolaAwayFromPerihelion) {
  OrbitRecord r = PlainOrbit(1.0, 1.0);
  const OrbitPosition p = solveOrbit(r, r.epochJd + 100.0);
  const double s = std::tan(0.5 * p.trueAnomalyRad);
  EXPECT_NEAR(s * s * s + 3.0 * s, kParabolicRate * 100.0, 1e-12);
  EXPECT_NEAR(p.radiusAu, 1.0 + s * s, 1e-12);
}

TEST(Kepler, NaNElementsGiveNaNPositions) {
  // A distance that is not a number, zero or negative has no orbit either.
  const double e[] = {kNaN, 0.5, 1.0, 1.5};
  for (double ecc : e) {
    for (double distance : {kNaN, 0.0, -1.0}) {
      OrbitRecord r = PlainOrbit(distance, ecc);
      const OrbitPosition p = solveOrbit(r, r.epochJd + 10.0);
      EXPECT_FALSE(std::isfinite(p.radiusAu)) << ecc << " " << distance;
    }
  }
  OrbitRecord r = PlainOrbit(2.0, 0.5);
  EXPECT_TRUE(std::isnan(solveOrbit(r, kNaN).radiusAu));
}

// The comet's record holds the semi-major axis q / (1 - e) for its very long ellipse, so
// that it passes perihelion at its published perihelion distance.
TEST(Comet, PerihelionAtPublishedDistance) {
  PlanetTheory theory;
  ObliquityState obliquity;
  OrbitRecord& comet = theory.record(Body::Comet);
  EXPECT_NEAR(comet.distanceAu, 0.9143616 / (1.0 - 0.9952563), 1e-9);
  EXPECT_NEAR(comet.distanceAu, 192.75, 0.01);
  EXPECT_EQ(comet.dailyMotionDeg, 0.0);

  OrbitRecord copy = comet;
  const OrbitPosition p = solveOrbit(copy, comet.epochJd);
  EXPECT_EQ(p.trueAnomalyRad, 0.0);

  Vec3 rect;
  PolarPosition polar;
  heliocentricPosition(comet.epochJd, comet, theory.state, obliquity, rect, polar);
  EXPECT_NEAR(polar.radiusAu, 0.9143616, 1e-12);
  EXPECT_NEAR(norm(rect), 0.9143616, 1e-12);
}

// Near perihelion so eccentric an ellipse moves almost as the parabola with the same q;
// with the perihelion distance taken for the semi-major axis it would have gone round a
// 319-day orbit instead.
TEST(Comet, MovesLikeNearParabolaAroundPerihelion) {
  const OrbitRecord comet = makeOrbitRecord(Body::Comet);
  for (double days : {-200.0, -30.0, 30.0, 100.0, 300.0}) {
    OrbitRecord ellipse = comet;
    OrbitRecord parabola = comet;
    parabola.eccentricity = 1.0;
    parabola.distanceAu = 0.9143616;
    const OrbitPosition a = solveOrbit(ellipse, comet.epochJd + days);
    const OrbitPosition b = solveOrbit(parabola, comet.epochJd + days);
    EXPECT_NEAR(a.radiusAu / b.radiusAu, 1.0, 0.01) << days;
    EXPECT_NEAR(std::remainder(a.trueAnomalyRad - b.trueAnomalyRad, kTwoPi), 0.0, 0.01) << days;
  }
  // The period that follows from the semi-major axis: some 2700 years.
  const double periodYears = 360.0 / ellipseMeanMotionDeg(comet.distanceAu) / 365.25;
  EXPECT_NEAR(periodYears, 2676.0, 5.0);
}

}  // namespace
}  // namespace vyr::ephem
