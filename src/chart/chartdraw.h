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
#include "chart/palette.h"
#include "chart/orbitbodies.h"
#include "chart/projection.h"
#include "db/objectfilter.h"

namespace vyr::chart {

// What the solar-system step did to one object of type "*".
struct SolarSystemStep {
  bool draw = true;         // false: no place could be computed; the object stays out of this chart
  int moonPhaseIndex = -1;  // the Moon's phase figure 0-7 when the step computed it, else -1
  bool outsideEphemeris = false;  // the chart time lies outside the years the ephemeris serves
};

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
  // Rewrites a solar-system object's place before it is projected and says what it found
  // (the Moon's phase figure, a body left out). None: the stored places are drawn, the Moon
  // as new Moon.
  std::function<SolarSystemStep(CatalogObject&)> updateSolarSystem;
  // Whether a solar-system body stands below the horizon at the instant: its label then says
  // so ("Moon below horizon"). None: no body is labelled so.
  std::function<bool(const CatalogObject&)> belowHorizon;
  // Names that fit: the labels are set after the symbols where they overlap nothing
  // (namefit.h) instead of each with its symbol and the constellation names before them.
  bool nameFit = false;
  // The colours and line patterns; the grid's labels and the north and east mark come with
  // the readable and night palettes.
  PaletteKind palette = PaletteKind::kReadable;
  // Whether the result lists every label drawn (names of objects and constellations).
  bool listLabels = false;
  // The comets and minor planets of the orbit table at their places (orbitbodies.h), drawn
  // over the objects.
  std::vector<OrbitMark> orbitMarks;
};

// What the object pass found.
struct ObjectPassResult {
  std::int32_t drawnCount = 0;  // display-list entries 0 .. drawnCount - 1
  int moonPhaseIndex = 0;       // the phase figure the symbols draw the Moon with (0-7)
  bool outsideEphemeris = false;  // a body was left out: the chart time is beyond the ephemeris
};

struct ChartResult {
  std::int32_t drawnCount = 0;  // display-list entries 0 .. drawnCount - 1
  int moonPhaseIndex = 0;       // the Moon's phase figure this drawing computed and drew (0-7)
  bool outsideEphemeris = false;  // the solar-system bodies were left out (see SolarSystemStep)
  // With names that fit: every label tried, in the order tried, and whether it was set.
  std::vector<LabelOutcome> labels;
  // With listLabels: each label drawn, in drawing order, with its box.
  std::vector<DrawnText> drawnLabels;
  // The label texts that are not the catalogue's own ("Moon below horizon"); the labels'
  // texts view them, so they live as long as this result and its copies.
  std::shared_ptr<std::deque<std::string>> grownTexts = std::make_shared<std::deque<std::string>>();
  // The orbit table's bodies drawn, with their pels.
  std::vector<DrawnOrbitMark> orbitsDrawn;
};

// The object pass alone: chart positions to (0, 0), the display filter, the solar-system
// update, the projection, and the display list in the objects' display links. Draws nothing.
ObjectPassResult objectPass(Catalogue& cat, const ChartInputs& in);

// The whole chart into image (its size must be the frame's).
ChartResult drawChart(QImage& image, Catalogue& cat, const ChartInputs& in);

// The display list of the last chart drawn by PlotThread: its length (written by each object
// pass; read under the PLOT mutex) and the n-th object drawn.
std::atomic<std::int32_t>& displayListCount();
const CatalogObject* displayListEntry(const Catalogue& cat, std::int32_t n);

// The name and common name texts of an object as drawn (up to their NULs).
std::string_view objectName(const CatalogObject& object);
std::string_view objectCommonName(const CatalogObject& object);
std::string_view objectSecondName(const CatalogObject& object);

}  // namespace vyr::chart
