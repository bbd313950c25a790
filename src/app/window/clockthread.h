// ClockThread: one tick a second for the whole run. Each tick reads the system clock, keeps
// the local and universal date and time texts (clocktime.h) and the chart's universal date
// and time for the ephemeris, computes the local sidereal time, and in Clocking mode turns
// the chart centre with the sky, keeping the hour-angle offset the user set. Then it posts
// "\sem32\TIMER" (the commands that switch to Clocking mode and PlotThread at its start wait
// for it), asks PlotThread for a new chart every 61st tick, and refreshes the time strip.
//
// The arithmetic of a tick is computeClockTick, a function of its inputs alone (with the TZ
// of the process), so the edge cases can be checked without a thread or a clock.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

#include "app/window/clocktime.h"

namespace vyr::app {

struct ClockTickInput {
  std::time_t now = 0;                    // the system time
  std::int64_t westLongitudeArcSeconds = 0;  // the site's longitude, west positive
  std::int32_t mode = 0;                  // ViewState's chart mode
  float centreRaHours = 0.0f;             // ViewState's centre right ascension
  float previousSiderealHours = 0.0f;     // the sidereal time of the previous tick
};

struct ClockTickResult {
  ClockTime time;
  float centreRaHours = 0.0f;          // moved in Clocking mode, else as given
  float previousSiderealHours = 0.0f;  // this tick's sidereal time in hours
};

// One tick's computation: texts, universal date, sidereal time, and the new centre (in
// Clocking mode the sidereal time plus the offset centre - previous sidereal time, reduced
// into 0 <= ra < 24).
ClockTickResult computeClockTick(const ClockTickInput& in);

// The 24-character date-time rendering with its line feed: "Mon Dec 05 02:58:14 2026\n"
// (English names whatever the locale, day with a leading zero).
std::string dateTimeRendering(const std::tm& t);

// The four-digit year from the library's count of years since 1900: above 90 it is a year
// of the 1900s count (96 -> 1996, 100 -> 2000, 126 -> 2026), otherwise a two-digit year of
// the 2000s.
std::int32_t universalYearFromCount(int yearsSince1900);

// What the tick counts down to the next periodic chart request.
inline constexpr int kTicksPerRedraw = 60;  // counted down to 0, so a chart every 61 ticks

// One live tick (everything but the sleep): under the process critical section reads the
// clock and ViewState, publishes the chart time, the clock texts and the sidereal time, and
// writes the centre and the previous sidereal time; then posts TIMER, counts redrawCountdown
// down (posting UM_REDRAW at 0 and starting again at kTicksPerRedraw) and refreshes the time
// strip.
void clockTick(int& redrawCountdown, std::time_t now);

// Thread body: publishes workerQueues().clock and ticks until UM_QUIT arrives.
void clockThread();

}  // namespace vyr::app
