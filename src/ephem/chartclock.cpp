/*
 * Computes the chart's instant from an anchor (a real time and the instant shown then) and a rate,
 * and converts instants to Julian dates and calendar records. While live, the clock returns the
 * real time passed in and ignores the anchor. Setting, stepping or changing the rate ends live
 * mode and writes a new anchor, from which later reads extrapolate. The mutex covers each read or
 * change as a whole, so no reader sees a half-written anchor.
 */
#include "ephem/chartclock.h"

#include <algorithm>
#include <chrono>
#include <cmath>


namespace vyr::ephem {
namespace {

constexpr double kUnixEpochJd = 2440587.5;  // 1970 January 1, 0h UT

// Days from 1970 January 1 to a date of the Gregorian calendar (proleptic before 1582).
long long daysFromCivil(long long y, unsigned m, unsigned d) {
  // Years are counted from March so that the leap day falls last. For 1970 January 1, y becomes
  // 1969, era 4, yoe 369, doy 306 and doe 135080, and 4 * 146097 + 135080 - 719468 gives 0.
  y -= m <= 2;
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<long long>(doe) - 719468;
}

double heldInYears(double seconds) {
  if (!std::isfinite(seconds)) return seconds;
  return std::clamp(seconds, earliestChartSeconds(), latestChartSeconds());
}

}  // namespace

double earliestChartSeconds() { return static_cast<double>(daysFromCivil(kEarliestChartYear, 1, 1)) * kDaySeconds; }
double latestChartSeconds() {
  return static_cast<double>(daysFromCivil(kLatestChartYear + 1, 1, 1)) * kDaySeconds - 1.0;
}

// The caller must already hold mutex_, which is not recursive. With an anchor instant of 1000 and
// a rate of -2, five real seconds later this gives 990.
double ChartClock::instantLocked(double realNowSeconds) const {
  if (live_) return realNowSeconds;
  return heldInYears(anchorInstant_ + rate_ * (realNowSeconds - anchorReal_));
}

double ChartClock::instantAt(double realNowSeconds) const {
  std::lock_guard lock(mutex_);
  return instantLocked(realNowSeconds);
}

ChartClockState ChartClock::stateAt(double realNowSeconds) const {
  std::lock_guard lock(mutex_);
  return {instantLocked(realNowSeconds), rate_, live_};
}

void ChartClock::setInstant(double instantSeconds, double realNowSeconds) {
  if (!std::isfinite(instantSeconds)) return;
  std::lock_guard lock(mutex_);
  if (live_) rate_ = 1.0;
  live_ = false;
  anchorReal_ = realNowSeconds;
  anchorInstant_ = heldInYears(instantSeconds);
}

void ChartClock::step(double seconds, double realNowSeconds) {
  std::lock_guard lock(mutex_);
  const double shown = instantLocked(realNowSeconds);
  if (live_) rate_ = 1.0;
  live_ = false;
  anchorReal_ = realNowSeconds;
  anchorInstant_ = heldInYears(shown + seconds);
}

void ChartClock::setRate(double rate, double realNowSeconds) {
  if (!std::isfinite(rate)) return;
  std::lock_guard lock(mutex_);
  // Read under the old rate, before any field changes. At rate 60 from instant 1000, ten real
  // seconds later shows 1600; holding without moving the anchor would jump back to 1000.
  const double shown = instantLocked(realNowSeconds);
  live_ = false;
  anchorReal_ = realNowSeconds;
  anchorInstant_ = shown;
  rate_ = rate;
}

void ChartClock::followRealClock() {
  std::lock_guard lock(mutex_);
  live_ = true;
  rate_ = 1.0;
}

ChartClock& chartClock() {
  static ChartClock clock;
  return clock;
}

double realClockSeconds() {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

double chartInstant() { return chartClock().instantAt(realClockSeconds()); }

double julianDateUtFromSeconds(double unixSeconds) { return kUnixEpochJd + unixSeconds / kDaySeconds; }

ChartTime chartTimeFromSeconds(double unixSeconds) {
  // Floor and the negative remainder step below keep instants before 1970 on the right day: -0.5
  // becomes -1, then day -1 and second 86399, which is 1969 December 31.
  const double whole = std::floor(unixSeconds);
  const long long seconds = static_cast<long long>(whole);
  long long days = seconds / 86400;
  long long secondOfDay = seconds % 86400;
  if (secondOfDay < 0) {
    secondOfDay += 86400;
    --days;
  }
  // The civil date of a day count (the inverse of daysFromCivil).
  const long long z = days + 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  const long long y = static_cast<long long>(yoe) + era * 400 + (m <= 2);
  return {static_cast<std::int32_t>(y), static_cast<std::int32_t>(m), static_cast<std::int32_t>(d),
          static_cast<std::int32_t>(secondOfDay)};
}

}  // namespace vyr::ephem
