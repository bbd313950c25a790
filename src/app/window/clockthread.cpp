#include "app/window/clockthread.h"

#include <chrono>
#include <cmath>
#include <cstdio>

#include "settings/settings.h"
#include "chart/charttexts.h"
#include "chart/siderealclock.h"
#include "chart/viewstate.h"
#include "ephem/charttime.h"
#include "platform/critsec.h"
#include "platform/messages.h"
#include "platform/msgqueue.h"
#include "platform/semaphores.h"
#include "platform/workers.h"

namespace vyr::app {
namespace {

constexpr std::chrono::milliseconds kTick{1000};
// The log's observation time field holds 9 characters ("02:58 CST").
constexpr std::size_t kLocalTimeChars = 9;

constexpr const char* kWeekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

std::string formatted(const char* format, const std::tm& t) {
  char buffer[64];
  const std::size_t n = std::strftime(buffer, sizeof buffer, format, &t);
  return std::string(buffer, n);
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

ClockTickResult computeClockTick(const ClockTickInput& in) {
  ClockTickResult r;
  const float offsetHours = in.centreRaHours - in.previousSiderealHours;

  std::tm local{};
  std::tm ut{};
  localtime_r(&in.now, &local);
  gmtime_r(&in.now, &ut);

  ClockTime& c = r.time;
  c.clockTime = static_cast<std::int64_t>(in.now);
  c.localDate = formatted("%y%m%d", local);
  c.localTime = formatted("%H:%M %Z", local).substr(0, kLocalTimeChars);
  c.localDateTime = dateTimeRendering(local);
  c.universalDateTime = dateTimeRendering(ut);
  c.universalYear = universalYearFromCount(ut.tm_year);
  c.universalMonth = ut.tm_mon + 1;
  c.universalDay = ut.tm_mday;
  c.universalDayOfYear = ut.tm_yday;
  c.universalSecondsOfDay = ut.tm_hour * 3600 + ut.tm_min * 60 + ut.tm_sec;

  c.siderealSeconds = chart::siderealSecondsAt(in.now, in.westLongitudeArcSeconds);
  c.siderealHours = c.siderealSeconds / 3600.0f;

  r.centreRaHours = in.centreRaHours;
  if (in.mode == chart::kModeClocking) r.centreRaHours = reducedHours(c.siderealHours + offsetHours);
  r.previousSiderealHours = c.siderealHours;
  return r;
}

void clockTick(int& redrawCountdown, std::time_t now) {
  ClockTime published;
  {
    // The main thread's mode and centre changes fall between ticks, never into one.
    CriticalSection guard;
    chart::ViewState& view = chart::viewState();
    ClockTickInput in;
    in.now = now;
    in.westLongitudeArcSeconds = settings::programSettings().site.longitude.signedArcSeconds();
    in.mode = view.mode.load();
    in.centreRaHours = view.centreRaHours.load();
    in.previousSiderealHours = view.previousSiderealHours.load();
    const ClockTickResult r = computeClockTick(in);
    published = r.time;

    ephem::writeChartTime({published.universalYear, published.universalMonth, published.universalDay,
                           published.universalSecondsOfDay});
    publishClockTime(published);
    chart::publishSiderealSeconds(published.siderealSeconds);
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

  if (redrawCountdown == 0) {
    redrawCountdown = kTicksPerRedraw;
    workerQueues().plot.post(UM_REDRAW);
  } else {
    --redrawCountdown;
  }

  // Wipes the previous texts and shows the new ones at the window's next paint.
  chart::publishTimeStrip(published.localDateTime, published.universalDateTime);
}

// Runs on ClockThread.
void clockThread() {
  MessageQueue queue;
  QueueSlotGuard published(workerQueues().clock, queue);
  int redrawCountdown = kTicksPerRedraw;
  for (;;) {
    clockTick(redrawCountdown, std::time(nullptr));
    // The one-second sleep, cut short only by UM_QUIT so shutdown does not wait for the tick.
    const auto until = std::chrono::steady_clock::now() + kTick;
    bool quit = false;
    for (auto left = kTick; left.count() > 0;) {
      const auto message = queue.getFor(left);
      if (message && *message == UM_QUIT) {
        quit = true;
        break;
      }
      if (!message) break;
      left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    }
    if (quit) break;
  }
}

}  // namespace vyr::app
