#include "ephem/moon.h"

#include <cmath>

#include "ephem/angles.h"
#include "ephem/apparent.h"
#include "ephem/moonarguments.h"
#include "ephem/moontheory.h"
#include "ephem/nutation1980.h"
#include "ephem/obliquity.h"
#include "ephem/precession.h"

namespace vyr::ephem {

MoonPlace moonPosition(EphemerisState& state, double jdTdt) {
  const MoonSeriesResult series = moonSeries(jdTdt);
  MoonPlace m;

  // Horizontal parallax and distance. A distance inside the Earth (only from a date far
  // outside the theory's range) gives NaN through asin, which the chart rejects.
  m.distanceKm = series.distanceKm;
  m.sinParallax = kMoonEarthRadiusKm / series.distanceKm;
  m.parallaxRad = std::asin(m.sinParallax);
  m.distanceAu = series.distanceKm / kMoonAuKm;

  // Longitude into one turn, less the light time (the Moon moves about 0.7" while its
  // light travels); latitude as it comes.
  double lonArcsec = series.longitudeArcsec;
  lonArcsec -= kArcsecPerTurn * std::floor(lonArcsec / kArcsecPerTurn);
  m.longitudeRad = lonArcsec * kArcsecToRad - kMoonLightTimeDeg * kDegToRad * m.sinParallax;
  m.latitudeRad = series.latitudeArcsec * kArcsecToRad;

  // Ecliptic of date to the mean equator of date, then to the true equator.
  meanObliquity(state.obliquity, jdTdt);
  const double cb = std::cos(m.latitudeRad), sb = std::sin(m.latitudeRad);
  const double cl = std::cos(m.longitudeRad), sl = std::sin(m.longitudeRad);
  const double ce = state.obliquity.cosEps, se = state.obliquity.sinEps;
  Vec3 v{cb * cl, ce * cb * sl - se * sb, se * cb * sl + ce * sb};
  applyNutation(state.nutation, state.obliquity, jdTdt, v);
  m.raRad = quadrantAngle(v.x, v.y);
  m.decRad = std::asin(v.z);
  return m;
}

float moonPhaseFromLongitudes(double moonLongitudeRad, double earthLongitudeRad,
                              double earthDistanceAu) {
  const double sunAberrationRad = kMoonAberrationArcsec / (kMoonArcsecPerRadian * earthDistanceAu);
  const double e = reduceRadians(moonLongitudeRad - (earthLongitudeRad - sunAberrationRad));
  float value = static_cast<float>(e * kRadToDeg / 45.0);
  if (!std::isfinite(value)) return 0.0f;
  // Just short of a whole turn rounds up to 8.0f; that is full Moon again.
  if (value >= 8.0f || value < 0.0f) value = 0.0f;
  return value;
}

void reduceMoon(EphemerisState& state, const SiteConstants& site) {
  const double tdt = state.time.tdt;
  meanObliquity(state.obliquity, tdt);
  const MoonPlace m = moonPosition(state, tdt);

  // The Earth's heliocentric ecliptic longitude and distance of date.
  Vec3 earth = state.earth.rect;
  precess(earth, tdt, kFromJ2000, state.obliquity);
  meanObliquity(state.obliquity, tdt);
  equatorToEcliptic(state.obliquity, earth);
  const double earthLongitude = quadrantAngle(earth.x, earth.y);
  const double earthDistance = norm(earth);
  state.moonPhaseValue = moonPhaseFromLongitudes(m.longitudeRad, earthLongitude, earthDistance);

  PolarPosition apparent;
  apparent.longitudeRad = m.raRad;
  apparent.latitudeRad = m.decRad;
  apparent.radiusAu = kMoonEarthRadiusAu / m.sinParallax;
  topocentricPlace(state, site, apparent, state.time.ut);
}

}  // namespace vyr::ephem
