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
#include "ephem/timescales.h"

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
    // Pluto: the periodic terms up to 2099, the osculating ellipse of 1986 in 2100.
    {SolarSystemBody::kPluto, SE_PLUTO, 5.0, 2.0},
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

// Swiss Ephemeris's apparent place of date seen from a site (no refraction), for a UT.
struct SweTopocentric {
  double raRad, decRad;
};
SweTopocentric sweTopocentric(double jdUt, int sweBody, int32 extraFlags) {
  double xx[6];
  char err[AS_MAXCH] = "";
  const int32 flags = swe_calc_ut(jdUt, sweBody, SEFLG_SWIEPH | SEFLG_EQUATORIAL | SEFLG_TOPOCTR | extraFlags, xx, err);
  EXPECT_TRUE(flags >= 0 && (flags & SEFLG_SWIEPH)) << err;
  return {xx[0] * kDegToRad, xx[1] * kDegToRad};
}

// A site with the Moon's parallax large enough to matter (Austin).
constexpr double kSiteLatitudeDeg = 30.2667;
constexpr double kSiteWestLongitudeDeg = 97.7333;

// The largest error of a series of comparisons, printed with its bound and margin.
struct Worst {
  double arcsec = 0.0;
  double jd = 0.0;
  void take(double sep, double at) {
    if (sep > arcsec) {
      arcsec = sep;
      jd = at;
    }
  }
  void print(const char* what, double bound) const {
    std::printf("%-40s max %6.2f\" at JD %.2f, bound %5.1f\" (margin %5.2f\")\n", what, arcsec, jd,
                bound, bound - arcsec);
  }
};

// Delta T follows the observed values: at the start of each year from 1995 to 2023 within
// 0.1 s of the reference's table (both from the IERS series; the reference's rows after
// 2023 are its predictions), so the Moon's place (0.55" for each second) is not put off by
// the time scale.
TEST_F(ReferenceTest, DeltaTFollowsTheObservedValues) {
  double worst = 0.0;
  int worstYear = 0;
  for (int year = 1995; year <= 2023; ++year) {
    const double jd = julianDateFromCalendar(year, 1, 1.0);
    const double ours = deltaT((jd - kJ2000) / 365.25 + 2000.0);
    const double theirs = swe_deltat(jd) * 86400.0;
    if (std::fabs(ours - theirs) > worst) {
      worst = std::fabs(ours - theirs);
      worstYear = year;
    }
  }
  std::printf("Delta T 1995-2023: max difference %.3f s in %d, bound 0.1 s (margin %.3f s)\n", worst, worstYear, 0.1 - worst);
  EXPECT_LE(worst, 0.1);
}

// The Moon as seen from the site at the same UT, from 2000 to 2040: the reference uses its
// own Delta T, so a Delta T that runs away after the observed values (the old parabola gave
// 157 s for 2040 against about 72 s) shows as tens of arcseconds here.
TEST_F(ReferenceTest, TopocentricMoonAtTheSameUniversalTime2000To2040) {
  constexpr double kBoundArcsec = 10.0;
  swe_set_topo(-kSiteWestLongitudeDeg, kSiteLatitudeDeg, 0.0);
  const SiteConstants site = makeSiteConstants(kSiteLatitudeDeg, kSiteWestLongitudeDeg);
  Worst worst;
  const double first = julianDateFromCalendar(2000, 1, 1.0);
  const double last = julianDateFromCalendar(2041, 1, 1.0);
  for (double jdUt = first; jdUt < last; jdUt += 3.7) {
    EphemerisContext context;
    setEphemerisTime(context.state.time, jdUt);
    ASSERT_EQ(computeSolarSystemBody(context, SolarSystemBody::kMoon, site).status,
              SolarSystemStatus::kComputed);
    const PolarPosition& ours = context.state.topocentricUnrefracted;
    const SweTopocentric theirs = sweTopocentric(jdUt, SE_MOON, 0);
    worst.take(SeparationArcsec(ours.longitudeRad, ours.latitudeRad, theirs.raRad, theirs.decRad), jdUt);
  }
  worst.print("Moon topocentric of date, same UT", kBoundArcsec);
  EXPECT_LE(worst.arcsec, kBoundArcsec);
}

// Pluto over the whole span of its periodic terms, 1885 to 2099, every 20 days: within 5" of
// the reference (the osculating ellipse of 1986 was 8' off by 2026).
TEST_F(ReferenceTest, PlutoWithinItsTheorysYears) {
  constexpr double kBoundArcsec = 5.0;
  const SiteConstants site = makeSiteConstants(33.0886, 97.7911);
  Worst worst;
  const double first = julianDateFromCalendar(1885, 1, 1.0);
  const double last = julianDateFromCalendar(2100, 1, 1.0);
  for (double jd = first; jd < last; jd += 20.3) {
    EphemerisContext context;
    context.state.time.tdt = jd;
    context.state.time.ut = jd;
    ASSERT_EQ(computeSolarSystemBody(context, SolarSystemBody::kPluto, site).status,
              SolarSystemStatus::kComputed);
    double xx[6];
    char err[AS_MAXCH] = "";
    ASSERT_GE(swe_calc(jd, SE_PLUTO, SEFLG_SWIEPH | SEFLG_EQUATORIAL, xx, err), 0) << err;
    const PolarPosition& g = context.state.apparentGeocentric;
    worst.take(SeparationArcsec(g.longitudeRad, g.latitudeRad, xx[0] * kDegToRad, xx[1] * kDegToRad), jd);
  }
  worst.print("Pluto apparent geocentric 1885-2099", kBoundArcsec);
  EXPECT_LE(worst.arcsec, kBoundArcsec);
}

// The chart's place, in the catalogue's frame, carries no refraction, as the stars' places
// do not: from 2000 to 2040 at every altitude, the horizon included, each body stands where
// the reference puts it seen from the site in the mean equator and equinox of J2000.0,
// within the bound of its theory. Refraction would put a body near the horizon up to 35'
// off.
TEST_F(ReferenceTest, CatalogueFramePlaceHasNoRefractionAtAnyAltitude) {
  swe_set_topo(-kSiteWestLongitudeDeg, kSiteLatitudeDeg, 0.0);
  const SiteConstants site = makeSiteConstants(kSiteLatitudeDeg, kSiteWestLongitudeDeg);
  const double first = julianDateFromCalendar(2000, 1, 1.0);
  const double last = julianDateFromCalendar(2041, 1, 1.0);
  for (const BodyBound& b : kBounds) {
    // The frame adds nothing to the theory's error: the bound of the theory, 1" wider as
    // these instants sample the years more densely; the Moon has the bound of its
    // topocentric test (the same UT, each with its own Delta T).
    const double bound = b.body == SolarSystemBody::kMoon ? 10.0 : b.boundArcsec + 1.0;
    Worst worst, nearHorizon;
    for (double jdUt = first; jdUt < last; jdUt += 7.31) {
      EphemerisContext context;
      setEphemerisTime(context.state.time, jdUt);
      const SolarSystemUpdate u = computeSolarSystemBody(context, b.body, site);
      ASSERT_EQ(u.status, SolarSystemStatus::kComputed);
      const PolarPosition& ours = context.state.topocentricJ2000;
      const SweTopocentric theirs = sweTopocentric(jdUt, b.sweBody, SEFLG_J2000 | SEFLG_NONUT);
      const double sep = SeparationArcsec(ours.longitudeRad, ours.latitudeRad, theirs.raRad, theirs.decRad);
      worst.take(sep, jdUt);
      // Within 10 degrees of the horizon (on either side), where refraction is largest.
      double ofDate[6], horizon[3], geo[3] = {-kSiteWestLongitudeDeg, kSiteLatitudeDeg, 0.0};
      char err[AS_MAXCH] = "";
      swe_calc_ut(jdUt, b.sweBody, SEFLG_SWIEPH | SEFLG_EQUATORIAL | SEFLG_TOPOCTR, ofDate, err);
      swe_azalt(jdUt, SE_EQU2HOR, geo, 0.0, 0.0, ofDate, horizon);
      if (std::fabs(horizon[1]) < 10.0) nearHorizon.take(sep, jdUt);
    }
    const std::string what = std::string(solarSystemBodyName(b.body)) + " catalogue frame, all altitudes";
    worst.print(what.c_str(), bound);
    const std::string near = std::string(solarSystemBodyName(b.body)) + " catalogue frame, near horizon";
    nearHorizon.print(near.c_str(), bound);
    EXPECT_GT(nearHorizon.jd, 0.0) << "no instant near the horizon";
    EXPECT_LE(worst.arcsec, bound) << solarSystemBodyName(b.body);
  }
}

}  // namespace
}  // namespace vyr::ephem
