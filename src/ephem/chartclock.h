// The chart's clock: the instant the chart shows. It follows the real clock until the user
// sets an instant, steps it or runs it at another rate (backwards too) or holds it; "Now"
// gives it back to the real clock. One program-wide clock: the clock thread reads it once a
// tick and hands the instant to the plot thread in the drawing's snapshot; everything else
// that wants the chart's instant (the night planner, the object detail) asks chartInstant().
// Telescope Begin, log entries and file stamps keep the real clock and never read this one.
//
//   vyr::ephem::chartClock().step(vyr::ephem::kSiderealDaySeconds, vyr::ephem::realClockSeconds());
//   const double ut = vyr::ephem::chartInstant();   // UT seconds since 1970
//
// Instants are UT seconds since 1970 January 1, 0h (the system clock's count, leap seconds
// not counted), as doubles so that a running clock keeps its fractions of a second.
// Thread: any; the clock's state is guarded by its own mutex.
#pragma once

#include <mutex>

#include "ephem/charttime.h"
#include "ephem/timescales.h"

namespace vyr::ephem {

inline constexpr double kMinuteSeconds = 60.0;
inline constexpr double kHourSeconds = 3600.0;
inline constexpr double kDaySeconds = 86400.0;
// One rotation of the Earth relative to the equinox: mean sidereal day in SI seconds.
inline constexpr double kSiderealDaySeconds = 86164.0905;
// A step of a year is a Julian year, so the stars come back to within a few minutes of
// where they were.
inline constexpr double kYearSeconds = 365.25 * kDaySeconds;

// The years the chart's clock can show: those the ephemeris serves (outside them a step or
// run stops at the edge).
inline constexpr int kEarliestChartYear = kEphemerisFirstYear;
inline constexpr int kLatestChartYear = kEphemerisLastYear;
// 1600 January 1, 0h UT and 2399 December 31, 23:59:59 UT, in seconds since 1970.
double earliestChartSeconds();
double latestChartSeconds();

// What the clock does at a moment: the instant it shows, its rate (chart seconds per real
// second; 0 while held) and whether it is the real clock itself.
struct ChartClockState {
  double instantSeconds = 0.0;
  double rate = 1.0;
  bool live = true;
  bool operator==(const ChartClockState&) const = default;
};

class ChartClock {
 public:
  // The instant shown at the real time realNowSeconds (UT seconds since 1970).
  double instantAt(double realNowSeconds) const;
  ChartClockState stateAt(double realNowSeconds) const;

  // Shows `instantSeconds` from realNowSeconds on, going on at the rate it had (a live clock
  // runs on at 1x from there). Held within the chart's years.
  void setInstant(double instantSeconds, double realNowSeconds);
  // Moves the shown instant by `seconds` (negative: back), keeping the rate.
  void step(double seconds, double realNowSeconds);
  // Runs at `rate` chart seconds per real second from the instant shown now; 0 holds it.
  void setRate(double rate, double realNowSeconds);
  // Back to the real clock.
  void followRealClock();

 private:
  // The instant shown at anchorReal_, and the rate from there; the real clock when live_.
  double instantLocked(double realNowSeconds) const;

  mutable std::mutex mutex_;
  bool live_ = true;
  double anchorReal_ = 0.0;
  double anchorInstant_ = 0.0;
  double rate_ = 1.0;
};

// The program's chart clock.
ChartClock& chartClock();

// The system clock now, UT seconds since 1970 with its fraction.
double realClockSeconds();

// The instant the chart shows now: chartClock().instantAt(realClockSeconds()). The one
// question other parts of the program ask of the chart's time.
double chartInstant();

// Julian date (UT) of an instant in UT seconds since 1970.
double julianDateUtFromSeconds(double unixSeconds);

// The calendar date and whole seconds of the day (UT) of an instant, fractions dropped: what
// the ephemeris is given for the chart (vyrlume-chart turns its --utc into the same record).
ChartTime chartTimeFromSeconds(double unixSeconds);

}  // namespace vyr::ephem
