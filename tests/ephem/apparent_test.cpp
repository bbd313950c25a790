// The apparent and topocentric place, the chart's name table and the robustness of the
// whole chain: worked values, the guards at the pole and near 24h, the caches, and inputs
// that must not hang or hand a wild place to the chart.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <thread>

#include "ephem/angles.h"
#include "ephem/apparent.h"
#include "ephem/charttime.h"
#include "ephem/heliocentric.h"
#include "ephem/nutation1980.h"
#include "ephem/precession.h"
#include "ephem/solarsystem.h"

namespace vyr::ephem {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

SiteConstants TestSite() { return makeSiteConstants(33.0886, 97.7911); }

TEST(refraction, WorkedValues) {
  const struct {
    double altitudeDeg, refractionDeg, tolerance;
  } cases[] = {
      {-2.0001, 0.0, 0.0},     {90.0, 0.0, 0.0},       {-2.0, 0.8550, 0.00005},
      {0.0, 0.47778, 0.000005}, {15.0, 0.05995, 0.000005}, {15.0001, 0.05978, 0.000005},
      {45.0, 0.016018, 0.0000005},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(refraction(c.altitudeDeg), c.refractionDeg, c.tolerance) << c.altitudeDeg;
  EXPECT_TRUE(std::isnan(refraction(kNaN)));  // four passes, then done
}

TEST(diurnalAberration, BodyAtThePoleKeepsItsRightAscension) {
  const SiteConstants site = TestSite();
  for (double dec : {0.5 * kPi, std::asin(1.0), -0.5 * kPi}) {
    double ra = 1.234, d = dec;
    diurnalAberration(site, 0.3, ra, d);
    EXPECT_EQ(ra, 1.234);
    EXPECT_NEAR(d, dec, 2e-6);
  }
  double ra = 1.234, dec = 0.2;  // away from the pole the term acts
  diurnalAberration(site, 0.3, ra, dec);
  EXPECT_NE(ra, 1.234);
  EXPECT_LT(std::fabs(ra - 1.234), 2e-6);
}

TEST(diurnalParallax, NothingBeyondTheCutOff) {
  const SiteConstants site = TestSite();
  double ra = 2.0, dec = 0.3;
  diurnalParallax(site, 1.0, ra, dec, 1758.9);
  EXPECT_EQ(ra, 2.0);
  EXPECT_EQ(dec, 0.3);
  diurnalParallax(site, 1.0, ra, dec, 0.00257);  // the Moon's distance: about a degree
  EXPECT_GT(std::hypot(ra - 2.0, dec - 0.3), 0.005);
}

TEST(topocentricPlace, FarBodyMovesOnlyByAberrationAndRefraction) {
  EphemerisState state;
  setEphemerisTime(state.time, 2448908.5);
  const SiteConstants site = TestSite();
  const PolarPosition far{1.0, 0.2, 5000.0};
  const PolarPosition near{1.0, 0.2, 1000.0};
  topocentricPlace(state, site, far, state.time.ut);
  const ChartPlace a = state.place;
  topocentricPlace(state, site, near, state.time.ut);
  const ChartPlace b = state.place;
  // At 1000 au the parallax is 8.8"/1000 = 0.009", far below float resolution; only check
  // that the far place is the parallax-free one within the two small corrections.
  EXPECT_TRUE(a.valid);
  EXPECT_NEAR(a.raHours, b.raHours, 1e-5);
  EXPECT_NEAR(a.raHours, 1.0 * 12.0 / kPi, 0.02);  // refraction and aberration only
  EXPECT_NEAR(a.decDegrees, 0.2 * kRadToDeg, 0.6);
}

TEST(storeChartPlace, RightAscensionStaysBelow24Hours) {
  ChartPlace p;
  for (double ra : {-1e-12, -1e-9, kTwoPi - 1e-12, -kTwoPi * 1e-9}) {
    storeChartPlace(p, ra, 0.1);
    EXPECT_GE(p.raHours, 0.0f) << ra;
    EXPECT_LT(p.raHours, 24.0f) << ra;
    EXPECT_TRUE(p.valid);
  }
  storeChartPlace(p, -1e-5, 0.1);  // just west of 0h: near 24h, not negative
  EXPECT_GT(p.raHours, 23.99f);
  storeChartPlace(p, kNaN, 0.1);
  EXPECT_FALSE(p.valid);
  EXPECT_EQ(p.raHours, 0.0f);
}

TEST(earthVelocity, SameDateDoesNotRecompute) {
  int calls = 0;
  auto earth = [&](double jd, Vec3& rect, PolarPosition&) {
    ++calls;
    rect = {std::cos(jd * 0.0172), std::sin(jd * 0.0172), 0.0};
  };
  const PositionSource source(earth);
  EphemerisState state;
  PolarPosition unused;
  earth(2448908.5, state.earth.rect, unused);
  calls = 0;
  const Vec3 v1 = earthVelocity(state, source, 2448908.5);
  const Vec3 v2 = earthVelocity(state, source, 2448908.5);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(v1.x, v2.x);
  EXPECT_NEAR(norm(v1), 0.0172, 1e-5);
}

// The Earth's position kept for a TDT gives every body of a chart the same bits as
// computing the Earth anew for each: a chart's twelve records in a row, once with the cache
// and once with it emptied before each body, at instants across two centuries.
TEST(earthPositionCache, SameBitsAsComputingTheEarthForEachBody) {
  const SiteConstants site = TestSite();
  const char* const names[] = {"Sun",    "Moon",   "Mercury", "Venus", "Mars",  "Jupiter",
                               "Saturn", "Uranus", "Neptune", "Pluto", "Earth", "Comet"};
  const ChartTime times[] = {{1992, 10, 13, 0}, {2026, 12, 21, 3 * 3600}, {1901, 3, 1, 43210},
                             {2099, 7, 31, 86399}};
  EphemerisContext cached, uncached;
  for (const ChartTime& time : times) {
    for (const char* name : names) {
      uncached.state.earthPosition.date = -1.0;
      const SolarSystemUpdate a = updateSolarSystemBodyAt(cached, name, time, site);
      const SolarSystemUpdate b = updateSolarSystemBodyAt(uncached, name, time, site);
      ASSERT_EQ(a.status, b.status) << name;
      EXPECT_EQ(a.place.raHours, b.place.raHours) << name;
      EXPECT_EQ(a.place.decDegrees, b.place.decDegrees) << name;
      EXPECT_EQ(a.place.magnitude, b.place.magnitude) << name;
      EXPECT_EQ(a.j2000Place.raHours, b.j2000Place.raHours) << name;
      EXPECT_EQ(a.j2000Place.decDegrees, b.j2000Place.decDegrees) << name;
      EXPECT_EQ(a.moonPhaseValue, b.moonPhaseValue) << name;
      EXPECT_EQ(cached.state.topocentric.longitudeRad, uncached.state.topocentric.longitudeRad) << name;
      EXPECT_EQ(cached.state.topocentric.latitudeRad, uncached.state.topocentric.latitudeRad) << name;
      EXPECT_EQ(cached.state.earth.rect.x, uncached.state.earth.rect.x) << name;
    }
    // Every body after the first of an instant took the Earth from the cache.
    EXPECT_EQ(cached.state.earthPosition.date, cached.state.time.tdt);
  }
}

// The light time's second pass takes the body on the line through its places at t and
// t - tau1; running the theory a third time, at t - tau2, gives the same place to 2e-11 au
// (largest found 9.4e-12) for every body, and the Sun's direction from the Earth on the line
// of its velocity is the one from the theory's Earth at t - tau to 1e-11 (5.5e-12 found).
TEST(lightTimeCorrection, SecondPassOnTheLineIsTheTheorysPlace) {
  auto lightTime = [](const Vec3& q, const Vec3& e) {
    const double p = norm(q - e), r = norm(q), E = norm(e);
    return (p + kSunSchwarzschildLightTimeAu * std::log((E + p + r) / (E - p + r))) / kLightAuPerDay;
  };
  const Body bodies[] = {Body::Mercury, Body::Venus,   Body::Mars,  Body::Jupiter, Body::Saturn,
                         Body::Uranus,  Body::Neptune, Body::Pluto, Body::Comet};
  for (double t : {2448976.5, 2450539.6, 2460676.5, 2466154.5}) {
    for (Body b : bodies) {
      PlanetTheory theory;
      ObliquityState obliquity;
      Vec3 e, q;
      PolarPosition polar;
      heliocentricPosition(t, theory.record(Body::Earth), theory.state, obliquity, e, polar);
      auto body = [&](double jd, Vec3& rect, PolarPosition& pol) {
        heliocentricPosition(jd, theory.record(b), theory.state, obliquity, rect, pol);
      };
      body(t, q, polar);
      Vec3 exact = q;
      body(t - lightTime(exact, e), exact, polar);
      body(t - lightTime(exact, e), exact, polar);
      lightTimeCorrection(t, PositionSource(body), q, e);
      EXPECT_LT(norm(q - exact), 2e-11) << static_cast<int>(b) << " " << t;
    }
    // The Sun's Earth.
    PlanetTheory theory;
    ObliquityState obliquity;
    auto earth = [&](double jd, Vec3& rect, PolarPosition& pol) {
      heliocentricPosition(jd, theory.record(Body::Earth), theory.state, obliquity, rect, pol);
    };
    EphemerisState state;
    state.time.tdt = t;
    state.time.ut = t;
    earth(t, state.earth.rect, state.earth.polar);
    Vec3 rect = state.earth.rect;
    PolarPosition polar = state.earth.polar;
    for (int pass = 0; pass < 2; ++pass) earth(t - polar.radiusAu / kLightAuPerDay, rect, polar);
    Vec3 exact = -1.0 * rect;
    toTrueEquatorOfDate(state, t, exact);
    reduceSun(state, makeSiteConstants(33.0886, 97.7911), PositionSource(earth));
    const PolarPosition& g = state.apparentGeocentric;
    const Vec3 got{std::cos(g.latitudeRad) * std::cos(g.longitudeRad),
                   std::cos(g.latitudeRad) * std::sin(g.longitudeRad), std::sin(g.latitudeRad)};
    EXPECT_LT(norm(got - (1.0 / norm(exact)) * exact), 1e-11) << t;
  }
}

// The frame rotation kept for a date turns a direction as precession and nutation do, in
// both models of precession, and its transpose turns it back.
TEST(frameRotation, IsPrecessionThenNutationAndItsTransposeUndoesIt) {
  for (double jd : {2446895.5, kJ2000, 2461041.5, kJ2000 + 5.0 * kDaysPerCentury}) {
    EphemerisState state;
    const Vec3 start{0.6, -0.48, 0.64};
    Vec3 v = start;
    toTrueEquatorOfDate(state, jd, v);
    EXPECT_EQ(state.frameRotation.date, jd);
    Vec3 w = start;
    EphemerisState fresh;
    precess(w, jd, kFromJ2000, fresh.obliquity);
    meanObliquity(fresh.obliquity, jd);
    applyNutation(fresh.nutation, fresh.obliquity, jd, w);
    EXPECT_LT(norm(v - w), 1e-15) << jd;
    EXPECT_GT(norm(v - start), 1e-6) << jd;  // it did turn
    fromTrueEquatorOfDate(state, jd, v);
    EXPECT_LT(norm(v - start), 1e-15) << jd;
  }
}

// The catalogue's frame: the unrefracted topocentric place of date turned back to J2000.0 goes forward
// again by precession and nutation to the same place. (Where it lies among the stars is
// checked against an independent ephemeris with the chart, in tests/chart.)
TEST(catalogueFramePlace, IsTheTopocentricPlaceInTheMeanEquatorOfJ2000) {
  const SiteConstants site = TestSite();
  for (int year : {1990, 2000, 2026, 2040}) {
    EphemerisContext context;
    const SolarSystemUpdate u = updateSolarSystemBodyAt(context, "Saturn", {year, 6, 1, 0}, site);
    ASSERT_EQ(u.status, SolarSystemStatus::kComputed);
    const PolarPosition& of = context.state.topocentricUnrefracted;
    const PolarPosition& j2000 = context.state.topocentricJ2000;
    const double t = context.state.time.tdt;
    Vec3 v{std::cos(j2000.latitudeRad) * std::cos(j2000.longitudeRad),
           std::cos(j2000.latitudeRad) * std::sin(j2000.longitudeRad), std::sin(j2000.latitudeRad)};
    EphemerisState fresh;
    precess(v, t, kFromJ2000, fresh.obliquity);
    meanObliquity(fresh.obliquity, t);
    applyNutation(fresh.nutation, fresh.obliquity, t, v);
    const Vec3 w{std::cos(of.latitudeRad) * std::cos(of.longitudeRad),
                 std::cos(of.latitudeRad) * std::sin(of.longitudeRad), std::sin(of.latitudeRad)};
    EXPECT_LT(norm(v - w), 1e-14) << year;
    EXPECT_NEAR(u.j2000Place.raHours, reduceRadians(j2000.longitudeRad) * 12.0 / kPi, 1e-5);
    EXPECT_EQ(u.j2000Place.magnitude, u.place.magnitude);
  }
}

// The reference figures of the almanac example, before the topocentric stage.
TEST(reducePlanet, VenusAndTheSunBeforeTheTopocentricStage) {
  const SiteConstants site = TestSite();
  struct Case {
    SolarSystemBody body;
    double tdt, raHours, decDegrees, distanceAu, raTol, decTol, distTol;
  };
  const Case cases[] = {
      {SolarSystemBody::kVenus, 2448976.5, 21.0782237, -18.887887, 0.9109453, 5e-8, 5e-7, 5e-8},
      {SolarSystemBody::kSun, 2448908.5, 13.225122, -7.78351, 0.9976016, 5e-7, 5e-6, 5e-8},
  };
  for (const Case& c : cases) {
    EphemerisContext context;
    context.state.time.tdt = c.tdt;
    context.state.time.ut = c.tdt - 59.0 / 86400.0;
    const SolarSystemUpdate u = computeSolarSystemBody(context, c.body, site);
    ASSERT_EQ(u.status, SolarSystemStatus::kComputed);
    const PolarPosition& g = context.state.apparentGeocentric;
    EXPECT_NEAR(reduceRadians(g.longitudeRad) * 12.0 / kPi, c.raHours, c.raTol);
    EXPECT_NEAR(g.latitudeRad * kRadToDeg, c.decDegrees, c.decTol);
    EXPECT_NEAR(g.radiusAu, c.distanceAu, c.distTol);
    if (c.body == SolarSystemBody::kVenus) {
      EXPECT_NEAR(u.place.magnitude, -4.8348, 0.00005);
    } else {
      EXPECT_EQ(u.place.magnitude, -27.0f);
    }
  }
}

TEST(SolarSystemNames, PrefixTable) {
  const struct {
    const char* name;
    SolarSystemBody body;
  } cases[] = {
      {"Earth", SolarSystemBody::kEarth},      {"Earthshine", SolarSystemBody::kEarth},
      {"Sun", SolarSystemBody::kSun},          {"Mercury", SolarSystemBody::kMercury},
      {"Venus", SolarSystemBody::kVenus},      {"Moon", SolarSystemBody::kMoon},
      {"Mars", SolarSystemBody::kMars},        {"Marsh", SolarSystemBody::kMars},
      {"Jupiter", SolarSystemBody::kJupiter},  {"Saturn", SolarSystemBody::kSaturn},
      {"Uranus", SolarSystemBody::kUranus},    {"Neptune", SolarSystemBody::kNeptune},
      {"Pluto", SolarSystemBody::kPluto},      {"Comet West", SolarSystemBody::kComet},
      {"Come", SolarSystemBody::kComet},       {"Ceres", SolarSystemBody::kNone},
      {"sun", SolarSystemBody::kNone},         {"Su", SolarSystemBody::kNone},
      {"", SolarSystemBody::kNone},
  };
  for (const auto& c : cases) EXPECT_EQ(solarSystemBodyFromName(c.name), c.body) << c.name;
}

TEST(moonPhaseIndex, Rule) {
  const struct {
    float value;
    int index;
  } cases[] = {// each figure covers the half step either side of its phase
               {0.0f, 4},  {0.49f, 4}, {0.5f, 5},  {2.0f, 6},  {3.49f, 7},
               {3.5f, 0},  {4.0f, 0},  {4.49f, 0}, {4.5f, 1},  {6.0f, 2},
               {7.49f, 3}, {7.5f, 4},  {7.9999f, 4}};
  for (const auto& c : cases) EXPECT_EQ(moonPhaseIndex(c.value), c.index) << c.value;
  for (float bad : {-1.0f, 8.0f, std::numeric_limits<float>::quiet_NaN()}) {
    const int i = moonPhaseIndex(bad);
    EXPECT_GE(i, 0);
    EXPECT_LE(i, 7);
  }
}

TEST(updateSolarSystemBody, EarthAndUnknownNamesChangeNothing) {
  EphemerisContext context;
  const SiteConstants site = TestSite();
  const ChartTime time{1992, 10, 13, 0};
  SolarSystemUpdate u = updateSolarSystemBodyAt(context, "Earth", time, site);
  EXPECT_EQ(u.status, SolarSystemStatus::kSkipped);
  EXPECT_EQ(context.state.time.ut, 0.0);  // not even the time was computed
  u = updateSolarSystemBodyAt(context, "Ceres", time, site);
  EXPECT_EQ(u.status, SolarSystemStatus::kSkipped);
  EXPECT_EQ(context.state.time.ut, 2448908.5);  // the time is computed before the lookup
  u = updateSolarSystemBodyAt(context, "Comet West", time, site);
  EXPECT_EQ(u.status, SolarSystemStatus::kComputed);
  EXPECT_EQ(u.body, SolarSystemBody::kComet);
}

// The chart's step refuses an instant outside the years the ephemeris serves: nothing is
// computed, and the status says why (the chart leaves the body out and says so).
TEST(updateSolarSystemBody, InstantsOutsideTheServedYearsAreRefused) {
  const SiteConstants site = TestSite();
  const struct {
    ChartTime time;
    SolarSystemStatus status;
  } cases[] = {{{1599, 12, 31, 86399}, SolarSystemStatus::kOutOfRange},
               {{1600, 1, 1, 0}, SolarSystemStatus::kComputed},
               {{2399, 12, 31, 86399}, SolarSystemStatus::kComputed},
               {{2400, 1, 1, 0}, SolarSystemStatus::kOutOfRange},
               {{1000000, 1, 1, 0}, SolarSystemStatus::kOutOfRange}};
  for (const auto& c : cases) {
    for (const SolarSystemName& row : kSolarSystemNames) {
      EphemerisContext context;
      const SolarSystemUpdate u = updateSolarSystemBodyAt(context, row.prefix, c.time, site);
      if (row.body == SolarSystemBody::kEarth) {
        EXPECT_EQ(u.status, SolarSystemStatus::kSkipped);
        continue;
      }
      EXPECT_EQ(u.status, c.status) << c.time.year << " " << row.prefix;
      EXPECT_EQ(u.body, row.body);
    }
  }
}

// No date or element set may hang the computation or hand a non-finite place to the chart.
TEST(Robustness, FarDatesEndWithAFinitePlaceOrInvalid) {
  const SiteConstants site = TestSite();
  for (int year : {-100000, -4713, 1000, 3000, 10000, 200000}) {
    EphemerisContext context;
    for (const SolarSystemName& row : kSolarSystemNames) {
      setEphemerisTime(context.state.time, julianDateFromCalendar(year, 6, 15.5));
      const SolarSystemUpdate u = computeSolarSystemBody(context, row.body, site);
      if (u.status == SolarSystemStatus::kComputed) {
        EXPECT_TRUE(std::isfinite(u.place.raHours)) << year << " " << row.prefix;
        EXPECT_GE(u.place.raHours, 0.0f);
        EXPECT_LT(u.place.raHours, 24.0f);
        EXPECT_LE(std::fabs(u.place.decDegrees), 90.0f);
      }
    }
  }
}

TEST(Robustness, DamagedCometElements) {
  const SiteConstants site = TestSite();
  const struct {
    double eccentricity, distance, inclination;
    bool mayBeValid;
  } cases[] = {
      {kNaN, 0.9, 10.0, false},   {0.5, kNaN, 10.0, false}, {0.5, 1.0, kNaN, false},
      {1.0, 0.9, 10.0, true},     {0.9999999, 0.9, 10.0, true}, {1.5, 0.9, 10.0, true},
      {0.5, 0.0, 10.0, true},     {0.5, -1.0, 10.0, true},
  };
  for (const auto& c : cases) {
    EphemerisContext context;
    OrbitRecord& comet = context.theory.record(Body::Comet);
    comet.eccentricity = c.eccentricity;
    comet.distanceAu = c.distance;
    comet.inclinationDeg = c.inclination;
    const SolarSystemUpdate u = updateSolarSystemBodyAt(context, "Comet", {1997, 4, 1, 0}, site);
    if (!c.mayBeValid) {
      EXPECT_EQ(u.status, SolarSystemStatus::kInvalid) << c.eccentricity;
    }
    if (u.status == SolarSystemStatus::kComputed) {
      EXPECT_TRUE(u.place.valid);
      EXPECT_LT(u.place.raHours, 24.0f);
      EXPECT_TRUE(std::isfinite(u.place.magnitude));
    }
  }
}

}  // namespace
}  // namespace vyr::ephem
