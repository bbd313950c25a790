// The clock's tick: texts, universal date, the low-precision sidereal time, the centre in
// Clocking mode, and what a live tick publishes and posts.
#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <thread>

#include "app/clockthread.h"
#include "app/clocktime.h"
#include "settings/settings.h"
#include "chart/charttexts.h"
#include "chart/siderealclock.h"
#include "chart/viewstate.h"
#include "ephem/charttime.h"
#include "platform/messages.h"
#include "platform/semaphores.h"
#include "platform/workers.h"

namespace vyr::app {
namespace {

// +097:47:28 in seconds of arc, west positive.
constexpr std::int64_t kTexasArcSeconds = 97 * 3600 + 47 * 60 + 28;

std::time_t utc(int year, int month, int day, int hour, int minute, int second) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  return timegm(&t);
}

ClockTickResult tick(std::time_t now, std::int64_t lon = kTexasArcSeconds, std::int32_t mode = chart::kModeManual,
                     float centre = 0.0f, float previous = 0.0f) {
  return computeClockTick({now, lon, mode, centre, previous});
}

class Clock : public ::testing::Test {
 protected:
  void SetUp() override { settings::applyTimeZone("CST+06CDT"); }
};

TEST_F(Clock, NewYearHalfPastMidnightInTexas) {
  const ClockTime t = tick(utc(2026, 1, 1, 0, 30, 0)).time;
  EXPECT_EQ(t.universalDayOfYear, 0);
  EXPECT_EQ(t.universalSecondsOfDay, 1800);
  // 24099.2 - 236.555 + 4.928 + (1800 - 23469 + 86400) = 88598.57, reduced once.
  EXPECT_NEAR(t.siderealSeconds, 2198.57f, 0.01f);
  EXPECT_NEAR(t.siderealHours, 0.6107f, 1e-4f);
}

TEST_F(Clock, SiderealSumIsReducedIntoOneDay) {
  // Worked out by hand: 24099.2 + (day - 1) x 236.555 + ut / 86400 x 236.555 + local mean
  // seconds, less whole days. The partial sums are floats, a few hundredths from exact here.
  const struct {
    int dayOfYear, utSeconds;
    std::int64_t lon;
    float expected;
  } cases[] = {
      // Late in the year at a late hour: 24099.2 + 85869.465 + 236.552 + 86399 = 196604.217,
      // above two days, so two days come off.
      {364, 86399, 0, 23804.217f},
      // 31 December of a leap year, east of Greenwich: local mean 86399 + 23469 = 109868;
      // 24099.2 + 86106.020 + 236.552 + 109868 = 220309.772.
      {365, 86399, -kTexasArcSeconds, 47509.772f},
      // 180 degrees west: local mean 86399 - 43200; 153404.217 less one day.
      {364, 86399, 180 * 3600, 67004.217f},
      // 1 January at 0h UT at Greenwich: 24099.2 - 236.555, nothing to reduce.
      {0, 0, 0, 23862.645f},
      // 180 degrees east at noon: local mean 43200 + 43200; 24099.2 + 47074.445 + 118.278 + 86400.
      {200, 43200, -180 * 3600, 71291.923f},
      // A damaged longitude (999 degrees) still gives a time of day: local mean 0 - 239999 + 86400,
      // sum -129736.355, two days added.
      {0, 0, 999 * 3600 + 59 * 60 + 59, 43063.645f},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(chart::siderealSecondsOf(c.dayOfYear, c.utSeconds, c.lon), c.expected, 0.03f)
        << c.dayOfYear << " " << c.utSeconds << " " << c.lon;
  }
}

TEST_F(Clock, LongitudeSecondsOfTimeTruncateTowardZero) {
  // 14 seconds of arc are 0 seconds of time either way round: the local mean time equals UT.
  EXPECT_EQ(chart::siderealSecondsOf(10, 5000, 14), chart::siderealSecondsOf(10, 5000, 0));
  EXPECT_EQ(chart::siderealSecondsOf(10, 5000, -14), chart::siderealSecondsOf(10, 5000, 0));
  // +-29 seconds of arc are +-1 second of time, as +-15 are (flooring would give -2 for -29).
  for (int sign : {1, -1}) {
    EXPECT_EQ(chart::siderealSecondsOf(10, 5000, sign * 29), chart::siderealSecondsOf(10, 5000, sign * 15));
    EXPECT_NE(chart::siderealSecondsOf(10, 5000, sign * 29), chart::siderealSecondsOf(10, 5000, sign * 30));
  }
  // The system-time form is the same formula.
  const std::time_t now = utc(2026, 12, 5, 8, 58, 14);
  EXPECT_EQ(chart::siderealSecondsAt(now, kTexasArcSeconds), tick(now).time.siderealSeconds);
}

TEST_F(Clock, YearCountRule) {
  const struct {
    int count;
    std::int32_t year;
  } cases[] = {{96, 1996}, {100, 2000}, {126, 2026}, {91, 1991}, {90, 2090}, {5, 2005}};
  for (const auto& c : cases) EXPECT_EQ(universalYearFromCount(c.count), c.year) << c.count;
  // From the very first tick.
  EXPECT_EQ(tick(utc(1996, 3, 1, 0, 0, 0)).time.universalYear, 1996);
  EXPECT_EQ(tick(utc(2000, 1, 1, 12, 0, 0)).time.universalYear, 2000);
}

TEST_F(Clock, TextsAndUniversalDate) {
  const struct {
    std::string tz;
    std::time_t now;
    const char *date, *time, *local, *universal;
    std::int32_t year, month, day, seconds;
  } cases[] = {
      {"CST+06CDT", utc(2026, 12, 5, 8, 58, 14), "261205", "02:58 CST", "Sat Dec 05 02:58:14 2026\n",
       "Sat Dec 05 08:58:14 2026\n", 2026, 12, 5, 8 * 3600 + 58 * 60 + 14},
      // Summer time; the local date is still the day before.
      {"CST+06CDT", utc(2026, 7, 15, 3, 5, 9), "260714", "22:05 CDT", "Tue Jul 14 22:05:09 2026\n",
       "Wed Jul 15 03:05:09 2026\n", 2026, 7, 15, 3 * 3600 + 5 * 60 + 9},
      // A zone name too long for the 9 characters of the log's time field is cut.
      {"ABCDEF-02", utc(2026, 1, 1, 23, 0, 0), "260102", "01:00 ABC", "Fri Jan 02 01:00:00 2026\n",
       "Thu Jan 01 23:00:00 2026\n", 2026, 1, 1, 23 * 3600},
  };
  for (const auto& c : cases) {
    settings::applyTimeZone(c.tz);
    const ClockTime t = tick(c.now).time;
    EXPECT_EQ(t.clockTime, static_cast<std::int64_t>(c.now));
    EXPECT_EQ(t.localDate, c.date);
    EXPECT_EQ(t.localTime, c.time);
    EXPECT_EQ(t.localDateTime, c.local);
    EXPECT_EQ(t.universalDateTime, c.universal);
    EXPECT_EQ(t.localDateTime.size(), 25u);
    EXPECT_EQ(t.universalYear, c.year);
    EXPECT_EQ(t.universalMonth, c.month);
    EXPECT_EQ(t.universalDay, c.day);
    EXPECT_EQ(t.universalSecondsOfDay, c.seconds);
  }
  // The time strip cuts its texts from the renderings.
  settings::applyTimeZone("CST+06CDT");
  const ClockTime t = tick(utc(2026, 12, 5, 8, 58, 14)).time;
  const chart::TimeStripTexts strip = chart::timeStripTexts(t.localDateTime, t.universalDateTime);
  EXPECT_EQ(strip.date, "Dec. 05, 2026");
  EXPECT_EQ(strip.localTime, "Sat. 02:58:14");
  EXPECT_EQ(strip.greenwichTime, "GMT: 08:58:14");
}

TEST_F(Clock, ManualAndTelescopeModesKeepTheCentre) {
  for (std::int32_t mode : {chart::kModeManual, chart::kModeTelescope, chart::kModeNone}) {
    const ClockTickResult r = tick(utc(2026, 1, 1, 0, 30, 0), kTexasArcSeconds, mode, 5.5f, 3.0f);
    EXPECT_EQ(r.centreRaHours, 5.5f) << mode;
    EXPECT_EQ(r.previousSiderealHours, r.time.siderealHours) << mode;
  }
}

TEST_F(Clock, ClockingKeepsTheOffsetWhileTheCentreTurns) {
  // Start as PlotThread leaves it: centre and previous sidereal time 0. The first tick puts
  // the centre on the meridian.
  std::time_t now = utc(2026, 3, 20, 4, 0, 0);
  ClockTickResult r = tick(now, kTexasArcSeconds, chart::kModeClocking, 0.0f, 0.0f);
  EXPECT_FLOAT_EQ(r.centreRaHours, r.time.siderealHours);
  // One arrow step east (zoom 100: 1/3 hour), then ticks, some across the sidereal day's end.
  float centre = r.centreRaHours + 100.0f / 15.0f / 20.0f;
  float previous = r.previousSiderealHours;
  const float offset = centre - previous;
  float lastSidereal = previous;
  for (int step : {1, 1, 1, 61, 3600, 20000, 1, 40000}) {
    now += step;
    r = tick(now, kTexasArcSeconds, chart::kModeClocking, centre, previous);
    float turned = r.time.siderealHours - lastSidereal;
    if (turned < 0) turned += 24.0f;
    float moved = r.centreRaHours - centre;
    if (moved < 0) moved += 24.0f;
    EXPECT_NEAR(moved, turned, 1e-4f) << step;
    float kept = r.centreRaHours - r.previousSiderealHours - offset;
    kept -= 24.0f * std::round(kept / 24.0f);  // the centre stays within 0..24
    EXPECT_NEAR(kept, 0.0f, 1e-4f) << step;
    EXPECT_GE(r.centreRaHours, 0.0f);
    EXPECT_LT(r.centreRaHours, 24.0f);
    centre = r.centreRaHours;
    previous = r.previousSiderealHours;
    lastSidereal = r.time.siderealHours;
  }
  // Sidereal: centre and previous sidereal time 0 give the sidereal time itself.
  r = tick(now, kTexasArcSeconds, chart::kModeClocking, 0.0f, 0.0f);
  EXPECT_FLOAT_EQ(r.centreRaHours, r.time.siderealHours);
}

TEST_F(Clock, LiveTickPublishesAndPosts) {
  settings::Settings& s = settings::programSettings();
  s.site.longitude = settings::parseLongitudeText("+097:47:28");
  chart::ViewState& view = chart::viewState();
  view.mode = chart::kModeClocking;
  view.centreRaHours = 1.0f;
  view.previousSiderealHours = 0.5f;
  MessageQueue plot;
  QueueSlotGuard published(workerQueues().plot, plot);
  semaphores().timer.reset();

  const std::time_t now = utc(2026, 1, 1, 0, 30, 0);
  int countdown = 0;
  clockTick(countdown, now);
  EXPECT_EQ(countdown, kTicksPerRedraw);
  EXPECT_EQ(plot.getFor(std::chrono::milliseconds(0)), std::optional<int>(UM_REDRAW));
  EXPECT_TRUE(semaphores().timer.wait(std::chrono::milliseconds(0)));

  const ClockTime t = latestClockTime();
  EXPECT_TRUE(clockTimePublished());
  EXPECT_EQ(t, tick(now).time);
  EXPECT_NEAR(chart::chartSiderealSeconds(0), 2198.57f, 0.01f);
  const ephem::ChartTime chartTime = ephem::readChartTime();
  EXPECT_EQ(chartTime.year, 2026);
  EXPECT_EQ(chartTime.month, 1);
  EXPECT_EQ(chartTime.day, 1);
  EXPECT_EQ(chartTime.utSeconds, 1800);
  EXPECT_NEAR(view.centreRaHours.load(), t.siderealHours + 0.5f, 1e-5f);
  EXPECT_EQ(view.previousSiderealHours.load(), t.siderealHours);
  EXPECT_EQ(chart::currentTimeStrip().greenwichTime, "GMT: 00:30:00");

  // The next 60 ticks request nothing; the 61st does.
  for (int i = 0; i < kTicksPerRedraw; ++i) clockTick(countdown, now + 1 + i);
  EXPECT_EQ(countdown, 0);
  EXPECT_FALSE(plot.getFor(std::chrono::milliseconds(0)).has_value());
  clockTick(countdown, now + 61);
  EXPECT_EQ(plot.getFor(std::chrono::milliseconds(0)), std::optional<int>(UM_REDRAW));

  // In Manual mode the tick leaves the centre alone but keeps the sidereal time.
  view.mode = chart::kModeManual;
  view.centreRaHours = 7.25f;
  clockTick(countdown, now + 3600);
  EXPECT_EQ(view.centreRaHours.load(), 7.25f);
  EXPECT_EQ(view.previousSiderealHours.load(), latestClockTime().siderealHours);
  view.mode = chart::kModeNone;
}

TEST_F(Clock, ThreadTicksAtOnceAndEndsOnQuit) {
  std::thread clock(clockThread);
  // Other messages do not end it; UM_QUIT does, without waiting out the second.
  while (!workerQueues().clock.post(UM_REDRAW)) std::this_thread::yield();
  while (!workerQueues().clock.post(UM_QUIT)) std::this_thread::yield();
  clock.join();
  EXPECT_TRUE(clockTimePublished());
}

}  // namespace
}  // namespace vyr::app
