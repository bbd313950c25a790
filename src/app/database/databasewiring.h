// The database dialogs' place in the program: the identify list on the chart's double
// click, and what a purge of VyrData changes for them (the catalogue's record numbers, the
// open selection list).
//
//   vyr::app::installDatabaseDialogs(frame.chart());   // once, at start
//
// Thread: GUI (the purge's part runs on the database thread and hands its work to the GUI).
#pragma once

namespace vyr::app {

class ChartWindow;

void installDatabaseDialogs(ChartWindow* window);

}  // namespace vyr::app
