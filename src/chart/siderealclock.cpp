#include "chart/siderealclock.h"

#include <atomic>

#include "ephem/nutation1980.h"
#include "ephem/obliquity.h"
#include "ephem/sidereal.h"
#include "ephem/timescales.h"

namespace vyr::chart {
namespace {

constexpr double kUnixEpochJd = 2440587.5;  // 1970 January 1, 0h UT
constexpr double kSecondsPerDay = 86400.0;
constexpr double kArcSecondsPerDegree = 3600.0;

std::atomic<float> publishedSeconds{0.0f};
std::atomic<bool> published{false};

}  // namespace

float siderealSecondsAt(std::time_t now, std::int64_t westLongitudeArcSeconds) {
  ephem::EphemerisTime time;
  ephem::setEphemerisTime(time, kUnixEpochJd + static_cast<double>(now) / kSecondsPerDay);
  const double eastLongitudeDeg = -static_cast<double>(westLongitudeArcSeconds) / kArcSecondsPerDegree;
  // Once a second: fresh states, so the clock shares no cache with the plot thread.
  ephem::NutationAngles nutation;
  ephem::ObliquityState obliquity;
  const double seconds = ephem::siderealTime(time.ut, eastLongitudeDeg, time.tdt, nutation, obliquity);
  // A value a rounding step below 86400 must not become 86400.0f.
  const float s = static_cast<float>(seconds);
  return s < 86400.0f ? s : 0.0f;
}

void publishSiderealSeconds(float seconds) {
  publishedSeconds.store(seconds);
  published.store(true);
}

bool siderealPublished() { return published.load(); }

float chartSiderealSeconds(std::int64_t westLongitudeArcSeconds) {
  if (published.load()) return publishedSeconds.load();
  return siderealSecondsAt(std::time(nullptr), westLongitudeArcSeconds);
}

}  // namespace vyr::chart
