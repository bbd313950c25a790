/*
 * Turns a named solar-system body or a given J2000.0 place into altitude and azimuth at a site for
 * one instant. objectHorizontal sets the time in the caller's state and derives the sidereal time,
 * then takes one of two paths to a place of date. Bodies get diurnal parallax and diurnal
 * aberration; other names, and the Earth, use the coordinates passed in, with precession, nutation
 * and annual aberration. Both paths end in horizontalOfDate, which adds refraction if asked.
 */
#include "ephem/horizontal.h"

#include <algorithm>
#include <cmath>

#include "ephem/angles.h"
#include "ephem/apparent.h"
#include "ephem/chartclock.h"
#include "ephem/nutation1980.h"
#include "ephem/obliquity.h"
#include "ephem/sidereal.h"
#include "ephem/timescales.h"

namespace vyr::ephem {
namespace {

constexpr double kJ2000 = 2451545.0;
constexpr double kAberrationRad = 20.49552 / 3600.0 * kDegToRad;

// The annual aberration of a direction of date (radians), from the Sun's true longitude on
// the classical formula (to about 0.1 arcsecond), ecliptic terms of the Earth's orbit included.
void addAnnualAberration(double jdTdt, double epsilonRad, double& ra, double& dec) {
  const double t = (jdTdt - kJ2000) / 36525.0;
  const double l0 = (280.46646 + t * (36000.76983 + t * 0.0003032)) * kDegToRad;
  const double m = (357.52911 + t * (35999.05029 - t * 0.0001537)) * kDegToRad;
  const double c = ((1.914602 - t * (0.004817 + t * 0.000014)) * std::sin(m) +
                    (0.019993 - t * 0.000101) * std::sin(2 * m) + 0.000289 * std::sin(3 * m)) *
                   kDegToRad;
  const double sun = l0 + c;
  const double e = 0.016708634 - t * (0.000042037 + t * 0.0000001267);
  const double pi = (102.93735 + t * (1.71946 + t * 0.00046)) * kDegToRad;
  const double ca = std::cos(ra), sa = std::sin(ra), cd = std::cos(dec), sd = std::sin(dec);
  const double ce = std::cos(epsilonRad), te = std::tan(epsilonRad);
  const double cs = std::cos(sun), ss = std::sin(sun), cp = std::cos(pi), sp = std::sin(pi);
  // Declination stays unshifted here too, since the return comes before both updates.
  if (std::fabs(cd) < 1e-12) return;  // at the pole right ascension is undefined
  // Before the division by cd, the first term reaches about 20.5 arcseconds and the second, scaled
  // by e, about 0.34. At declination 60 degrees cd is 0.5, which doubles the shift.
  const double dRa = -kAberrationRad * (ca * cs * ce + sa * ss) / cd + e * kAberrationRad * (ca * cp * ce + sa * sp) / cd;
  const double dDec = -kAberrationRad * (cs * ce * (te * cd - sa * sd) + ca * sd * ss) +
                      e * kAberrationRad * (cp * ce * (te * cd - sa * sd) + ca * sd * sp);
  ra += dRa;
  dec += dDec;
}

}  // namespace

HorizontalPlace horizontalOfDate(double raRad, double decRad, double lastRad, double latitudeDeg,
                                 Refraction refraction) {
  HorizontalPlace h;
  h.refraction = refraction;
  const double phi = latitudeDeg * kDegToRad;
  const double ha = lastRad - raRad;
  const double sd = std::sin(decRad), cd = std::cos(decRad), sp = std::sin(phi), cp = std::cos(phi);
  // Rounding can push the sum just past 1 near the zenith, where asin would give NaN.
  const double sinAlt = std::clamp(sp * sd + cp * cd * std::cos(ha), -1.0, 1.0);
  double altitude = std::asin(sinAlt) * kRadToDeg;
  // Azimuth from north through east: the point (north component, east component).
  const double north = cp * sd - sp * cd * std::cos(ha);
  // A positive hour angle lies west, hence the minus: at ha = 90 degrees and declination 0, north
  // is 0 and east is -1, an azimuth of 270 degrees.
  const double east = -cd * std::sin(ha);
  const double azimuth = quadrantAngle(north, east) * kRadToDeg;
  if (refraction == Refraction::kIncluded) altitude += ephem::refraction(altitude);
  h.altitudeDeg = altitude;
  h.azimuthDeg = azimuth >= 360.0 ? azimuth - 360.0 : azimuth;
  h.valid = std::isfinite(h.altitudeDeg) && std::isfinite(h.azimuthDeg);
  return h;
}

HorizontalPlace objectHorizontal(EphemerisContext& context, std::string_view name, double raHours,
                                 double decDegrees, double unixSeconds, const SiteConstants& site,
                                 Refraction refraction) {
  EphemerisState& state = context.state;
  const double jdUt = julianDateUtFromSeconds(unixSeconds);
  const SolarSystemBody body = solarSystemBodyFromName(name);
  double ra = 0.0, dec = 0.0;
  setEphemerisTime(state.time, jdUt);
  const double tdt = state.time.tdt;
  // 240 seconds of sidereal time make one degree, so 21600 seconds become 90 degrees.
  const double lastRad =
      siderealTime(jdUt, site.eastLongitudeDeg, tdt, state.nutation, state.obliquity) * kDegToRad / 240.0;
  if (body != SolarSystemBody::kNone && body != SolarSystemBody::kEarth) {
    const SolarSystemUpdate u = computeSolarSystemBody(context, body, site);
    if (u.status != SolarSystemStatus::kComputed) return {};
    ra = state.apparentGeocentric.longitudeRad;
    dec = state.apparentGeocentric.latitudeRad;
    // Starts from the geocentric place because state.topocentric already contains refraction,
    // which horizontalOfDate could add a second time.
    diurnalParallax(site, lastRad, ra, dec, state.apparentGeocentric.radiusAu);
    diurnalAberration(site, lastRad, ra, dec);
  } else {
    const double a = raHours * 15.0 * kDegToRad, d = decDegrees * kDegToRad;
    Vec3 v{std::cos(d) * std::cos(a), std::cos(d) * std::sin(a), std::sin(d)};
    toTrueEquatorOfDate(state, tdt, v);
    PolarPosition p;
    cartesianToPolar(v, p);
    ra = p.longitudeRad;
    dec = p.latitudeRad;
    // Obliquity and nutation must both belong to tdt, because their sum serves as the true
    // obliquity for the aberration, which is applied in the frame of date.
    meanObliquity(state.obliquity, tdt);
    nutation1980(state.nutation, tdt);
    addAnnualAberration(tdt, state.obliquity.epsRad + state.nutation.depsRad, ra, dec);
  }
  return horizontalOfDate(ra, dec, lastRad, site.latitudeDeg, refraction);
}

}  // namespace vyr::ephem
