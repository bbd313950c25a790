/*
 * Turns positions of the Earth and a body relative to the Sun into the place seen from a site.
 * reducePlanet and reduceSun allow for light time and aberration, rotate the direction to the true
 * equator of date and hand it to topocentricPlace, which adds the site's parallax, diurnal
 * aberration and refraction and stores the result. EphemerisState carries the data between the
 * steps, and its time and Earth position must be set for the same date beforehand. The rotation
 * matrix and the Earth's velocity are cached there by date, so further bodies at that date reuse
 * them.
 */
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
// 0.005 day is 7.2 minutes, the interval over which earthVelocity takes its difference.
constexpr double kEarthVelocityStepDays = 0.005;
constexpr double kPoleTolerance = 1e-8;

// asin that tolerates a ratio a rounding step outside [-1, 1].
double safeAsin(double x) { return std::asin(std::clamp(x, -1.0, 1.0)); }

}  // namespace

const FrameRotationCache& frameRotation(EphemerisState& state, double jdTdt) {
  FrameRotationCache& cache = state.frameRotation;
  // The dates are compared exactly, so the smallest change of time rebuilds the matrix. The
  // returned reference points into the state and shows new values after a call with another date.
  if (jdTdt != cache.date) {
    const Vec3 axes[3] = {{1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}};
    for (int j = 0; j < 3; ++j) {
      // Each J2000 axis is sent through precession and then nutation, and its image becomes column
      // j. Later vectors then cost one matrix product instead of the whole chain.
      Vec3 v = axes[j];
      precess(v, jdTdt, kFromJ2000, state.obliquity);
      meanObliquity(state.obliquity, jdTdt);
      applyNutation(state.nutation, state.obliquity, jdTdt, v);
      cache.toTrueOfDate[0][j] = v.x;
      cache.toTrueOfDate[1][j] = v.y;
      cache.toTrueOfDate[2][j] = v.z;
    }
    cache.date = jdTdt;
  }
  return cache;
}

void toTrueEquatorOfDate(EphemerisState& state, double jdTdt, Vec3& v) {
  const auto& m = frameRotation(state, jdTdt).toTrueOfDate;
  v = {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z, m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
       m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
}

void fromTrueEquatorOfDate(EphemerisState& state, double jdTdt, Vec3& v) {
  const auto& m = frameRotation(state, jdTdt).toTrueOfDate;
  // The indices are swapped against toTrueEquatorOfDate: the inverse of a rotation is its
  // transpose, so no second matrix is kept.
  v = {m[0][0] * v.x + m[1][0] * v.y + m[2][0] * v.z, m[0][1] * v.x + m[1][1] * v.y + m[2][1] * v.z,
       m[0][2] * v.x + m[1][2] * v.y + m[2][2] * v.z};
}

void lightTimeCorrection(double jdTdt, const PositionSource& body, Vec3& q, const Vec3& e) {
  // On entry q is the body's place at jdTdt, and on return its place when the light left it. The
  // logarithm adds the delay from the Sun's gravity to the plain distance over the speed of light.
  const double earthSun = norm(e);
  auto lightTime = [&](const Vec3& at) {
    const double p = norm(at - e);
    const double r = norm(at);
    return (p + kSunSchwarzschildLightTimeAu * std::log((earthSun + p + r) / (earthSun - p + r))) /
           kLightAuPerDay;
  };
  const Vec3 atT = q;
  const double tau1 = lightTime(q);
  PolarPosition polar;
  body(jdTdt - tau1, q, polar);
  const double tau2 = lightTime(q);
  // Example: with tau1 = 0.0200 and tau2 = 0.0199 day, q moves 0.005 of the way back towards the
  // place at t. A zero tau1 would divide by zero, so that case runs the theory again.
  if (tau1 > 0.0 && std::isfinite(tau2)) {
    // The second pass: t - tau2 lies within seconds of t - tau1, where the body runs on the
    // straight line through its places at t and t - tau1 to within 1e-11 au (1e-6"), so
    // the place is taken from that line instead of from a third run of the theory.
    q = q + ((tau1 - tau2) / tau1) * (atT - q);
  } else {
    body(jdTdt - tau2, q, polar);
  }
}

void computePlanetAngles(const Vec3& p, const Vec3& q, const Vec3& e, PlanetAngles& a) {
  // The vectors must still have their full lengths here, because the distances are taken from
  // them. e points from Sun to Earth, so cosEarth is +1 when the body is opposite the Sun in the
  // sky.
  a.earthBodyAu = norm(p);
  a.sunBodyAu = norm(q);
  a.sunEarthAu = norm(e);
  a.cosPhase = dot(p, q) / (a.earthBodyAu * a.sunBodyAu);
  a.cosEarth = dot(e, p) / (a.sunEarthAu * a.earthBodyAu);
  a.cosSun = dot(q, e) / (a.sunBodyAu * a.sunEarthAu);
}

double planetMagnitude(double absoluteMagnitude, const PlanetAngles& a) {
  // 2.1715 is about 5/ln 10 and 1.085 about 2.5/ln 10, which turn natural logarithms into
  // magnitudes. At cosPhase 1 the phase term is 0; at -1 its argument is 0.01, so the logarithm
  // stays finite and adds about 5 magnitudes.
  return absoluteMagnitude + 2.1715 * std::log(a.earthBodyAu * a.sunBodyAu) -
         1.085 * std::log((0.99 * a.cosPhase + 1.01) / 2.0);
}

void lightDeflection(Vec3& p, const Vec3& q, const Vec3& e, const PlanetAngles& a) {
  const double onePlusCosS = 1.0 + a.cosSun;
  // The sum nears zero when the body is straight behind the Sun, where the division would blow up.
  // Written as a negated comparison, the test also returns on NaN.
  if (!(std::fabs(onePlusCosS) > 1e-12)) return;
  const double k = kSunSchwarzschildDeflectionAu / (onePlusCosS * a.sunEarthAu);
  p.x += k * (a.cosPhase * e.x / a.sunEarthAu - a.cosEarth * q.x / a.sunBodyAu);
  p.y += k * (a.cosPhase * e.y / a.sunEarthAu - a.cosEarth * q.y / a.sunBodyAu);
  p.z += k * (a.cosPhase * e.z / a.sunEarthAu - a.cosEarth * q.z / a.sunBodyAu);
}

void annualAberration(Vec3& p, const Vec3& earthVelocityAuPerDay) {
  // The velocity becomes a fraction of the speed of light, about 1e-4 for the Earth, which shifts
  // a direction by up to some 20 arc seconds. The formula expects p as a unit vector.
  const Vec3 v = (1.0 / kLightAuPerDay) * earthVelocityAuPerDay;
  const double beta = std::sqrt(1.0 - dot(v, v));
  const double d = dot(p, v);
  const double f = 1.0 + d / (1.0 + beta);
  p = (1.0 / (1.0 + d)) * (beta * p + f * v);
}

const Vec3& earthVelocity(EphemerisState& state, const PositionSource& earth, double jdTdt) {
  EarthVelocityCache& cache = state.earthVelocity;
  if (jdTdt != cache.date) {
    Vec3 before;
    PolarPosition polar;
    earth(jdTdt - kEarthVelocityStepDays, before, polar);
    // state.earth.rect must already be the Earth at jdTdt. Using it as one end of the difference
    // leaves only one extra run of the theory.
    cache.velocityAuPerDay = (1.0 / kEarthVelocityStepDays) * (state.earth.rect - before);
    cache.date = jdTdt;
  }
  return cache.velocityAuPerDay;
}

void cartesianToPolar(const Vec3& v, PolarPosition& out) {
  const double r = norm(v);
  out.radiusAu = r;
  out.longitudeRad = quadrantAngle(v.x, v.y);
  // A zero vector makes this 0/0, so the latitude becomes NaN.
  out.latitudeRad = safeAsin(v.z / r);
}

void reducePlanet(EphemerisState& state, const SiteConstants& site, const PositionSource& body,
                  const PositionSource& earth, double absoluteMagnitude, Vec3& q) {
  const double t = state.time.tdt;
  const Vec3 e = state.earth.rect;

  lightTimeCorrection(t, body, q, e);
  Vec3 p = q - e;
  PlanetAngles& angles = state.planetAngles;
  computePlanetAngles(p, q, e, angles);
  const double magnitude = planetMagnitude(absoluteMagnitude, angles);

  // Deflection and aberration work on a direction, so p is cut to unit length here. The distance
  // is put back into the place below, because the parallax needs it.
  p = (1.0 / angles.earthBodyAu) * p;
  lightDeflection(p, q, e, angles);
  annualAberration(p, earthVelocity(state, earth, t));
  toTrueEquatorOfDate(state, t, p);

  PolarPosition place;
  cartesianToPolar(p, place);
  place.radiusAu = angles.earthBodyAu;
  topocentricPlace(state, site, place, state.time.ut);
  // This must follow topocentricPlace, which sets valid from the coordinates alone; done earlier,
  // the magnitude's verdict would be overwritten.
  state.place.magnitude = static_cast<float>(magnitude);
  if (!std::isfinite(state.place.magnitude)) state.place.valid = false;
}

void reduceSun(EphemerisState& state, const SiteConstants& site, const PositionSource& earth) {
  const double t = state.time.tdt;
  // The Earth at t - tau, twice: over the 8 minutes of the light time the Earth runs on a
  // straight line at its velocity (the one the planets' aberration takes) to within 1e-11 au,
  // so the line stands for the two extra runs of the theory.
  const Vec3& velocity = earthVelocity(state, earth, t);
  Vec3 rect = state.earth.rect;
  double r = state.earth.polar.radiusAu;
  for (int pass = 0; pass < 2; ++pass) {
    // For 1 au, tau is about 0.0058 day. The first pass uses the distance at t, the second the
    // distance found by the first.
    const double tau = r / kLightAuPerDay;
    rect = state.earth.rect - tau * velocity;
    r = norm(rect);
  }
  // Seen from the Earth, the Sun lies opposite to the Earth's own position vector. Taking the
  // Earth at t - tau already brings in the annual aberration, so annualAberration is not called
  // here.
  Vec3 p = -1.0 * rect;
  toTrueEquatorOfDate(state, t, p);
  PolarPosition place;
  cartesianToPolar(p, place);
  topocentricPlace(state, site, place, state.time.ut);
}

void diurnalParallax(const SiteConstants& site, double lastRad, double& raRad, double& decRad,
                     double distanceAu) {
  if (distanceAu > kParallaxCutoffAu) return;
  // The body's distance is put in Earth radii, and the site's own vector, which points to right
  // ascension lastRad, is subtracted. At 60 radii, roughly the Moon's distance, the shift can
  // reach about 1 degree.
  const double d = kEarthRadiiPerAu * distanceAu;
  const double rho = site.geocentricDistance;
  const SineCosine phi = geocentricLatitudeTrig(site);
  const double cd = std::cos(decRad);
  Vec3 v{d * cd * std::cos(raRad), d * cd * std::sin(raRad), d * std::sin(decRad)};
  v.x -= rho * phi.cos * std::cos(lastRad);
  v.y -= rho * phi.cos * std::sin(lastRad);
  v.z -= rho * phi.sin;
  raRad = quadrantAngle(v.x, v.y);
  decRad = safeAsin(v.z / norm(v));
}

void diurnalAberration(const SiteConstants& site, double lastRad, double& raRad, double& decRad) {
  const double h = lastRad - raRad;
  const double k = kDiurnalAberration * site.geocentricDistance * geocentricLatitudeTrig(site).cos;
  const double cd = std::cos(decRad);
  // The step in right ascension grows as 1/cos(dec), so it is left out right at the pole. The hour
  // angle was taken beforehand, so both shifts start from the same position.
  if (std::fabs(cd) > kPoleTolerance) raRad += k * std::cos(h) / cd;
  decRad += k * std::sin(h) * std::sin(decRad);
}

double refraction(double altitudeDeg) {
  const double h = altitudeDeg;
  const double pressure = kRefractionPressureMbar;
  const double temperature = kRefractionTemperatureC;
  if (h < -2.0 || h >= 90.0) return 0.0;
  // Example: at 45 degrees this gives 0.00452 * 1010 / 285, about 0.016 degrees or 58 arc seconds.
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
    // The secant step seeks the zero of h + R(x) - x, and dd is the change of that function
    // between two passes. In the first pass dx is 0, so x simply becomes h + r; the same branch
    // avoids dividing by zero once x has settled.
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

void storeChartPlace(ChartPlace& place, double raRad, double decRad) {
  double hours = raRad * 12.0 / kPi;
  if (hours < 0.0) hours += 24.0;
  float raHours = static_cast<float>(hours);
  // A value just below 24 hours can round up to 24 as a float, so it is wrapped to 0 to stay in
  // range.
  if (raHours >= 24.0f) raHours = 0.0f;
  place.raHours = raHours;
  place.decDegrees = static_cast<float>(decRad * kRadToDeg);
  place.valid = std::isfinite(raHours) && std::isfinite(place.decDegrees) && raHours >= 0.0f &&
                raHours < 24.0f;
  // Zeros replace a NaN so that it does not spread, but they are also a real position: readers
  // must check valid.
  if (!place.valid) {
    place.raHours = 0.0f;
    place.decDegrees = 0.0f;
  }
}

void catalogueFramePlace(EphemerisState& state, ChartPlace& place) {
  const double t = state.time.tdt;
  // topocentricPlace must have run for this body first. The place without refraction is used,
  // turned back to J2000 with the distance carried over unchanged.
  const PolarPosition& of = state.topocentricUnrefracted;
  const double cd = std::cos(of.latitudeRad);
  Vec3 v{cd * std::cos(of.longitudeRad), cd * std::sin(of.longitudeRad), std::sin(of.latitudeRad)};
  fromTrueEquatorOfDate(state, t, v);
  PolarPosition j2000;
  cartesianToPolar(v, j2000);
  j2000.radiusAu = of.radiusAu;
  state.topocentricJ2000 = j2000;
  storeChartPlace(place, j2000.longitudeRad, j2000.latitudeRad);
}

void topocentricPlace(EphemerisState& state, const SiteConstants& site, PolarPosition place,
                      double jdUt) {
  state.apparentGeocentric = place;
  const double theta =
      siderealTime(jdUt, site.eastLongitudeDeg, state.time.tdt, state.nutation, state.obliquity) *
      kDegToRad / 240.0;
  double ra = place.longitudeRad;
  double dec = place.latitudeRad;
  diurnalParallax(site, theta, ra, dec, place.radiusAu);
  diurnalAberration(site, theta, ra, dec);
  state.topocentricUnrefracted = {reduceRadians(ra), dec, place.radiusAu};

  // Horizon coordinates with the hour angle of the aberrated right ascension.
  const SineCosine phi = latitudeTrig(site);
  const double sphi = phi.sin, cphi = phi.cos;
  const double h = theta - ra;
  const double sd = std::sin(dec), cd = std::cos(dec);
  const double ch = std::cos(h), sh = std::sin(h);
  // The arguments are the north and east components, so azimuth runs from north through east. A
  // negative hour angle, before the meridian, gives a positive east part.
  const double azimuth = quadrantAngle(cphi * sd - sphi * cd * ch, -cd * sh);
  const double altitudeDeg = safeAsin(sphi * sd + cphi * cd * ch) * kRadToDeg;

  // Refraction changes only the altitude. The azimuth is kept, and the lines below turn the raised
  // position back into hour angle and declination.
  const double apparentAlt = (altitudeDeg + refraction(altitudeDeg)) * kDegToRad;
  const double sa = std::sin(apparentAlt), ca = std::cos(apparentAlt);
  const double cosAz = std::cos(azimuth), sinAz = std::sin(azimuth);
  const double sinDec = sa * sphi + ca * cosAz * cphi;
  const double hourAngle = quadrantAngle(sa * cphi - ca * cosAz * sphi, -ca * sinAz);
  const double raOut = reduceRadians(theta - hourAngle);
  const double decOut = safeAsin(sinDec);
  state.topocentric = {raOut, decOut, place.radiusAu};
  // The difference can be negative here; storeChartPlace adds 24 hours to it, so -1 h becomes 23
  // h.
  storeChartPlace(state.place, theta - hourAngle, decOut);
}

}  // namespace vyr::ephem
