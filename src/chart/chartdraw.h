// One complete chart: the object pass that fills the display list, then the drawing passes
// in their fixed order (frame elements, reference lines, constellation labels, symbols; with
// names that fit, the labels last, where they fit).
// PlotThread and vyrlume-chart both draw through drawChart, so the tool shows exactly what
// the program shows.
//
//   ChartInputs in = chartInputsFromProgram(frame);   // or filled by hand in tools and tests
//   ChartResult r = drawChart(image, catalogue(), in);
//
// Thread: PlotThread holding the PLOT mutex, or a tool's single thread.
#pragma once

#include <QImage>
#include <atomic>
#include <deque>
#include <memory>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "settings/displayswitches.h"
#include "chart/catalog.h"
#include "chart/namefit.h"
#include "chart/projection.h"
#include "db/objectfilter.h"

namespace vyr::chart {

struct ChartInputs {
  Frame frame;
  settings::DisplaySwitches display;
  settings::ObjectFilter displayFilter;
  // The chart's instant (UT seconds since 1970): the bodies, the Moon's phase and the
  // sidereal time below all belong to it.
  double instantSeconds = 0.0;
  float siderealSeconds = 0.0f;   // local sidereal time for the meridian and horizon
  double latitudeDegrees = 0.0;   // observer's latitude, north positive
  std::string telescopeReport;    // the status line in Telescope mode
  // Runs right after the status line (PlotThread posts VLOGSEM).
  std::function<void()> afterStatusLine;
  // Rewrites a solar-system object's place for the instant before it is projected; false when the body's
  // place could not be computed (the object then stays out of this chart). None: the
  // stored places are drawn.
  std::function<bool(CatalogObject&)> updateSolarSystem;
  // Whether a solar-system body stands below the horizon at the instant: its label then says
  // so ("Moon below horizon"). None: no body is labelled so.
  std::function<bool(const CatalogObject&)> belowHorizon;
  // The Moon's phase figure, read by the symbol pass after the object pass has set it.
  const std::atomic<std::int16_t>* moonPhaseIndex = nullptr;
  // Names that fit: the labels are set after the symbols where they overlap nothing
  // (namefit.h) instead of each with its symbol and the constellation names before them.
  bool nameFit = false;
};

struct ChartResult {
  std::int32_t drawnCount = 0;  // display-list entries 0 .. drawnCount - 1
  // With names that fit: every label tried, in the order tried, and whether it was set.
  std::vector<LabelOutcome> labels;
  // The label texts that are not the catalogue's own ("Moon below horizon"); the labels'
  // texts view them, so they live as long as this result and its copies.
  std::shared_ptr<std::deque<std::string>> grownTexts = std::make_shared<std::deque<std::string>>();
};

// The object pass alone: chart positions to (0, 0), the display filter, the solar-system
// update, the projection, and the display list in the objects' display links. Draws nothing.
std::int32_t objectPass(Catalogue& cat, const ChartInputs& in);

// The whole chart into image (its size must be the frame's).
ChartResult drawChart(QImage& image, Catalogue& cat, const ChartInputs& in);

// The display list of the last chart drawn by PlotThread: its length (written by each object
// pass; read under the PLOT mutex) and the n-th object drawn.
std::atomic<std::int32_t>& displayListCount();
const CatalogObject* displayListEntry(const Catalogue& cat, std::int32_t n);

// The name and common name texts of an object as drawn (up to their NULs).
std::string_view objectName(const CatalogObject& object);
std::string_view objectCommonName(const CatalogObject& object);

}  // namespace vyr::chart
