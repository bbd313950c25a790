// The comets and minor planets of the orbit table on the chart: the program's set of bodies
// (loaded at start and after an import), their places for the chart's time, and their
// figures and names drawn over the catalogue's objects. They are not objects of the
// catalogue: the display list does not hold them; the last chart's drawn marks, with their
// pels, are kept beside it for the identify list.
//
//   chart::setOrbitBodies(db::readOrbits(db::orbitTablePath(objectTablePath)));   // main thread
//   in.orbitMarks = chart::orbitMarks(context, *chart::orbitBodies(), time, site); // plot thread
//
// Thread: the set is replaced and read under its own mutex (a snapshot is handed out); the
// marks are computed and drawn on the plot thread (or a tool's thread).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "chart/canvas.h"
#include "chart/projection.h"
#include "chart/symbols.h"
#include "ephem/charttime.h"
#include "ephem/mpcorbit.h"
#include "settings/objectfilter.h"

namespace vyr::chart {

struct OrbitMark {
  std::string name;
  bool comet = false;
  float raHours = 0.0f, decDegrees = 0.0f;  // J2000.0, topocentric
  float magnitude = 0.0f;
};

void setOrbitBodies(std::vector<ephem::MpcOrbit> bodies);
std::shared_ptr<const std::vector<ephem::MpcOrbit>> orbitBodies();

// The bodies' places and magnitudes for a chart time at a site; a body whose place cannot
// be computed is left out.
std::vector<OrbitMark> orbitMarks(ephem::EphemerisContext& context, const std::vector<ephem::MpcOrbit>& bodies,
                                  const ephem::ChartTime& time, const ephem::SiteConstants& site);

// A mark the chart draws, with its chart pel (origin at the lower left).
struct DrawnOrbitMark {
  OrbitMark mark;
  Pel pel;
};

// The marks the display filter passes as solar-system objects ("*") and the frame shows,
// in the marks' order: what the screen chart and the finder chart draw.
std::vector<DrawnOrbitMark> placeOrbitMarks(const Frame& frame, const settings::ObjectFilter& filter,
                                            const std::vector<OrbitMark>& marks);

// Draws the placed marks: the comet's figure with a short tail, a minor planet as a middling
// star, and its name where the solar-system names are on and names go with their figures.
void drawOrbitMarks(Canvas& canvas, const SymbolView& view, const std::vector<DrawnOrbitMark>& placed);

// The marks the last chart of PlotThread drew (written with each drawing; read and written
// under the PLOT mutex).
std::vector<DrawnOrbitMark>& lastChartOrbitMarks();

// The place of one body for a chart time at a site (J2000.0, topocentric, with its
// magnitude); none when it cannot be computed. Any thread, with its own context.
std::optional<OrbitMark> orbitMarkAt(const ephem::MpcOrbit& body, const ephem::ChartTime& time,
                                     const ephem::SiteConstants& site);

}  // namespace vyr::chart
