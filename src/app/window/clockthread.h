// ClockThread: one tick a second for the whole run (five a second while the chart's clock
// runs fast). Each tick reads the system clock and keeps the real local and universal date
// and time texts (clocktime.h: log entries and the telescope's start use them); reads the
// chart's clock (ephem/chartclock.h) for the instant the chart shows, computes its local
// sidereal time, and in Clocking mode turns the chart centre with that sky, keeping the
// hour-angle offset the user set; publishes the instant and sidereal time with the centre as
// the chart's moment. Then it posts "\sem32\TIMER" (the commands that switch to Clocking mode
// and PlotThread at its start wait for it), asks PlotThread for a new chart every 61st tick
// (every tick while the chart's clock runs at another rate than real time, dropping a frame
// the plot thread has not started yet), and refreshes the time strip with the chart's time
// in the site's zone.
//
// The arithmetic of a tick is computeClockTick, a function of its inputs alone, so the edge
// cases can be checked without a thread or a clock.
#pragma once

#include <chrono>
#include <cstdint>
#include <ctime>
#include <string>

#include "app/window/clocktime.h"
#include "chart/siderealclock.h"
#include "ephem/chartclock.h"

namespace vyr::app {

struct ClockTickInput {
  std::time_t now = 0;                    // the system time
  std::int64_t westLongitudeArcSeconds = 0;  // the site's longitude, west positive
  std::int32_t mode = 0;                  // ViewState's chart mode
  float centreRaHours = 0.0f;             // ViewState's centre right ascension
  float previousSiderealHours = 0.0f;     // the sidereal time of the previous tick
  // The chart's clock at this tick; a live one shows `now`.
  ephem::ChartClockState chart{0.0, 1.0, true};
  std::string zoneName;                   // the site's IANA zone; empty: the process's TZ rule
};

struct ClockTickResult {
  ClockTime time;                      // the real clock's texts; sidereal time of the chart
  chart::ChartMoment moment;           // the chart's instant and its sidereal time
  std::string chartLocalDateTime;      // the chart's instant as localDateTime renders
  std::string chartUniversalDateTime;  // ... and as universalDateTime does
  std::string chartState;              // the strip's word when the chart is not now, else empty
  float centreRaHours = 0.0f;          // moved in Clocking mode, else as given
  float previousSiderealHours = 0.0f;  // this tick's sidereal time in hours
};

// One tick's computation: the real clock's texts and universal date in the site's zone; the
// chart's instant, its sidereal time, texts and state word; and the new centre (in Clocking
// mode the sidereal time plus the offset centre - previous sidereal time, reduced into
// 0 <= ra < 24).
ClockTickResult computeClockTick(const ClockTickInput& in);

// The time strip's word for the chart's clock: empty while it is the real clock, else
// "Not now" with the rate ("Not now, held", "Not now, 3600x", "Not now, -1x").
std::string chartStateText(const ephem::ChartClockState& chart);

// How long a tick lasts for this state of the chart's clock: a second, or a fifth of one
// while it runs at another rate than real time (the chart then redraws each tick).
std::chrono::milliseconds clockTickPeriod(const ephem::ChartClockState& chart);
// Whether the chart's clock runs at another rate than real time (not held, not 1x).
bool chartClockRunsFast(const ephem::ChartClockState& chart);

// The 24-character date-time rendering with its line feed: "Mon Dec 05 02:58:14 2026\n"
// (English names whatever the locale, day with a leading zero).
std::string dateTimeRendering(const std::tm& t);

// The four-digit year from the library's count of years since 1900: above 90 it is a year
// of the 1900s count (96 -> 1996, 100 -> 2000, 126 -> 2026), otherwise a two-digit year of
// the 2000s.
std::int32_t universalYearFromCount(int yearsSince1900);

// What the tick counts down to the next periodic chart request.
inline constexpr int kTicksPerRedraw = 60;  // counted down to 0, so a chart every 61 ticks

// One live tick (everything but the sleep) at the real time realNowSeconds: under the
// process critical section reads the site, ViewState and the chart's clock, publishes the
// clock texts and the chart's moment, and writes the centre and the previous sidereal time;
// then posts TIMER, asks for a chart (a follow-up redraw each tick while the chart's clock
// runs fast or when redrawNow; else UM_REDRAW when redrawCountdown reaches 0, starting again
// at kTicksPerRedraw) and refreshes the time strip. Returns the chart clock's state it used.
ephem::ChartClockState clockTick(int& redrawCountdown, double realNowSeconds, bool redrawNow = false);

// Any thread, after a change of the chart's clock or the site: the clock thread ticks at once
// and the chart follows.
void chartClockChanged();

// Thread body: publishes workerQueues().clock and ticks until UM_QUIT arrives; a
// UM_CLOCK_CHANGED post makes it tick at once.
void clockThread();

}  // namespace vyr::app
