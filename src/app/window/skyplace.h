// Where a place of the chart stands in the observer's sky at the chart's time: the object
// detail's altitude and azimuth and the pointer's readout under the chart share these.
//
//   const ephem::HorizontalPlace h = chartHorizontal("M 42", 5.588, -5.39, ephem::Refraction::kIncluded);
//   label->setText(QString::fromStdString(altitudeText(h.altitudeDeg)));   // "+45°12'"
//
// Thread: GUI only (one ephemeris context of its own).
#pragma once

#include <string>
#include <string_view>

#include "chart/projection.h"
#include "ephem/horizontal.h"

namespace vyr::app {

// The object at the chart's instant (ephem::chartInstant()) seen from the current site: a
// solar-system body by its name, anything else from its J2000.0 place (hours, degrees).
ephem::HorizontalPlace chartHorizontal(std::string_view name, double raHours, double decDegrees,
                                       ephem::Refraction refraction);

// "+45°12'" and "123°45'" (degrees and minutes, rounded to the minute).
std::string altitudeText(double degrees);
std::string azimuthText(double degrees);

// The readout of the pel under the pointer (chart pels, origin lower left) in this frame:
// "RA 05:35:17.0  Dec -05:23:28  Alt +45°12'  Az 123°45' (with refraction)"; empty where the
// projection reaches no place.
std::string pointerReadout(const chart::Frame& frame, int x, int y);

}  // namespace vyr::app
