#include "chart/siderealclock.h"

#include <optional>

#include "ephem/chartclock.h"
#include "ephem/nutation1980.h"
#include "ephem/obliquity.h"
#include "ephem/sidereal.h"
#include "ephem/timescales.h"
#include "platform/critsec.h"

namespace vyr::chart {
namespace {

constexpr double kArcSecondsPerDegree = 3600.0;

std::optional<ChartMoment> gMoment;  // guarded by the process critical section

}  // namespace

float siderealSecondsAt(double unixSeconds, std::int64_t westLongitudeArcSeconds) {
  ephem::EphemerisTime time;
  ephem::setEphemerisTime(time, ephem::julianDateUtFromSeconds(unixSeconds));
  const double eastLongitudeDeg = -static_cast<double>(westLongitudeArcSeconds) / kArcSecondsPerDegree;
  // Once a second: fresh states, so the clock shares no cache with the plot thread.
  ephem::NutationAngles nutation;
  ephem::ObliquityState obliquity;
  const double seconds = ephem::siderealTime(time.ut, eastLongitudeDeg, time.tdt, nutation, obliquity);
  // A value a rounding step below 86400 must not become 86400.0f.
  const float s = static_cast<float>(seconds);
  return s < 86400.0f ? s : 0.0f;
}

void publishChartMoment(const ChartMoment& moment) {
  CriticalSection guard;
  gMoment = moment;
}

ChartMoment chartMoment(std::int64_t westLongitudeArcSeconds) {
  {
    CriticalSection guard;
    if (gMoment) return *gMoment;
  }
  const double instant = ephem::chartInstant();
  return {instant, siderealSecondsAt(instant, westLongitudeArcSeconds)};
}

}  // namespace vyr::chart
