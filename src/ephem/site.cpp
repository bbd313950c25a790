/*
 * Turns a geodetic latitude and a west longitude into the observer's constants: geocentric
 * latitude and distance on the ellipsoid, with sines and cosines stored beside the latitude each
 * pair was computed from. The two trig readers compare that stored latitude with the current one
 * and recompute on a mismatch, so changing a latitude by hand does not yield a stale pair.
 */
#include "ephem/site.h"

#include <cmath>

#include "ephem/angles.h"

namespace vyr::ephem {

SiteConstants makeSiteConstants(double latitudeDeg, double westLongitudeDeg) {
  constexpr double kFlattening = 1.0 / 298.257222;
  constexpr double kEquatorialRadiusM = 6378137.0;
  constexpr double kHeightM = 0.0;
  const double b = 1.0 - kFlattening;
  const double phi = latitudeDeg * 0.017453292519943295;
  const double c = std::cos(phi), s = std::sin(phi);
  const double k = 1.0 / std::sqrt(c * c + b * b * s * s);
  const double u = kEquatorialRadiusM * k + kHeightM;
  const double v = kEquatorialRadiusM * k * b * b + kHeightM;
  const double rho = std::sqrt(u * u * c * c + v * v * s * s);

  SiteConstants site;
  site.eastLongitudeDeg = -westLongitudeDeg;
  site.latitudeDeg = latitudeDeg;
  double ratio = u * c / rho;
  if (ratio > 1.0) ratio = 1.0;  // rounding at the equator
  site.geocentricLatitudeDeg = std::acos(ratio) * 57.29577951308232;
  // The cosine is the same in both hemispheres and acos gives no negative angle, so southern
  // latitudes get their sign back here.
  if (latitudeDeg < 0.0) site.geocentricLatitudeDeg = -site.geocentricLatitudeDeg;
  site.geocentricDistance = rho / kEquatorialRadiusM;
  const double lat = site.latitudeDeg * kDegToRad;
  site.sinLatitude = std::sin(lat);
  site.cosLatitude = std::cos(lat);
  site.trigLatitudeDeg = site.latitudeDeg;
  const double geo = site.geocentricLatitudeDeg * kDegToRad;
  site.sinGeocentricLatitude = std::sin(geo);
  site.cosGeocentricLatitude = std::cos(geo);
  site.trigGeocentricLatitudeDeg = site.geocentricLatitudeDeg;
  return site;
}

SineCosine latitudeTrig(const SiteConstants& site) {
  // The NaN a fresh record starts with equals nothing, so an unfilled pair is not returned.
  if (site.trigLatitudeDeg == site.latitudeDeg) return {site.sinLatitude, site.cosLatitude};
  const double phi = site.latitudeDeg * kDegToRad;
  return {std::sin(phi), std::cos(phi)};
}

SineCosine geocentricLatitudeTrig(const SiteConstants& site) {
  if (site.trigGeocentricLatitudeDeg == site.geocentricLatitudeDeg)
    return {site.sinGeocentricLatitude, site.cosGeocentricLatitude};
  const double phi = site.geocentricLatitudeDeg * kDegToRad;
  return {std::sin(phi), std::cos(phi)};
}

}  // namespace vyr::ephem
