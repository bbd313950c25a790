// The clock's tick: texts, universal date, the local sidereal time, the centre in
// Clocking mode, and what a live tick publishes and posts.
#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <fstream>
#include <thread>
#include <unistd.h>

#include "app/window/clockthread.h"
#include "app/window/clocktime.h"
#include "settings/settings.h"
#include "chart/chartsurface.h"
#include "chart/charttexts.h"
#include "chart/plotthread.h"
#include "chart/siderealclock.h"
#include "chart/viewstate.h"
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

// Local apparent sidereal times from an independent source (Swiss Ephemeris: its apparent
// sidereal time at Greenwich less the west longitude), to the millisecond.
TEST_F(Clock, SiderealTimeIsTheTrueOne) {
  const struct {
    std::time_t now;
    std::int64_t westLongitudeArcSeconds;
    double seconds;
  } cases[] = {
      // 00:30 UT on 1 January in Texas: the true value of 2026, not the 2198.57 s of a
      // formula that ignores the year (295 s, 1.2 degrees, behind); in 1992 and 1996 that
      // formula was 115 s and 122 s behind.
      {utc(2026, 1, 1, 0, 30, 0), kTexasArcSeconds, 2493.996},
      {utc(1992, 1, 1, 0, 30, 0), kTexasArcSeconds, 2313.601},
      {utc(1996, 1, 1, 0, 30, 0), kTexasArcSeconds, 2320.372},
      {utc(2026, 12, 5, 8, 58, 14), kTexasArcSeconds, 26627.412},
      // The last second of a year, on the date line east of Greenwich.
      {utc(2026, 12, 31, 23, 59, 59), -180 * 3600, 67300.955},
      // J2000.0 at Greenwich.
      {utc(2000, 1, 1, 12, 0, 0), 0, 67309.697},
  };
  for (const auto& c : cases) {
    const ClockTime t = tick(c.now, c.westLongitudeArcSeconds).time;
    // A float holds 86400 s to about 0.008 s.
    EXPECT_NEAR(t.siderealSeconds, c.seconds, 0.02) << c.now;
    EXPECT_FLOAT_EQ(t.siderealHours, t.siderealSeconds / 3600.0f) << c.now;
    EXPECT_EQ(chart::siderealSecondsAt(c.now, c.westLongitudeArcSeconds), t.siderealSeconds);
  }
}

TEST_F(Clock, SiderealTimeStaysWithinOneDay) {
  // Any instant and longitude, a damaged one included, gives a time of day.
  for (std::time_t now : {utc(2026, 12, 31, 23, 59, 59), utc(2000, 1, 1, 0, 0, 0), std::time_t{0},
                          utc(2099, 6, 30, 12, 0, 0)}) {
    for (std::int64_t lon : {std::int64_t{0}, kTexasArcSeconds, -kTexasArcSeconds,
                             std::int64_t{180 * 3600}, std::int64_t{999 * 3600 + 59 * 60 + 59}}) {
      const float s = chart::siderealSecondsAt(now, lon);
      EXPECT_GE(s, 0.0f) << now << " " << lon;
      EXPECT_LT(s, 86400.0f) << now << " " << lon;
    }
  }
  // One second of time later the sky has turned a little more than a second.
  const std::time_t now = utc(2026, 3, 20, 4, 0, 0);
  const float turned = chart::siderealSecondsAt(now + 1, 0) - chart::siderealSecondsAt(now, 0);
  EXPECT_NEAR(turned, 1.0027379f, 0.01f);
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
  // The chart follows the real clock: its moment is the tick's instant with its sidereal time.
  const chart::ChartMoment moment = chart::chartMoment(0);
  EXPECT_EQ(moment.instantSeconds, static_cast<double>(now));
  EXPECT_EQ(moment.siderealSeconds, t.siderealSeconds);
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

// Resident memory in kB.
long residentKb() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

TEST_F(Clock, TheChartFollowsItsClockNotTheRealOne) {
  // Held at an instant: the tick's moment, sidereal time and strip are the chart's; the
  // clock texts for the log and the telescope stay the real clock's.
  const std::time_t real = utc(2026, 12, 30, 23, 30, 0);
  const double shown = static_cast<double>(utc(2027, 3, 28, 1, 0, 0));
  ClockTickInput in{real, kTexasArcSeconds, chart::kModeClocking, 0.0f, 0.0f};
  in.chart = {shown, 0.0, false};
  in.zoneName = "Europe/Berlin";
  const ClockTickResult r = computeClockTick(in);
  EXPECT_EQ(r.moment.instantSeconds, shown);
  EXPECT_EQ(r.moment.siderealSeconds, chart::siderealSecondsAt(shown, kTexasArcSeconds));
  EXPECT_FLOAT_EQ(r.centreRaHours, r.moment.siderealSeconds / 3600.0f);
  EXPECT_EQ(r.chartLocalDateTime, "Sun Mar 28 03:00:00 2027\n");
  EXPECT_EQ(r.chartUniversalDateTime, "Sun Mar 28 01:00:00 2027\n");
  EXPECT_EQ(r.chartState, "Not now, held");
  EXPECT_EQ(r.time.universalDateTime, "Wed Dec 30 23:30:00 2026\n");
  EXPECT_EQ(r.time.universalDay, 30);

  const struct {
    ephem::ChartClockState state;
    const char* word;
    std::chrono::milliseconds period;
  } states[] = {{{0, 1, true}, "", std::chrono::milliseconds(1000)},
                {{0, 1, false}, "Not now", std::chrono::milliseconds(1000)},
                {{0, 0, false}, "Not now, held", std::chrono::milliseconds(1000)},
                {{0, 3600, false}, "Not now, 3600x", std::chrono::milliseconds(200)},
                {{0, -10, false}, "Not now, -10x", std::chrono::milliseconds(200)}};
  for (const auto& c : states) {
    EXPECT_EQ(chartStateText(c.state), c.word);
    EXPECT_EQ(clockTickPeriod(c.state), c.period) << c.word;
  }
}

TEST_F(Clock, ARunAt3600xForASimulatedDayDropsFramesRatherThanQueueingThem) {
  settings::programSettings().site.longitude = settings::parseLongitudeText("+097:47:28");
  chart::initViewState(chart::viewState(), 100.0f, settings::DisplaySwitches{});
  chart::preparePlotStart();
  std::thread plot(chart::plotThread);
  while (!workerQueues().plot.published()) std::this_thread::yield();
  chart::chartSurface().resize(640, 480);

  const double real0 = 1.8e9;
  const double start = static_cast<double>(utc(2027, 1, 1, 0, 0, 0));
  ephem::ChartClock& clock = ephem::chartClock();
  clock.setInstant(start, real0);
  clock.setRate(3600.0, real0);
  // A simulated day at five ticks a second is 120 ticks; they come as fast as the machine
  // gives them, far faster than a chart is drawn.
  const long drawingsBefore = chart::plotDrawingCount();
  int countdown = kTicksPerRedraw;
  // The first tick lets the plot thread start; the drawing the resize asked for comes first.
  clockTick(countdown, real0);
  for (int waited = 0; chart::plotDrawingCount() == drawingsBefore && waited < 60000; ++waited)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_GT(chart::plotDrawingCount(), drawingsBefore);
  std::size_t mostWaiting = 0;
  long residentAfterWarmUp = 0;
  const int ticks = 24 * 5;
  for (int i = 1; i <= ticks; ++i) {
    const ephem::ChartClockState state = clockTick(countdown, real0 + 0.2 * i);
    ASSERT_TRUE(chartClockRunsFast(state));
    mostWaiting = std::max(mostWaiting, workerQueues().plot.waiting());
    if (i == 10) residentAfterWarmUp = residentKb();
    if (i % 8 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_NEAR(chart::chartMoment(0).instantSeconds - start, 86400.0, 1e-3);
  // Never more than the one drawing that has not started yet.
  EXPECT_LE(mostWaiting, 1u);
  const long residentGrowthKb = residentKb() - residentAfterWarmUp;
  workerQueues().plot.post(UM_QUIT);
  plot.join();
  const long drawn = chart::plotDrawingCount() - drawingsBefore;
  EXPECT_GE(drawn, 1);
  EXPECT_LE(drawn, ticks + 2);
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
  // Dropped frames leave nothing behind (a sanitizer keeps freed memory on purpose).
  EXPECT_LT(residentGrowthKb, 8 * 1024);
#else
  (void)residentGrowthKb;
#endif
  clock.followRealClock();
  chart::chartSurface().resize(0, 0);
  chart::viewState().mode = chart::kModeNone;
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
