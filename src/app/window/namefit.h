// The View command "Names That Fit": the chart's labels only where they fit (or, off, every
// label the name rules give, as before). A view setting: it acts at once and is saved in the
// profile's "NameFit" key.
//
// Thread: GUI only.
#pragma once

namespace vyr::app {

class MainMenu;

// Turns the setting over, saves it, sets the item's check mark and asks PlotThread for a
// new chart.
void nameFitCommand(MainMenu& menu);

}  // namespace vyr::app
