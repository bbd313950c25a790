// The orbit records and the planetary theories: worked values of the elements, the
// auxiliary angles and positions, what each theory function may touch, and dates far
// outside any sensible range.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "ephem/angles.h"
#include "ephem/apparent.h"
#include "ephem/ephemstate.h"
#include "ephem/heliocentric.h"
#include "ephem/kepler.h"

namespace vyr::ephem {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

constexpr Body kPlanets[] = {Body::Mercury, Body::Venus,  Body::Earth,  Body::Mars,
                             Body::Jupiter, Body::Saturn, Body::Uranus, Body::Neptune};

TEST(OrbitRecords, TableOrderNamesAndFunctions) {
  PlanetTheory theory;
  const char* names[] = {"Mercury        ", "Venus          ", "Earth          ",
                         "Mars           ", "Jupiter        ", "Saturn         ",
                         "Uranus         ", "Neptune        ", "Pluto          ",
                         "Hale-Bopp      "};
  for (std::size_t i = 0; i < kOrbitRecordCount; ++i) {
    const OrbitRecord& r = theory.records[i];
    EXPECT_EQ(std::strlen(r.name), kOrbitNameLength);
    EXPECT_STREQ(r.name, names[i]);
    const bool planet = i < 8;
    EXPECT_EQ(r.elementFunction != nullptr, planet) << names[i];
    // Jupiter, Pluto and the comet have no periodic terms.
    EXPECT_EQ(r.perturbationFunction != nullptr, planet && i != 4) << names[i];
    EXPECT_EQ(r.latitudeCorrectionRad, 0.0);
  }
  EXPECT_EQ(theory.record(Body::Venus).magnitude, -4.4);
  EXPECT_EQ(theory.record(Body::Jupiter).semidiameterArcsec, 98.44);

  EXPECT_EQ(findOrbitRecord(theory.records, "Mars"), &theory.record(Body::Mars));
  EXPECT_EQ(findOrbitRecord(theory.records, "Hale-Bopp      "), &theory.record(Body::Comet));
  EXPECT_EQ(findOrbitRecord(theory.records, "Ceres"), nullptr);
  EXPECT_EQ(findOrbitRecord(theory.records, "Mars           x"), nullptr);
}

TEST(Theories, MercuryElementsAt1900) {
  PlanetTheory theory;
  OrbitRecord& r = theory.record(Body::Mercury);
  EXPECT_EQ(mercuryElements(r, kJ1900, theory.state), 0);
  EXPECT_EQ(theory.state.meanAnomalies.t, 0.0);
  EXPECT_EQ(r.meanAnomalyDeg, 102.27938);
  EXPECT_EQ(r.eccentricity, 0.20561421);
}

// Every planet's elements are of the requested date, referred to J2000.0.
TEST(Theories, PlanetsTakeTheDateAsEpoch) {
  PlanetTheory theory;
  ObliquityState obliquity;
  Vec3 rect;
  PolarPosition polar;
  for (double jd : {2448976.5, 2415020.0, 2470000.25}) {
    for (Body b : kPlanets) {
      OrbitRecord& r = theory.record(b);
      heliocentricPosition(jd, r, theory.state, obliquity, rect, polar);
      EXPECT_EQ(r.epochJd, jd) << r.name;
      EXPECT_EQ(r.equinoxJd, kJ2000) << r.name;
    }
  }
}

TEST(Theories, EarthAt19921013) {
  PlanetTheory theory;
  ObliquityState obliquity;
  Vec3 rect;
  PolarPosition polar;
  heliocentricPosition(2448908.5, theory.record(Body::Earth), theory.state, obliquity, rect,
                       polar);
  EXPECT_NEAR(reduceRadians(polar.longitudeRad) * kRadToDeg, 20.00681, 5e-6);
  EXPECT_NEAR(polar.latitudeRad * kRadToDeg, 0.00040, 5e-6);
  EXPECT_NEAR(polar.radiusAu, 0.9975999, 5e-8);
  EXPECT_NEAR(norm(rect), polar.radiusAu, 1e-15);
}

// The planet theory through the whole geocentric reduction: Venus on 1992 December 20.
TEST(Theories, VenusApparentPlaceAt19921220) {
  EphemerisState state;
  PlanetTheory theory;
  SiteConstants site;
  const double t = 2448976.5;
  state.time.tdt = t;
  state.time.ut = t - 59.0 / 86400.0;
  auto earth = [&](double jd, Vec3& rect, PolarPosition& polar) {
    heliocentricPosition(jd, theory.record(Body::Earth), theory.state, state.obliquity, rect,
                         polar);
  };
  auto venus = [&](double jd, Vec3& rect, PolarPosition& polar) {
    heliocentricPosition(jd, theory.record(Body::Venus), theory.state, state.obliquity, rect,
                         polar);
  };
  earth(t, state.earth.rect, state.earth.polar);
  Vec3 q;
  PolarPosition polar;
  venus(t, q, polar);
  const PositionSource earthSource(earth);
  const PositionSource venusSource(venus);
  reducePlanet(state, site, venusSource, earthSource, theory.record(Body::Venus).magnitude, q);
  const PolarPosition& g = state.apparentGeocentric;
  EXPECT_NEAR(g.longitudeRad * 12.0 / kPi, 21.0782237, 5e-8);
  EXPECT_NEAR(g.latitudeRad * kRadToDeg, -18.887887, 5e-7);
  EXPECT_NEAR(g.radiusAu, 0.9109453, 5e-8);
  EXPECT_NEAR(state.place.magnitude, -4.8348f, 5e-5);
}

struct AngleCase {
  const char* name;
  double value;
  double expected;
};

TEST(OuterPlanets, AuxiliaryAnglesAt1900) {
  OuterPlanetAngles a;
  computeOuterPlanetAngles(a, 0.0, true);
  const AngleCase cases[] = {
      {"P", a.p * kRadToDeg, 237.47555},   {"Q", a.q * kRadToDeg, 265.9165},
      {"V", a.v * kRadToDeg, 134.6314},    {"W", a.w * kRadToDeg, 330.00373},
      {"zeta", a.zeta * kRadToDeg, 28.44095},
  };
  EXPECT_DOUBLE_EQ(a.nu, 0.1);
  for (const AngleCase& c : cases) EXPECT_NEAR(c.value, c.expected, 1e-9) << c.name;
  // The multiples follow from the recurrences.
  EXPECT_NEAR(a.sinZeta[5], std::sin(5.0 * a.zeta), 1e-14);
  EXPECT_NEAR(a.cosQ[4], std::cos(4.0 * a.q), 1e-14);
  EXPECT_NEAR(a.sinPsi[3], std::sin(3.0 * a.psi), 1e-14);
}

// Jupiter has no periodic terms; Saturn's change only the latitude.
TEST(OuterPlanets, JupiterAndSaturnLatitude) {
  PlanetTheory theory;
  ObliquityState obliquity;
  Vec3 rect;
  PolarPosition polar;
  for (double jd : {2415020.0, 2448976.5, 2460000.5}) {
    heliocentricPosition(jd, theory.record(Body::Jupiter), theory.state, obliquity, rect, polar);
    EXPECT_EQ(theory.record(Body::Jupiter).latitudeCorrectionRad, 0.0);

    OrbitRecord& saturn = theory.record(Body::Saturn);
    saturnElements(saturn, jd, theory.state);
    saturn.meanLongitude = 1.25;
    saturn.radiusAu = 9.5;
    saturnLatitudeTerm(saturn, theory.state);
    EXPECT_EQ(saturn.meanLongitude, 1.25);
    EXPECT_EQ(saturn.radiusAu, 9.5);
    EXPECT_NE(saturn.latitudeCorrectionRad, 0.0);
    EXPECT_LT(std::fabs(saturn.latitudeCorrectionRad), 0.01 * kDegToRad);
  }
}

// The inner planets' terms read the Earth's mean anomaly from the Earth's last
// computation, so a chart computes the Earth first.
TEST(Theories, InnerPlanetsUseTheEarthsLastMeanAnomaly) {
  const double jd = 2448976.5;
  auto venusLongitude = [&](double earthJd) {
    PlanetTheory theory;
    ObliquityState obliquity;
    Vec3 rect;
    PolarPosition polar;
    heliocentricPosition(earthJd, theory.record(Body::Earth), theory.state, obliquity, rect,
                         polar);
    heliocentricPosition(jd, theory.record(Body::Venus), theory.state, obliquity, rect, polar);
    return polar.longitudeRad;
  };
  EXPECT_EQ(venusLongitude(jd), venusLongitude(jd));
  EXPECT_NE(venusLongitude(jd), venusLongitude(jd - 100.0));
}

// Pluto's elements refer to the equinox of 1986: its ecliptic place is of that equinox
// and its rectangular vector is precessed to J2000.0.
TEST(Theories, PlutoPrecessedFromItsEquinox) {
  PlanetTheory theory;
  ObliquityState obliquity;
  Vec3 rect;
  PolarPosition polar;
  OrbitRecord& pluto = theory.record(Body::Pluto);
  heliocentricPosition(pluto.epochJd, pluto, theory.state, obliquity, rect, polar);
  EXPECT_EQ(pluto.meanAnomalyDeg, 355.0554);

  // The same vector in the ecliptic of 1986 turned into J2000.0 coordinates differs by the
  // 13.5 years of general precession, about 0.19 degrees along the ecliptic.
  Vec3 of1986{polar.radiusAu * std::cos(polar.latitudeRad) * std::cos(polar.longitudeRad),
              polar.radiusAu * std::cos(polar.latitudeRad) * std::sin(polar.longitudeRad),
              polar.radiusAu * std::sin(polar.latitudeRad)};
  meanObliquity(obliquity, kJ2000);
  eclipticToEquator(obliquity, of1986);
  const double angle = std::acos(dot(rect, of1986) / (norm(rect) * norm(of1986)));
  EXPECT_NEAR(angle * kRadToDeg, 13.5 * 50.29 / 3600.0, 0.03);
}

// Dates far outside the theories' range and damaged elements must come back, finite or
// NaN, never hang.
TEST(Theories, AnyDateReturns) {
  const double dates[] = {-1e7, 0.0, 1e6, 4e6, 1e8, 1e15, 1e300, -1e300, kInf, -kInf, kNaN};
  for (double jd : dates) {
    PlanetTheory theory;
    ObliquityState obliquity;
    for (std::size_t i = 0; i < kOrbitRecordCount; ++i) {
      Vec3 rect;
      PolarPosition polar;
      heliocentricPosition(jd, theory.records[i], theory.state, obliquity, rect, polar);
      // Within some ten thousand years of the present every theory still gives a number.
      if (jd >= -1e7 && jd <= 1e7) {
        EXPECT_TRUE(isFinite(rect)) << theory.records[i].name << jd;
      }
      if (!std::isfinite(jd)) {
        EXPECT_FALSE(isFinite(rect)) << theory.records[i].name << jd;
      }
    }
  }
}

TEST(Theories, NaNElementsGiveNaN) {
  double OrbitRecord::*fields[] = {&OrbitRecord::epochJd,        &OrbitRecord::inclinationDeg,
                                   &OrbitRecord::distanceAu,     &OrbitRecord::eccentricity,
                                   &OrbitRecord::meanAnomalyDeg, &OrbitRecord::dailyMotionDeg};
  for (auto field : fields) {
    PlanetTheory theory;
    ObliquityState obliquity;
    Vec3 rect;
    PolarPosition polar;
    OrbitRecord& pluto = theory.record(Body::Pluto);
    pluto.*field = kNaN;
    heliocentricPosition(2451545.0, pluto, theory.state, obliquity, rect, polar);
    EXPECT_FALSE(isFinite(rect));
  }
}

}  // namespace
}  // namespace vyr::ephem
