#include "chart/siderealclock.h"

#include <atomic>

namespace vyr::chart {
namespace {

std::atomic<float> publishedSeconds{0.0f};
std::atomic<bool> published{false};

}  // namespace

float siderealSecondsOf(std::int32_t utDayOfYear, std::int32_t utSecondsOfDay,
                        std::int64_t westLongitudeArcSeconds) {
  const std::int64_t longitudeSeconds = westLongitudeArcSeconds / 15;  // truncated toward zero
  std::int64_t localMean = utSecondsOfDay - longitudeSeconds;
  if (localMean < 0) localMean += 86400;

  // Each partial sum is stored as a float, so the result is the same on every machine.
  const float dayTerm = static_cast<float>(utSecondsOfDay) / 86400.0f * 236.555f;
  const float firstThree = 24099.2f + static_cast<float>(utDayOfYear - 1) * 236.555f + dayTerm;
  float seconds = firstThree + static_cast<float>(localMean);
  while (seconds >= 86400.0f) seconds -= 86400.0f;
  // A longitude far outside the Earth's range (a damaged profile) must still give a time of day.
  while (seconds < 0.0f) seconds += 86400.0f;
  return seconds;
}

float siderealSecondsAt(std::time_t now, std::int64_t westLongitudeArcSeconds) {
  std::tm ut{};
  gmtime_r(&now, &ut);
  return siderealSecondsOf(ut.tm_yday, ut.tm_hour * 3600 + ut.tm_min * 60 + ut.tm_sec,
                           westLongitudeArcSeconds);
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
