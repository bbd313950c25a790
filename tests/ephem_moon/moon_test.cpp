// The lunar theory's structure, its published rows and worked values, the phase value,
// and its behaviour on dates far outside its range.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "ephem/angles.h"
#include "ephem/moon.h"
#include "ephem/moonarguments.h"
#include "ephem/moonterms.h"
#include "ephem/moontheory.h"
#include "ephem/solarsystem.h"
#include "ephem/timescales.h"

namespace vyr::ephem {
namespace {

TEST(MoonArguments, AtJ2000EveryArgumentIsItsConstant) {
  const MoonArguments a = computeMoonArguments(0.0);
  for (int i = 0; i < kMoonArgumentCount; ++i)
    EXPECT_EQ(a.arcsec[i], kMoonArgumentPolynomials[i].c0) << "argument " << i;
}

TEST(MoonArguments, LinearPartReducedBeforeTheHigherPowers) {
  // One century on, l is (c0 + c1) reduced into one turn, plus the sum of p.
  const MoonArguments a = computeMoonArguments(1.0);
  const MoonArgumentPolynomial& l = kMoonArgumentPolynomials[kMoonL];
  double linear = l.c0 + l.c1;
  linear -= 1296000.0 * std::floor(linear / 1296000.0);
  double p = 0.0;
  for (double c : l.p) p += c;
  EXPECT_NEAR(a.arcsec[kMoonL], linear + p, 1e-6);
}

// Rows of a table as {D, l', l, F} with their coefficients, for the checks below.
template <int Rows, int Cols>
void ExpectMultipliersInRange(const std::int16_t (&table)[Rows][Cols], const char* name) {
  const int limits[4] = {6, 4, 5, 4};
  for (int r = 0; r < Rows; ++r) {
    bool any = false;
    for (int j = 0; j < 4; ++j) {
      EXPECT_LE(std::abs(table[r][j]), limits[j]) << name << " row " << r;
      any = any || table[r][j] != 0;
    }
    EXPECT_TRUE(any) << name << " row " << r << " has no argument";
  }
}

TEST(MoonTables, MultipliersStayWithinTheMultipleAngleTables) {
  ExpectMultipliersInRange(kMoonTableA, "A");
  ExpectMultipliersInRange(kMoonTableB, "B");
  ExpectMultipliersInRange(kMoonTableC, "C");
  ExpectMultipliersInRange(kMoonTableD, "D");
  ExpectMultipliersInRange(kMoonTableE, "E");
  ExpectMultipliersInRange(kMoonTableF, "F");
}

TEST(MoonTables, PublishedRowsLeadTheirTables) {
  struct Case {
    const std::int16_t* row;
    std::int16_t expected[8];
    int n;
  };
  const Case cases[] = {
      {kMoonTableA[0], {0, 1, 0, 0, 487, -36}, 6},
      {kMoonTableA[1], {2, -1, -1, 0, -150, 111}, 6},
      {kMoonTableB[0], {2, -1, 0, -1, -22}, 5},
      {kMoonTableB[1], {2, 1, 0, -1, 9}, 5},
      {kMoonTableC[0], {2, -1, 0, -1, -7430}, 5},
      {kMoonTableC[1], {2, 1, 0, -1, 3043}, 5},
      {kMoonTableD[0], {0, 1, 0, 0, 16, 7680, -1, -2302}, 8},
      {kMoonTableD[1], {2, -1, -1, 0, -5, -1642, 3, 8245}, 8},
      {kMoonTableE[0], {0, 0, 1, 0, 22639, 5858, -20905, -3550}, 8},
      {kMoonTableE[1], {2, 0, -1, 0, 4586, 4383, -3699, -1109}, 8},
      {kMoonTableE[2], {2, 0, 0, 0, 2369, 9139, -2955, -9676}, 8},
      {kMoonTableF[0], {0, 0, 0, 1, 18461, 2387}, 6},
      {kMoonTableF[1], {0, 0, 1, 1, 1010, 1671}, 6},
  };
  for (const Case& c : cases)
    for (int k = 0; k < c.n; ++k) EXPECT_EQ(c.row[k], c.expected[k]) << "column " << k;
  // The 5l term closes table E.
  const std::int16_t* last = kMoonTableE[kMoonTableERows - 1];
  EXPECT_EQ(last[0], 0);
  EXPECT_EQ(last[1], 0);
  EXPECT_EQ(last[2], 5);
  EXPECT_EQ(last[3], 0);
}

TEST(MoonTables, LargestTermsAreThePublishedOnes) {
  // 22639.5858" on sin l and -20905.3550 km on cos l (table E), 18461.2387" on sin F.
  double maxLon = 0.0, maxDist = 0.0, maxLat = 0.0;
  for (const auto& r : kMoonTableE) {
    maxLon = std::max(maxLon, std::fabs(r[4] * 1e4 + r[5]) * 1e-4);
    maxDist = std::max(maxDist, std::fabs(r[6] * 1e4 + r[7]) * 1e-4);
  }
  for (const auto& r : kMoonTableF) maxLat = std::max(maxLat, std::fabs(r[4] * 1e4 + r[5]) * 1e-4);
  EXPECT_DOUBLE_EQ(maxLon, 22639.5858);
  EXPECT_DOUBLE_EQ(maxDist, 20905.3550);
  EXPECT_DOUBLE_EQ(maxLat, 18461.2387);
}

TEST(MoonTables, PublishedExplicitTerms) {
  const MoonPlanetaryTerm1& venus = kMoonPlanetary1[0];
  EXPECT_EQ(venus.argument.multiplier[kMoonVe], 18);
  EXPECT_EQ(venus.argument.multiplier[kMoonEa], -16);
  EXPECT_EQ(venus.argument.multiplier[kMoonL], -1);
  EXPECT_EQ(venus.longitude[0].cosine, 6.367278);
  EXPECT_EQ(venus.longitude[0].sine, 12.747036);
  EXPECT_EQ(venus.longitude[1].cosine, 23123.7);
  EXPECT_EQ(venus.longitude[4].sine, 0.004616541527921);
  EXPECT_EQ(venus.distance.cosine, 5.01);
  EXPECT_EQ(kMoonPlanetary2[0].argument.phaseArcsec, -2355767.6);
  EXPECT_EQ(kMoonPlanetary2[0].latitude.sine, -1127.0);
  EXPECT_EQ(kMoonPlanetary2[1].l1.sine, 336.53);
  EXPECT_EQ(kMoonLongPeriodLongitude[0].amplitudeArcsec, 1.14307);
  EXPECT_EQ(kMoonLongPeriodLongitude[0].argument.phaseArcsec, 648431.172);
  EXPECT_EQ(kMoonLongPeriodLongitude[1].amplitudeArcsec, 0.82155);
  EXPECT_EQ(kMoonLongPeriodLatitude[0].amplitudeArcsec, 8.04508);
  EXPECT_EQ(kMoonLongPeriodLatitude[0].argument.multiplier[kMoonLP], 1);
  EXPECT_EQ(kMoonLongPeriodLatitude[1].amplitudeArcsec, 1.51021);
}

TEST(moonSeries, AtJ2000MatchesTheReference) {
  // Geocentric place of the Moon at 2000 January 1.5 TT (ecliptic of date, geometric):
  // longitude 223.318927 deg, latitude 5.170869 deg, distance 402448.6 km (JPL DE431),
  // within the theory's accuracy over 1900-2100.
  const MoonSeriesResult r = moonSeries(kJ2000);
  EXPECT_NEAR(r.longitudeArcsec, 223.318927 * 3600.0, 5.0);
  EXPECT_NEAR(r.latitudeArcsec, 5.170869 * 3600.0, 7.0);
  EXPECT_NEAR(r.distanceKm, 402448.6, 7.0);
}

TEST(moonSeries, NaNGivesNaNAndFarDatesFinish) {
  const MoonSeriesResult n = moonSeries(std::numeric_limits<double>::quiet_NaN());
  EXPECT_TRUE(std::isnan(n.longitudeArcsec));
  EXPECT_TRUE(std::isnan(n.latitudeArcsec));
  EXPECT_TRUE(std::isnan(n.distanceKm));
  for (double jd : {0.0, -1e7, 1e7, 1e12, -1e12, std::numeric_limits<double>::infinity()}) {
    EphemerisState state;
    const MoonPlace m = moonPosition(state, jd);  // must return, whatever it gives
    if (std::isfinite(m.raRad)) {
      EXPECT_GE(m.raRad, 0.0);
      EXPECT_LT(m.raRad, kTwoPi);
    }
  }
}

TEST(MoonPhase, ValueFollowsTheElongation) {
  // Earth at heliocentric longitude 100 deg, 1 au: the Sun is seen at 280 deg less the
  // aberration. Moon opposite the Sun -> 0; west quadrature (last quarter) -> 2; with the
  // Sun -> 4; east quadrature (first quarter) -> 6.
  const double earth = 100.0 * kDegToRad;
  const double aberr = kMoonAberrationArcsec / kMoonArcsecPerRadian;
  struct Case {
    double moonMinusEarthDeg;
    float expected;
  };
  const Case cases[] = {{0.0, 0.0f}, {90.0, 2.0f}, {180.0, 4.0f}, {270.0, 6.0f}, {337.5, 7.5f}};
  for (const Case& c : cases) {
    const float v = moonPhaseFromLongitudes(earth - aberr + c.moonMinusEarthDeg * kDegToRad, earth, 1.0);
    EXPECT_NEAR(v, c.expected, 1e-5) << c.moonMinusEarthDeg;
  }
  // Just short of a full turn never reaches 8.
  const float nearly = moonPhaseFromLongitudes(earth - aberr - 1e-12, earth, 1.0);
  EXPECT_GE(nearly, 0.0f);
  EXPECT_LT(nearly, 8.0f);
  EXPECT_EQ(moonPhaseFromLongitudes(std::nan(""), earth, 1.0), 0.0f);
  EXPECT_EQ(moonPhaseFromLongitudes(earth, earth, 0.0), 0.0f);  // no Earth distance
}

TEST(MoonPhase, IndexOfTheSymbol) {
  struct Case {
    float value;
    int index;
  };
  // The figure stands for the elongation around its phase: full Moon the white disk (4),
  // last quarter lit on the left (6), new Moon the dark disk (0), first quarter lit on the
  // right (2); values half a step on belong to the next figure.
  const Case cases[] = {{0.0f, 4}, {2.0f, 6}, {4.0f, 0}, {6.0f, 2},
                        {7.9f, 4}, {2.99f, 7}, {3.0f, 7}, {3.5f, 0}};
  for (const Case& c : cases) EXPECT_EQ(moonPhaseIndex(c.value), c.index) << c.value;
}

// The whole reduction at known phases (UT): the lunar eclipse of 2000 January 21 (full),
// the new Moon of 2000 February 5, first quarter 2000 January 14, last quarter 2000
// January 28.
TEST(MoonPhase, ReduceMoonAtKnownPhases) {
  struct Case {
    int year, month;
    double day;
    double expected;
  };
  const Case cases[] = {
      {2000, 1, 21.0 + (4.0 + 41.0 / 60.0) / 24.0, 0.0},
      {2000, 2, 5.0 + (13.0 + 3.0 / 60.0) / 24.0, 4.0},
      {2000, 1, 14.0 + (13.0 + 34.0 / 60.0) / 24.0, 6.0},
      {2000, 1, 28.0 + (7.0 + 57.0 / 60.0) / 24.0, 2.0},
  };
  SiteConstants site;
  site.latitudeDeg = 50.0;
  site.geocentricLatitudeDeg = 49.8;
  site.geocentricDistance = 0.9984;
  for (const Case& c : cases) {
    EphemerisContext context;
    setEphemerisTime(context.state.time, julianDateFromCalendar(c.year, c.month, c.day));
    const SolarSystemUpdate u = computeSolarSystemBody(context, SolarSystemBody::kMoon, site);
    ASSERT_EQ(u.status, SolarSystemStatus::kComputed);
    double v = u.moonPhaseValue;
    if (c.expected == 0.0 && v > 4.0) v -= 8.0;
    // Within a minute or two of the phase: 0.5 degree of elongation.
    EXPECT_NEAR(v, c.expected, 0.5 / 45.0) << c.month << "/" << c.day;
    EXPECT_GE(u.moonPhaseValue, 0.0f);
    EXPECT_LT(u.moonPhaseValue, 8.0f);
  }
}

// The figure the chart shows at instants whose phase is known (UT): the total lunar
// eclipse of 2025 September 7 (full Moon: the white disk, not a waning gibbous Moon), the
// total solar eclipse of 2027 August 2 (new Moon: the dark disk, not a crescent), and the
// first quarter of 2025 September 29 (half lit on the right, not gibbous).
TEST(MoonPhase, FigureAtEclipsesAndFirstQuarter) {
  struct Case {
    int year, month, day, hour, minute;
    int index;
  };
  const Case cases[] = {
      {2025, 9, 7, 18, 12, 4},
      {2027, 8, 2, 10, 7, 0},
      {2025, 9, 29, 23, 54, 2},
  };
  const SiteConstants site = makeSiteConstants(30.27, 97.73);
  for (const Case& c : cases) {
    EphemerisContext context;
    const double day = c.day + (c.hour + c.minute / 60.0) / 24.0;
    setEphemerisTime(context.state.time, julianDateFromCalendar(c.year, c.month, day));
    const SolarSystemUpdate u = computeSolarSystemBody(context, SolarSystemBody::kMoon, site);
    ASSERT_EQ(u.status, SolarSystemStatus::kComputed);
    EXPECT_EQ(u.moonPhaseIndex, c.index) << c.year << "-" << c.month << "-" << c.day
                                         << " phase value " << u.moonPhaseValue;
  }
}

TEST(reduceMoon, NaNTimeGivesNoPlaceAndAQuietPhase) {
  EphemerisContext context;
  setEphemerisTime(context.state.time, std::numeric_limits<double>::quiet_NaN());
  SiteConstants site;
  const SolarSystemUpdate u = computeSolarSystemBody(context, SolarSystemBody::kMoon, site);
  EXPECT_EQ(u.status, SolarSystemStatus::kInvalid);
  EXPECT_EQ(u.moonPhaseValue, 0.0f);
}

TEST(reduceMoon, FarDatesFinish) {
  SiteConstants site;
  for (double jd : {0.0, 625307.5, 4000000.5, 1e9}) {
    EphemerisContext context;
    setEphemerisTime(context.state.time, jd);
    const SolarSystemUpdate u = computeSolarSystemBody(context, SolarSystemBody::kMoon, site);
    EXPECT_GE(u.moonPhaseValue, 0.0f);
    EXPECT_LT(u.moonPhaseValue, 8.0f);
  }
}

}  // namespace
}  // namespace vyr::ephem
