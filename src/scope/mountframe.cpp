/*
 * Turns a place between J2000.0 and the frame of date, and writes the status text. A place becomes
 * a unit vector, the ephemeris turns that vector in place, and the result is read back as angles.
 * The two directions undo each other only for the same jdUt; the caller owns the state and passes
 * it to both.
 */
#include "scope/mountframe.h"

#include <cmath>
#include <cstdio>

#include "ephem/apparent.h"
#include "ephem/timescales.h"

namespace vyr::scope {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kRadPerHour = kPi / 12.0;
constexpr double kRadPerDegree = kPi / 180.0;

ephem::Vec3 unitVector(SkyPlace place) {
  const double ra = place.raHours * kRadPerHour;
  const double dec = place.decDegrees * kRadPerDegree;
  return {std::cos(dec) * std::cos(ra), std::cos(dec) * std::sin(ra), std::sin(dec)};
}

SkyPlace placeOf(const ephem::Vec3& v) {
  double ra = std::atan2(v.y, v.x) / kRadPerHour;
  // atan2 gives -12 to +12 hours, so -3 becomes 21. A tiny negative value plus 24 can round to
  // exactly 24.0, which the next line brings to 0.
  if (ra < 0.0) ra += 24.0;
  if (ra >= 24.0) ra -= 24.0;
  // atan2 with hypot stays accurate near the poles and does not need v to have unit length.
  const double dec = std::atan2(v.z, std::hypot(v.x, v.y)) / kRadPerDegree;
  return {ra, dec};
}

double tdtOf(double jdUt) {
  ephem::EphemerisTime time;
  ephem::setEphemerisTime(time, jdUt);
  return time.tdt;
}

}  // namespace

SkyPlace placeOfDate(SkyPlace j2000, double jdUt, ephem::EphemerisState& state) {
  ephem::Vec3 v = unitVector(j2000);
  ephem::toTrueEquatorOfDate(state, tdtOf(jdUt), v);
  return placeOf(v);
}

SkyPlace placeOfJ2000(SkyPlace ofDate, double jdUt, ephem::EphemerisState& state) {
  ephem::Vec3 v = unitVector(ofDate);
  ephem::fromTrueEquatorOfDate(state, tdtOf(jdUt), v);
  return placeOf(v);
}

std::string positionText(SkyPlace j2000, const std::string& linkName) {
  // Rounded before the wrap, so 23.99999 h shows as 00:00:00 and not 24:00:00.
  long seconds = std::lround(j2000.raHours * 3600.0) % 86400;
  if (seconds < 0) seconds += 86400;
  // The sign is printed separately: -5.391 gives 19408 arc seconds, shown as -05:23:28.
  const long arcSeconds = std::lround(std::fabs(j2000.decDegrees) * 3600.0);
  char text[160];
  // A long link name is cut at the buffer's end, not written past it.
  std::snprintf(text, sizeof text, "RA %02ld:%02ld:%02ld Dec %c%02ld:%02ld:%02ld  J2000.0  %s", seconds / 3600,
                seconds / 60 % 60, seconds % 60, j2000.decDegrees < 0.0 ? '-' : '+', arcSeconds / 3600,
                arcSeconds / 60 % 60, arcSeconds % 60, linkName.c_str());
  return text;
}

}  // namespace vyr::scope
