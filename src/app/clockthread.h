// ClockThread: one tick a second for the whole run. Each tick posts "\sem32\TIMER" (the
// commands that switch to Clock mode and PlotThread at its start wait for it) and every 61st
// tick asks PlotThread for a new chart. The time texts and the sidereal turn of the chart come
// with the clock's full tick.
#pragma once

namespace vyr::app {

// Thread body: publishes workerQueues().clock and ticks until UM_QUIT arrives.
void ClockThread();

}  // namespace vyr::app
