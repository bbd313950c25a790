// The comets and minor planets of the orbit table on the chart: the program's set of bodies
// (loaded at start and after an import), their places for the chart's time, and their
// figures and names drawn over the catalogue's objects. They are not objects of the
// catalogue: the display list and the identify list do not hold them.
//
//   chart::setOrbitBodies(db::readOrbits(db::orbitTablePath(objectTablePath)));   // main thread
//   in.orbitMarks = chart::orbitMarks(context, *chart::orbitBodies(), time, site); // plot thread
//
// Thread: the set is replaced and read under its own mutex (a snapshot is handed out); the
// marks are computed and drawn on the plot thread (or a tool's thread).
#pragma once

#include <memory>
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

// Draws each mark the display filter passes as a solar-system object ("*"): a cyan figure
// with a short tail for a comet, a small grey disk for a minor planet, and its name where the
// solar-system names are on and names go with their figures.
void drawOrbitMarks(Canvas& canvas, const Frame& frame, const SymbolView& view, const settings::ObjectFilter& filter,
                    const std::vector<OrbitMark>& marks);

}  // namespace vyr::chart
