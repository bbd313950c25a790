#include "app/window/clockthread.h"

#include <chrono>
#include <cmath>
#include <cstdio>

#include "app/window/sitezone.h"
#include "settings/settings.h"
#include "chart/charttexts.h"
#include "chart/plotthread.h"
#include "chart/siderealclock.h"
#include "chart/viewstate.h"
#include "platform/critsec.h"
#include "platform/messages.h"
#include "platform/msgqueue.h"
#include "platform/semaphores.h"
#include "platform/workers.h"

namespace vyr::app {
namespace {

constexpr std::chrono::milliseconds kTick{1000};
constexpr std::chrono::milliseconds kFastTick{200};
// The log's observation time field holds 9 characters ("02:58 CST").
constexpr std::size_t kLocalTimeChars = 9;

constexpr const char* kWeekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

std::string twoDigits(int value) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%02d", value);
  return buffer;
}

std::tm universalFields(double unixSeconds) {
  const auto t = static_cast<std::time_t>(std::floor(unixSeconds));
  std::tm ut{};
  gmtime_r(&t, &ut);
  return ut;
}

float reducedHours(float hours) {
  float h = std::fmod(hours, 24.0f);
  if (h < 0.0f) h += 24.0f;
  if (h >= 24.0f) h -= 24.0f;  // a tiny negative value rounds up to 24 when 24 is added
  return h;
}

}  // namespace

std::string dateTimeRendering(const std::tm& t) {
  const int weekday = t.tm_wday >= 0 && t.tm_wday < 7 ? t.tm_wday : 0;
  const int month = t.tm_mon >= 0 && t.tm_mon < 12 ? t.tm_mon : 0;
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%s %s %02d %02d:%02d:%02d %04d\n", kWeekdays[weekday],
                kMonths[month], t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, t.tm_year + 1900);
  return buffer;
}

std::int32_t universalYearFromCount(int yearsSince1900) {
  return yearsSince1900 > 90 ? yearsSince1900 + 1900 : yearsSince1900 + 2000;
}

std::string chartStateText(const ephem::ChartClockState& chart) {
  if (chart.live) return {};
  if (chart.rate == 0.0) return "Not now, held";
  if (chart.rate == 1.0) return "Not now";
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "Not now, %gx", chart.rate);
  return buffer;
}

bool chartClockRunsFast(const ephem::ChartClockState& chart) {
  return !chart.live && chart.rate != 0.0 && chart.rate != 1.0;
}

std::chrono::milliseconds clockTickPeriod(const ephem::ChartClockState& chart) {
  return chartClockRunsFast(chart) ? kFastTick : kTick;
}

ClockTickResult computeClockTick(const ClockTickInput& in) {
  ClockTickResult r;
  const float offsetHours = in.centreRaHours - in.previousSiderealHours;

  const SiteLocalTime siteTime = siteLocalTime(static_cast<double>(in.now), in.zoneName);
  const std::tm& local = siteTime.fields;
  std::tm ut{};
  gmtime_r(&in.now, &ut);

  ClockTime& c = r.time;
  c.clockTime = static_cast<std::int64_t>(in.now);
  c.localDate = twoDigits(local.tm_year % 100) + twoDigits(local.tm_mon + 1) + twoDigits(local.tm_mday);
  c.localTime = (twoDigits(local.tm_hour) + ":" + twoDigits(local.tm_min) + " " + siteTime.abbreviation)
                    .substr(0, kLocalTimeChars);
  c.localDateTime = dateTimeRendering(local);
  c.universalDateTime = dateTimeRendering(ut);
  c.universalYear = universalYearFromCount(ut.tm_year);
  c.universalMonth = ut.tm_mon + 1;
  c.universalDay = ut.tm_mday;
  c.universalDayOfYear = ut.tm_yday;
  c.universalSecondsOfDay = ut.tm_hour * 3600 + ut.tm_min * 60 + ut.tm_sec;

  // The sky of the chart's instant: its sidereal time turns the centre and draws the lines.
  const double instant = in.chart.live ? static_cast<double>(in.now) : in.chart.instantSeconds;
  c.siderealSeconds = chart::siderealSecondsAt(instant, in.westLongitudeArcSeconds);
  c.siderealHours = c.siderealSeconds / 3600.0f;
  r.moment = {instant, c.siderealSeconds};
  r.chartLocalDateTime = dateTimeRendering(siteLocalTime(instant, in.zoneName).fields);
  r.chartUniversalDateTime = dateTimeRendering(universalFields(instant));
  r.chartState = chartStateText(in.chart);

  r.centreRaHours = in.centreRaHours;
  if (in.mode == chart::kModeClocking) r.centreRaHours = reducedHours(c.siderealHours + offsetHours);
  r.previousSiderealHours = c.siderealHours;
  return r;
}

ephem::ChartClockState clockTick(int& redrawCountdown, double realNowSeconds, bool redrawNow) {
  ClockTickResult r;
  ephem::ChartClockState chartClock;
  {
    // The main thread's mode and centre changes fall between ticks, never into one.
    CriticalSection guard;
    chart::ViewState& view = chart::viewState();
    const settings::ObserverSite& site = settings::programSettings().site;
    ClockTickInput in;
    in.now = static_cast<std::time_t>(std::floor(realNowSeconds));
    in.westLongitudeArcSeconds = site.longitude.signedArcSeconds();
    in.mode = view.mode.load();
    in.centreRaHours = view.centreRaHours.load();
    in.previousSiderealHours = view.previousSiderealHours.load();
    in.chart = chartClock = ephem::chartClock().stateAt(realNowSeconds);
    in.zoneName = site.zoneName;
    r = computeClockTick(in);

    publishClockTime(r.time);
    chart::publishChartMoment(r.moment);
    // Only Clocking mode turns the centre. Some writers of the centre (Manual mode's commands,
    // the Center buttons) store it without the critical section; a store that fell between
    // the read above and this write wins, rather than being overwritten with a stale turn.
    if (in.mode == chart::kModeClocking) {
      float expected = in.centreRaHours;
      view.centreRaHours.compare_exchange_strong(expected, r.centreRaHours);
    }
    view.previousSiderealHours = r.previousSiderealHours;
  }
  semaphores().timer.post();

  if (redrawNow || chartClockRunsFast(chartClock)) {
    chart::postFollowUpRedraw();
  } else if (redrawCountdown == 0) {
    redrawCountdown = kTicksPerRedraw;
    workerQueues().plot.post(UM_REDRAW);
  } else {
    --redrawCountdown;
  }

  // Wipes the previous texts and shows the new ones at the window's next paint.
  chart::publishTimeStrip(r.chartLocalDateTime, r.chartUniversalDateTime, r.chartState);
  return chartClock;
}

void chartClockChanged() { workerQueues().clock.post(UM_CLOCK_CHANGED); }

// Runs on ClockThread.
void clockThread() {
  MessageQueue queue;
  QueueSlotGuard published(workerQueues().clock, queue);
  int redrawCountdown = kTicksPerRedraw;
  bool changed = false;
  for (;;) {
    const ephem::ChartClockState chartClock = clockTick(redrawCountdown, ephem::realClockSeconds(), changed);
    changed = false;
    // The sleep, cut short by UM_QUIT so shutdown does not wait for the tick, and by a change
    // of the chart's clock so the chart follows a step at once.
    const auto period = clockTickPeriod(chartClock);
    const auto until = std::chrono::steady_clock::now() + period;
    bool quit = false;
    for (auto left = period; left.count() > 0;) {
      const auto message = queue.getFor(left);
      if (message && *message == UM_QUIT) {
        quit = true;
        break;
      }
      if (!message) break;
      if (*message == UM_CLOCK_CHANGED) {
        changed = true;
        break;
      }
      left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    }
    if (quit) break;
  }
}

}  // namespace vyr::app
