#include "ephem/apparent.h"

#include <algorithm>
#include <cmath>

#include "ephem/angles.h"
#include "ephem/nutation1980.h"
#include "ephem/obliquity.h"
#include "ephem/precession.h"
#include "ephem/sidereal.h"

namespace vyr::ephem {

namespace {

constexpr double kRefractionPressureMbar = 1010.0;
constexpr double kRefractionTemperatureC = 12.0;
constexpr double kEarthVelocityStepDays = 0.005;
constexpr double kPoleTolerance = 1e-8;

// asin that tolerates a ratio a rounding step outside [-1, 1].
double SafeAsin(double x) { return std::asin(std::clamp(x, -1.0, 1.0)); }

// Geocentric direction of date: precession from J2000.0, then nutation.
void ToTrueEquatorOfDate(EphemerisState& state, double jdTdt, Vec3& p) {
  Precess(p, jdTdt, kFromJ2000, state.obliquity);
  MeanObliquity(state.obliquity, jdTdt);
  ApplyNutation(state.nutation, state.obliquity, jdTdt, p);
}

}  // namespace

void LightTimeCorrection(double jdTdt, const PositionSource& body, Vec3& q, const Vec3& e) {
  const double earthSun = Norm(e);
  PolarPosition polar;
  for (int pass = 0; pass < 2; ++pass) {
    const double p = Norm(q - e);
    const double r = Norm(q);
    const double tau =
        (p + kSunSchwarzschildLightTimeAu * std::log((earthSun + p + r) / (earthSun - p + r))) /
        kLightAuPerDay;
    body(jdTdt - tau, q, polar);
  }
}

void ComputePlanetAngles(const Vec3& p, const Vec3& q, const Vec3& e, PlanetAngles& a) {
  a.earthBodyAu = Norm(p);
  a.sunBodyAu = Norm(q);
  a.sunEarthAu = Norm(e);
  a.cosPhase = Dot(p, q) / (a.earthBodyAu * a.sunBodyAu);
  a.cosEarth = Dot(e, p) / (a.sunEarthAu * a.earthBodyAu);
  a.cosSun = Dot(q, e) / (a.sunBodyAu * a.sunEarthAu);
}

double PlanetMagnitude(double absoluteMagnitude, const PlanetAngles& a) {
  return absoluteMagnitude + 2.1715 * std::log(a.earthBodyAu * a.sunBodyAu) -
         1.085 * std::log((0.99 * a.cosPhase + 1.01) / 2.0);
}

void LightDeflection(Vec3& p, const Vec3& q, const Vec3& e, const PlanetAngles& a) {
  const double onePlusCosS = 1.0 + a.cosSun;
  if (!(std::fabs(onePlusCosS) > 1e-12)) return;
  const double k = kSunSchwarzschildDeflectionAu / (onePlusCosS * a.sunEarthAu);
  p.x += k * (a.cosPhase * e.x / a.sunEarthAu - a.cosEarth * q.x / a.sunBodyAu);
  p.y += k * (a.cosPhase * e.y / a.sunEarthAu - a.cosEarth * q.y / a.sunBodyAu);
  p.z += k * (a.cosPhase * e.z / a.sunEarthAu - a.cosEarth * q.z / a.sunBodyAu);
}

void AnnualAberration(Vec3& p, const Vec3& earthVelocityAuPerDay) {
  const Vec3 v = (1.0 / kLightAuPerDay) * earthVelocityAuPerDay;
  const double beta = std::sqrt(1.0 - Dot(v, v));
  const double d = Dot(p, v);
  const double f = 1.0 + d / (1.0 + beta);
  p = (1.0 / (1.0 + d)) * (beta * p + f * v);
}

const Vec3& EarthVelocity(EphemerisState& state, const PositionSource& earth, double jdTdt) {
  EarthVelocityCache& cache = state.earthVelocity;
  if (jdTdt != cache.date) {
    Vec3 before;
    PolarPosition polar;
    earth(jdTdt - kEarthVelocityStepDays, before, polar);
    cache.velocityAuPerDay = (1.0 / kEarthVelocityStepDays) * (state.earth.rect - before);
    cache.date = jdTdt;
  }
  return cache.velocityAuPerDay;
}

void CartesianToPolar(const Vec3& v, PolarPosition& out) {
  const double r = Norm(v);
  out.radiusAu = r;
  out.longitudeRad = QuadrantAngle(v.x, v.y);
  out.latitudeRad = SafeAsin(v.z / r);
}

void ReducePlanet(EphemerisState& state, const SiteConstants& site, const PositionSource& body,
                  const PositionSource& earth, double absoluteMagnitude, Vec3& q) {
  const double t = state.time.tdt;
  const Vec3 e = state.earth.rect;

  LightTimeCorrection(t, body, q, e);
  Vec3 p = q - e;
  PlanetAngles& angles = state.planetAngles;
  ComputePlanetAngles(p, q, e, angles);
  const double magnitude = PlanetMagnitude(absoluteMagnitude, angles);

  p = (1.0 / angles.earthBodyAu) * p;
  LightDeflection(p, q, e, angles);
  AnnualAberration(p, EarthVelocity(state, earth, t));
  ToTrueEquatorOfDate(state, t, p);

  PolarPosition place;
  CartesianToPolar(p, place);
  place.radiusAu = angles.earthBodyAu;
  TopocentricPlace(state, site, place, state.time.ut);
  state.place.magnitude = static_cast<float>(magnitude);
  if (!std::isfinite(state.place.magnitude)) state.place.valid = false;
}

void ReduceSun(EphemerisState& state, const SiteConstants& site, const PositionSource& earth) {
  const double t = state.time.tdt;
  Vec3 rect = state.earth.rect;
  PolarPosition polar = state.earth.polar;
  double r = polar.radiusAu;
  for (int pass = 0; pass < 2; ++pass) {
    const double tau = r / kLightAuPerDay;
    earth(t - tau, rect, polar);
    r = polar.radiusAu;
  }
  Vec3 p = -1.0 * rect;
  ToTrueEquatorOfDate(state, t, p);
  PolarPosition place;
  CartesianToPolar(p, place);
  TopocentricPlace(state, site, place, state.time.ut);
}

void DiurnalParallax(const SiteConstants& site, double lastRad, double& raRad, double& decRad,
                     double distanceAu) {
  if (distanceAu > kParallaxCutoffAu) return;
  const double d = kEarthRadiiPerAu * distanceAu;
  const double rho = site.geocentricDistance;
  const SineCosine phi = GeocentricLatitudeTrig(site);
  const double cd = std::cos(decRad);
  Vec3 v{d * cd * std::cos(raRad), d * cd * std::sin(raRad), d * std::sin(decRad)};
  v.x -= rho * phi.cos * std::cos(lastRad);
  v.y -= rho * phi.cos * std::sin(lastRad);
  v.z -= rho * phi.sin;
  raRad = QuadrantAngle(v.x, v.y);
  decRad = SafeAsin(v.z / Norm(v));
}

void DiurnalAberration(const SiteConstants& site, double lastRad, double& raRad, double& decRad) {
  const double h = lastRad - raRad;
  const double k = kDiurnalAberration * site.geocentricDistance * GeocentricLatitudeTrig(site).cos;
  const double cd = std::cos(decRad);
  if (std::fabs(cd) > kPoleTolerance) raRad += k * std::cos(h) / cd;
  decRad += k * std::sin(h) * std::sin(decRad);
}

double Refraction(double altitudeDeg) {
  const double h = altitudeDeg;
  const double pressure = kRefractionPressureMbar;
  const double temperature = kRefractionTemperatureC;
  if (h < -2.0 || h >= 90.0) return 0.0;
  if (h > 15.0) return 0.00452 * pressure / ((273.0 + temperature) * std::tan(h * kDegToRad));

  // Solve x = h + R(x) for the apparent altitude x by secant steps.
  auto refractionAt = [&](double x) {
    const double n = 1.0 / std::tan((x + 7.31 / (x + 4.4)) * kDegToRad);
    return n * ((pressure - 80.0) / 930.0) / (60.0 + 0.0048 * (temperature - 10.0) * (n + 39.0));
  };
  double x = h, prevX = h, prevR = 0.0, r = 0.0;
  for (int pass = 0; pass < 4; ++pass) {
    r = refractionAt(x);
    const double dx = x - prevX;
    const double dd = (r - prevR) - dx;
    double next;
    if (dx != 0.0 && dd != 0.0) {
      next = x - (h + r - x) * dx / dd;
    } else {
      next = h + r;
    }
    prevX = x;
    prevR = r;
    x = next;
  }
  return r;
}

void StoreChartPlace(ChartPlace& place, double raRad, double decRad) {
  double hours = raRad * 12.0 / kPi;
  if (hours < 0.0) hours += 24.0;
  float raHours = static_cast<float>(hours);
  if (raHours >= 24.0f) raHours = 0.0f;
  place.raHours = raHours;
  place.decDegrees = static_cast<float>(decRad * kRadToDeg);
  place.valid = std::isfinite(raHours) && std::isfinite(place.decDegrees) && raHours >= 0.0f &&
                raHours < 24.0f;
  if (!place.valid) {
    place.raHours = 0.0f;
    place.decDegrees = 0.0f;
  }
}

void TopocentricPlace(EphemerisState& state, const SiteConstants& site, PolarPosition place,
                      double jdUt) {
  state.apparentGeocentric = place;
  const double theta =
      SiderealTime(jdUt, site.eastLongitudeDeg, state.time.tdt, state.nutation, state.obliquity) *
      kDegToRad / 240.0;
  double ra = place.longitudeRad;
  double dec = place.latitudeRad;
  DiurnalParallax(site, theta, ra, dec, place.radiusAu);
  DiurnalAberration(site, theta, ra, dec);

  // Horizon coordinates with the hour angle of the aberrated right ascension.
  const SineCosine phi = LatitudeTrig(site);
  const double sphi = phi.sin, cphi = phi.cos;
  const double h = theta - ra;
  const double sd = std::sin(dec), cd = std::cos(dec);
  const double ch = std::cos(h), sh = std::sin(h);
  const double azimuth = QuadrantAngle(cphi * sd - sphi * cd * ch, -cd * sh);
  const double altitudeDeg = SafeAsin(sphi * sd + cphi * cd * ch) * kRadToDeg;

  const double apparentAlt = (altitudeDeg + Refraction(altitudeDeg)) * kDegToRad;
  const double sa = std::sin(apparentAlt), ca = std::cos(apparentAlt);
  const double cosAz = std::cos(azimuth), sinAz = std::sin(azimuth);
  const double sinDec = sa * sphi + ca * cosAz * cphi;
  const double hourAngle = QuadrantAngle(sa * cphi - ca * cosAz * sphi, -ca * sinAz);
  const double raOut = ReduceRadians(theta - hourAngle);
  const double decOut = SafeAsin(sinDec);
  state.topocentric = {raOut, decOut, place.radiusAu};
  StoreChartPlace(state.place, theta - hourAngle, decOut);
}

}  // namespace vyr::ephem
