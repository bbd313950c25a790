// Accuracy of the heliocentric positions against Swiss Ephemeris (its JPL-based planetary
// files, geometric heliocentric positions in the mean equator and equinox of J2000.0),
// sampled every 2.5 days over 1900-2100. Each tolerance sits just above the error found
// when it was set, so the test fails if a theory gets worse; the test prints each body's
// largest error and its margin.
#include <gtest/gtest.h>
#include <swephexp.h>

#include <cmath>
#include <cstdio>

#include "ephem/angles.h"
#include "ephem/heliocentric.h"

namespace vyr::ephem {
namespace {

constexpr const char* kSweEphemerisPath = "/usr/share/libswe/ephe";
constexpr double kRadToArcsec = 206264.80624709636;

struct Tolerance {
  Body body;
  int swePlanet;
  double directionArcsec;  // largest angle between the two heliocentric directions
  double radiusAu;         // largest difference of the radius vectors
};

// Largest errors over 1900-2100 when set: Mercury 16.8", 1.64e-5 au; Venus 10.4",
// 1.75e-5; Earth 15.0", 2.19e-5; Mars 19.2", 9.7e-5; Jupiter 35.0", 5.4e-4; Saturn
// 134", 2.74e-3; Uranus 38.1", 2.04e-3; Neptune 30.0", 9.0e-4; Pluto (fixed osculating
// elements of 1986) 1275", 0.082 au.
constexpr Tolerance kTolerances[] = {
    {Body::Mercury, SE_MERCURY, 18.0, 1.8e-5}, {Body::Venus, SE_VENUS, 11.5, 1.9e-5},
    {Body::Earth, SE_EARTH, 16.0, 2.4e-5},     {Body::Mars, SE_MARS, 20.5, 1.05e-4},
    {Body::Jupiter, SE_JUPITER, 37.0, 5.8e-4}, {Body::Saturn, SE_SATURN, 140.0, 2.9e-3},
    {Body::Uranus, SE_URANUS, 40.0, 2.2e-3},   {Body::Neptune, SE_NEPTUNE, 32.0, 9.6e-4},
    {Body::Pluto, SE_PLUTO, 1320.0, 8.6e-2},
};

class SwissEphemeris : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { swe_set_ephe_path(const_cast<char*>(kSweEphemerisPath)); }
  static void TearDownTestSuite() { swe_close(); }

  // Geometric heliocentric J2000.0 equatorial vector of a planet at a TDT Julian date.
  static bool Reference(int planet, double jdTdt, Vec3& out) {
    constexpr int flags = SEFLG_SWIEPH | SEFLG_HELCTR | SEFLG_J2000 | SEFLG_EQUATORIAL |
                          SEFLG_XYZ | SEFLG_TRUEPOS | SEFLG_NONUT;
    double xx[6];
    char error[AS_MAXCH];
    const int got = swe_calc(jdTdt, planet, flags, xx, error);
    // Without its files the library falls back to a lower-precision theory: refuse that.
    if (got < 0 || (got & SEFLG_SWIEPH) == 0) {
      ADD_FAILURE() << "Swiss Ephemeris files not used (" << kSweEphemerisPath << "): " << error;
      return false;
    }
    out = {xx[0], xx[1], xx[2]};
    return true;
  }
};

struct Errors {
  double maxDirectionArcsec = 0.0;
  double maxRadiusAu = 0.0;
  double sumSquares = 0.0;
  int samples = 0;
};

// Angle between two vectors, accurate for small angles.
double AngleArcsec(const Vec3& a, const Vec3& b) {
  const Vec3 d = (1.0 / norm(a)) * a - (1.0 / norm(b)) * b;
  return 2.0 * std::asin(0.5 * norm(d)) * kRadToArcsec;
}

TEST_F(SwissEphemeris, HeliocentricPositions1900To2100) {
  const double first = kJ1900;
  const double last = kJ1900 + 2.0 * kDaysPerCentury;
  for (const Tolerance& tol : kTolerances) {
    PlanetTheory theory;
    ObliquityState obliquity;
    Errors err;
    for (double jd = first; jd <= last; jd += 2.5) {
      Vec3 earth, body, reference;
      PolarPosition polar;
      // As in a chart: the Earth first, then the body at the same date.
      heliocentricPosition(jd, theory.record(Body::Earth), theory.state, obliquity, earth, polar);
      heliocentricPosition(jd, theory.record(tol.body), theory.state, obliquity, body, polar);
      if (!Reference(tol.swePlanet, jd, reference)) return;
      const double angle = AngleArcsec(body, reference);
      err.maxDirectionArcsec = std::fmax(err.maxDirectionArcsec, angle);
      err.maxRadiusAu = std::fmax(err.maxRadiusAu, std::fabs(norm(body) - norm(reference)));
      err.sumSquares += angle * angle;
      ++err.samples;
    }
    const char* name = theory.record(tol.body).name;
    std::printf("%s direction max %8.2f\" rms %7.2f\" (limit %7.1f\")  radius max %.2e au "
                "(limit %.2e)\n",
                name, err.maxDirectionArcsec, std::sqrt(err.sumSquares / err.samples),
                tol.directionArcsec, err.maxRadiusAu, tol.radiusAu);
    EXPECT_LE(err.maxDirectionArcsec, tol.directionArcsec) << name;
    EXPECT_LE(err.maxRadiusAu, tol.radiusAu) << name;
  }
}

// Pluto's osculating elements are good near their epoch; an error of the equinox
// (the elements are of 1986, the result of J2000.0) would show here as some 680".
// Largest error within a year of the epoch when set: 3.4".
constexpr double kPlutoNearEpochArcsec = 4.0;

TEST_F(SwissEphemeris, PlutoNearItsOsculationEpoch) {
  PlanetTheory theory;
  ObliquityState obliquity;
  OrbitRecord& pluto = theory.record(Body::Pluto);
  for (double days : {-365.0, 0.0, 365.0}) {
    const double jd = pluto.epochJd + days;
    Vec3 body, reference;
    PolarPosition polar;
    heliocentricPosition(jd, pluto, theory.state, obliquity, body, polar);
    if (!Reference(SE_PLUTO, jd, reference)) return;
    EXPECT_LE(AngleArcsec(body, reference), kPlutoNearEpochArcsec) << days;
  }
}

}  // namespace
}  // namespace vyr::ephem
