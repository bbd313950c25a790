// PlotThread: draws the whole chart into the main window's off-screen image on every
// UM_REDRAW, under the PLOT mutex, then asks the window to repaint.
//
//   chart::preparePlotStart();             // before the clock thread starts
//   std::thread plot([] { setCurrentThreadPriority(PriorityClass::Regular, -10); chart::plotThread(); });
//   workerQueues().plot.post(UM_REDRAW);   // any thread: one full drawing per post
//   workerQueues().plot.post(UM_QUIT);     // ends it after the drawing under way
#pragma once

#include <functional>
#include <string>

#include "chart/chartdraw.h"
#include "chart/siderealclock.h"
#include "ephem/charttime.h"
#include "ephem/solarsystem.h"

namespace vyr::chart {

// The start of the plot thread that must come before the clock's first tick: Clocking mode
// with the centre on the meridian, and the TIMER event reset. Runs on the thread that starts
// the workers, before ClockThread exists: reset on PlotThread itself, it could come after a
// tick that a busy machine ran first and wipe that tick's post, and the wait below would then
// sit out the next tick or, at an early exit, its whole time-out.
void preparePlotStart();

// Thread body. Publishes workerQueues().plot, waits (at most 5 s) for the TIMER post of the
// tick after preparePlotStart(), then serves its queue until UM_QUIT; ends with mode 0. The
// thread owns its ephemeris context (the caches live from one drawing to the next). The
// first drawing that leaves the bodies out for a chart time beyond the ephemeris shows
// outsideEphemerisMessage in an error box (posted to the GUI thread, not waited for).
void plotThread();

// The inputs of one drawing from the program-wide records: the switches of ViewState, the
// display filter, the site and names that fit of the settings, the chart's instant and its
// sidereal time (the moment handed in, taken with the frame), the telescope's report, the
// ephemeris update for that instant through `ephemeris` (the caller's own context:
// PlotThread's, or a tool's; null: no update, the bodies keep the places of the last chart,
// and no body is named below the horizon), and the VLOGSEM post after the status line.
ChartInputs programChartInputs(const Frame& frame, const ChartMoment& moment, ephem::EphemerisContext* ephemeris);

// Any thread: asks for a drawing unless one asked this way is still waiting to start, so a
// clock running fast, or a key held down, never piles drawings up in the queue: a drawing
// that starts late simply shows the latest moment (frames are dropped, not queued). False
// when nothing was posted.
bool postFollowUpRedraw();

// What the program says once when a drawing left the solar-system bodies out because the
// chart time lies outside the years the ephemeris serves.
std::string outsideEphemerisMessage(const ephem::ChartTime& time);

// Where the telescope's last report line comes from (the telescope link installs it; it is
// called on PlotThread under the PLOT mutex and must not wait for anything). Returns the
// previous source.
using TelescopeReportSource = std::function<std::string()>;
TelescopeReportSource setTelescopeReportSource(TelescopeReportSource source);

// How many drawings PlotThread has finished since the start (tests and diagnostics).
long plotDrawingCount();

}  // namespace vyr::chart
