// The chart's clock: the real clock until set, stepped, run at a rate or held; the instant
// turned into the ephemeris' calendar record.
#include "ephem/chartclock.h"

#include <gtest/gtest.h>

#include <ctime>
#include <limits>

namespace vyr::ephem {
namespace {

constexpr double kReal = 1.8e9;  // some real time, UT seconds since 1970

TEST(ChartClock, FollowsTheRealClockUntilToldOtherwise) {
  ChartClock clock;
  EXPECT_EQ(clock.stateAt(kReal), (ChartClockState{kReal, 1.0, true}));
  // Set: from there it runs on at real time, no longer the real clock itself.
  clock.setInstant(1.0e9, kReal);
  EXPECT_EQ(clock.stateAt(kReal + 10), (ChartClockState{1.0e9 + 10, 1.0, false}));
  // Steps keep the rate; rates start from the instant shown.
  clock.step(kSiderealDaySeconds, kReal + 10);
  EXPECT_DOUBLE_EQ(clock.instantAt(kReal + 10), 1.0e9 + 10 + kSiderealDaySeconds);
  clock.setRate(3600.0, kReal + 20);
  EXPECT_DOUBLE_EQ(clock.instantAt(kReal + 21), 1.0e9 + 20 + kSiderealDaySeconds + 3600.0);
  clock.setRate(-60.0, kReal + 21);
  EXPECT_DOUBLE_EQ(clock.instantAt(kReal + 22), 1.0e9 + 20 + kSiderealDaySeconds + 3600.0 - 60.0);
  // Held: it stands, and a step moves it while it stays held.
  clock.setRate(0.0, kReal + 22);
  const double held = clock.instantAt(kReal + 22);
  EXPECT_DOUBLE_EQ(clock.instantAt(kReal + 1000), held);
  clock.step(-kHourSeconds, kReal + 1000);
  EXPECT_EQ(clock.stateAt(kReal + 5000), (ChartClockState{held - kHourSeconds, 0.0, false}));
  // Now: the real clock again.
  clock.followRealClock();
  EXPECT_EQ(clock.stateAt(kReal + 5000), (ChartClockState{kReal + 5000, 1.0, true}));
}

TEST(ChartClock, StaysWithinTheChartsYears) {
  ChartClock clock;
  clock.setInstant(0.0, kReal);
  clock.setRate(-1.0e12, kReal);
  EXPECT_EQ(clock.instantAt(kReal + 1), earliestChartSeconds());
  clock.step(1.0e15, kReal + 1);
  EXPECT_EQ(clock.instantAt(kReal + 1), latestChartSeconds());
  clock.setInstant(std::numeric_limits<double>::quiet_NaN(), kReal);  // ignored
  EXPECT_EQ(clock.instantAt(kReal + 1), latestChartSeconds());
  EXPECT_EQ(chartTimeFromSeconds(earliestChartSeconds()), (ChartTime{1600, 1, 1, 0}));
  EXPECT_EQ(chartTimeFromSeconds(latestChartSeconds()), (ChartTime{2399, 12, 31, 86399}));
}

TEST(ChartClock, InstantsBecomeTheCalendarRecordTheToolsUse) {
  const struct {
    int year, month, day, seconds;
  } cases[] = {{2026, 12, 21, 3 * 3600}, {2000, 2, 29, 86399}, {1969, 12, 31, 1}, {1900, 3, 1, 0},
               {2100, 2, 28, 43200},    {1970, 1, 1, 0}};
  for (const auto& c : cases) {
    std::tm tm{};
    tm.tm_year = c.year - 1900;
    tm.tm_mon = c.month - 1;
    tm.tm_mday = c.day;
    tm.tm_sec = c.seconds;
    const double instant = static_cast<double>(timegm(&tm));
    const ChartTime expected{c.year, c.month, c.day, c.seconds};
    EXPECT_EQ(chartTimeFromSeconds(instant), expected) << c.year;
    EXPECT_EQ(chartTimeFromSeconds(instant + 0.75), expected) << c.year;  // fractions dropped
    EXPECT_NEAR(julianDateUtFromSeconds(instant), chartTimeJulianDateUt(expected), 1e-8) << c.year;
  }
}

}  // namespace
}  // namespace vyr::ephem
