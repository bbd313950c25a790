// The View menu's time commands: steps of the chart's time back and forward, the run rates,
// hold and now, and the check marks that show what the chart's clock does.
//
//   if (runTimeCommand(menu, id)) return;   // MainFrame's command handler
//
// Thread: GUI only.
#pragma once

#include "ephem/chartclock.h"

namespace vyr::app {

class MainMenu;

// Runs one of the time commands on the program's chart clock, then has the clock thread tick
// at once so the chart follows; false when id is not a time command.
bool runTimeCommand(MainMenu& menu, int id);

// What a command does to a clock at realNowSeconds (tests use their own clock). False when id
// is not one of the commands.
bool applyTimeCommand(ephem::ChartClock& clock, int id, double realNowSeconds);

// The check marks: Now while the chart follows the real clock, Hold while it is held, the
// rate it runs at, and Backwards while it runs back.
void showChartClock(MainMenu& menu, const ephem::ChartClockState& state);

}  // namespace vyr::app
