/*
 * Maps the time commands to calls on a chart clock. runTimeCommand reads the real time once,
 * applyTimeCommand looks the id up among the steps, then the rates, then the single commands, and
 * showChartClock sets the check marks from the resulting state. An id found nowhere leaves clock,
 * menu and clock thread untouched.
 */
#include "app/window/timecommands.h"

#include <cmath>

#include "app/window/clockthread.h"
#include "app/window/menutree.h"
#include "resources/resourceids.h"

namespace vyr::app {
namespace {

using namespace vyr::res;

struct TimeStep {
  int command;
  double seconds;
};

constexpr TimeStep kSteps[] = {
    {IDM_TIME_FORWARD_MINUTE, ephem::kMinuteSeconds},
    {IDM_TIME_FORWARD_HOUR, ephem::kHourSeconds},
    {IDM_TIME_FORWARD_DAY, ephem::kDaySeconds},
    {IDM_TIME_FORWARD_SIDEREAL_DAY, ephem::kSiderealDaySeconds},
    {IDM_TIME_FORWARD_YEAR, ephem::kYearSeconds},
    {IDM_TIME_BACK_MINUTE, -ephem::kMinuteSeconds},
    {IDM_TIME_BACK_HOUR, -ephem::kHourSeconds},
    {IDM_TIME_BACK_DAY, -ephem::kDaySeconds},
    {IDM_TIME_BACK_SIDEREAL_DAY, -ephem::kSiderealDaySeconds},
    {IDM_TIME_BACK_YEAR, -ephem::kYearSeconds},
};

struct TimeRate {
  int command;
  double rate;
};

// Sizes only, without direction; applyTimeCommand adds the sign and showChartClock compares
// without it.
constexpr TimeRate kRates[] = {
    {IDM_TIME_RATE_1, 1.0},     {IDM_TIME_RATE_10, 10.0},     {IDM_TIME_RATE_60, 60.0},
    {IDM_TIME_RATE_600, 600.0}, {IDM_TIME_RATE_3600, 3600.0},
};

}  // namespace

bool applyTimeCommand(ephem::ChartClock& clock, int id, double realNowSeconds) {
  for (const TimeStep& s : kSteps) {
    if (s.command == id) {
      clock.step(s.seconds, realNowSeconds);
      return true;
    }
  }
  const ephem::ChartClockState now = clock.stateAt(realNowSeconds);
  // A rate keeps the direction the clock runs in; Backwards turns it round (a held clock
  // runs back at real time).
  const double direction = now.rate < 0.0 ? -1.0 : 1.0;
  for (const TimeRate& r : kRates) {
    if (r.command == id) {
      clock.setRate(direction * r.rate, realNowSeconds);
      return true;
    }
  }
  switch (id) {
    case IDM_TIME_NOW: clock.followRealClock(); return true;
    case IDM_TIME_HOLD: clock.setRate(0.0, realNowSeconds); return true;
    // Turns 60 into -60 and back again. Zero has no sign to turn, so a held clock gets -1.
    case IDM_TIME_BACKWARDS: clock.setRate(now.rate == 0.0 ? -1.0 : -now.rate, realNowSeconds); return true;
    default: return false;
  }
}

void showChartClock(MainMenu& menu, const ephem::ChartClockState& state) {
  menu.setChecked(IDM_TIME_NOW, state.live);
  menu.setChecked(IDM_TIME_HOLD, !state.live && state.rate == 0.0);
  for (const TimeRate& r : kRates) menu.setChecked(r.command, !state.live && std::fabs(state.rate) == r.rate);
  // Backwards is marked beside the rate, not instead of it: at -60 both the 60 item and this one
  // are checked.
  menu.setChecked(IDM_TIME_BACKWARDS, state.rate < 0.0);
}

bool runTimeCommand(MainMenu& menu, int id) {
  ephem::ChartClock& clock = ephem::chartClock();
  const double now = ephem::realClockSeconds();
  if (!applyTimeCommand(clock, id, now)) return false;
  // Uses the same instant as the command, so the marks show the state the command left.
  showChartClock(menu, clock.stateAt(now));
  chartClockChanged();
  return true;
}

}  // namespace vyr::app
