// Accuracy of the apparent geocentric places against an independent ephemeris: the Swiss
// Ephemeris reading its JPL-derived files (Debian's libswe-dev with swe-standard-data),
// over 1900-2100. Each body has the bound its theory can hold; the test prints the largest
// error and how far inside the bound it is, so a change that makes a theory worse shows.
#include <gtest/gtest.h>

#include <swephexp.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "ephem/angles.h"
#include "ephem/solarsystem.h"

namespace vyr::ephem {
namespace {

#ifndef VYR_SWE_EPHE_PATH
#define VYR_SWE_EPHE_PATH "/usr/share/libswe/ephe"
#endif

struct BodyBound {
  SolarSystemBody body;
  int sweBody;
  double boundArcsec;     // largest allowed separation over 1900-2100
  double rmsBoundArcsec;  // and the root mean square over the instants
};

// Measured maxima and rms over these instants are listed in src/ephem/README.md; the
// bounds sit a little above them. The Sun's maximum is set by the Earth theory itself
// (its heliocentric Earth alone is off by up to 14.6"), so its bound is 16", not 10".
const BodyBound kBounds[] = {
    {SolarSystemBody::kSun, SE_SUN, 16.0, 5.5},
    {SolarSystemBody::kMoon, SE_MOON, 30.0, 10.0},
    {SolarSystemBody::kMercury, SE_MERCURY, 22.0, 6.0},
    {SolarSystemBody::kVenus, SE_VENUS, 48.0, 8.0},
    {SolarSystemBody::kMars, SE_MARS, 55.0, 10.0},
    {SolarSystemBody::kJupiter, SE_JUPITER, 48.0, 15.0},
    {SolarSystemBody::kSaturn, SE_SATURN, 165.0, 56.0},
    {SolarSystemBody::kUranus, SE_URANUS, 45.0, 16.0},
    {SolarSystemBody::kNeptune, SE_NEPTUNE, 35.0, 22.0},
    // Pluto is a fixed osculating ellipse of 1986: good near then, arcminutes away later.
    {SolarSystemBody::kPluto, SE_PLUTO, 1450.0, 900.0},
};

double SeparationArcsec(double ra1, double dec1, double ra2, double dec2) {
  // Vincenty's form: exact at every separation.
  const double dra = ra2 - ra1;
  const double y = std::hypot(std::cos(dec2) * std::sin(dra),
                              std::cos(dec1) * std::sin(dec2) - std::sin(dec1) * std::cos(dec2) * std::cos(dra));
  const double x = std::sin(dec1) * std::sin(dec2) + std::cos(dec1) * std::cos(dec2) * std::cos(dra);
  return std::atan2(y, x) / kArcsecToRad;
}

// Instants from 1900 to 2100, every 73.05 days plus a drifting time of day.
std::vector<double> Instants() {
  std::vector<double> jds;
  for (int k = 0; k <= 1000; ++k) jds.push_back(2415020.5 + k * 73.0485 + std::fmod(k * 0.37, 1.0));
  return jds;
}

class ReferenceTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { swe_set_ephe_path(const_cast<char*>(VYR_SWE_EPHE_PATH)); }
  static void TearDownTestSuite() { swe_close(); }
};

TEST_F(ReferenceTest, ApparentGeocentricPlaces) {
  const SiteConstants site = makeSiteConstants(33.0886, 97.7911);
  const std::vector<double> instants = Instants();
  std::string missing;
  for (const BodyBound& b : kBounds) {
    double worst = 0.0, worstJd = 0.0, sumSquares = 0.0;
    int count = 0;
    bool skipped = false;
    for (double jd : instants) {
      EphemerisContext context;
      context.state.time.tdt = jd;
      context.state.time.ut = jd;  // the geocentric place does not use UT
      const SolarSystemUpdate u = computeSolarSystemBody(context, b.body, site);
      if (u.status != SolarSystemStatus::kComputed) {
        skipped = true;
        break;
      }
      double xx[6];
      char err[AS_MAXCH] = "";
      const int32 flags = swe_calc(jd, b.sweBody, SEFLG_SWIEPH | SEFLG_EQUATORIAL, xx, err);
      ASSERT_GE(flags, 0) << err;
      ASSERT_TRUE(flags & SEFLG_SWIEPH)
          << "the reference fell back to its analytical mode: are the swe-standard-data files in "
          << VYR_SWE_EPHE_PATH << "? " << err;
      const PolarPosition& g = context.state.apparentGeocentric;
      const double sep =
          SeparationArcsec(g.longitudeRad, g.latitudeRad, xx[0] * kDegToRad, xx[1] * kDegToRad);
      sumSquares += sep * sep;
      ++count;
      if (sep > worst) {
        worst = sep;
        worstJd = jd;
      }
    }
    if (skipped) {
      std::printf("%-8s not computed (theory not available in this build)\n", solarSystemBodyName(b.body));
      missing += std::string(" ") + solarSystemBodyName(b.body);
      continue;
    }
    const double rms = std::sqrt(sumSquares / count);
    std::printf("%-8s max %9.2f\" at JD %.2f (bound %7.1f\", %3.0f%% used), rms %8.2f\" (bound %6.1f\")\n",
                solarSystemBodyName(b.body), worst, worstJd, b.boundArcsec,
                100.0 * worst / b.boundArcsec, rms, b.rmsBoundArcsec);
    EXPECT_LE(worst, b.boundArcsec) << solarSystemBodyName(b.body);
    EXPECT_LE(rms, b.rmsBoundArcsec) << solarSystemBodyName(b.body);
  }
  if (!missing.empty()) GTEST_SKIP() << "not computed in this build:" << missing;
}

}  // namespace
}  // namespace vyr::ephem
