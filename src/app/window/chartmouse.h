// What the mouse does to the chart: a drag moves the centre with the sky under the pointer,
// the wheel zooms about the pointer, and a pointer at rest over an object names it.
//
// Centres are in the catalogue's frame (hours, degrees); pointer offsets in widget pels
// (x right, y down). East is on the left and north up unless the chart is flipped.
//
// Thread: GUI.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <span>

#include "app/window/chartkeys.h"
#include "app/window/identify.h"
#include "chart/catalog.h"

namespace vyr::app {

struct ChartGeometry {
  float zoomDegrees;
  int width;  // pels
  bool flipHorizontal;
  bool flipVertical;
};

// The centre after the sky was dragged by (dx, dy) pels from where it stood at `start`:
// the point that was under the pointer stays under it (to the first order), the right
// ascension wrapped into 0-24, the declination held at the poles.
ChartCentre draggedCentre(ChartCentre start, int dx, int dy, const ChartGeometry& g);

// The centre after zooming from g.zoomDegrees to newZoomDegrees with the pointer (px, py)
// pels from the chart's centre, so that the sky under the pointer stays there.
ChartCentre zoomedCentre(ChartCentre centre, int px, int py, const ChartGeometry& g, float newZoomDegrees);

// The field after `steps` wheel notches (positive: in), each a tenth, held at 0.1 to 360 degrees.
float wheelZoom(float zoomDegrees, double steps);

// The drawn object nearest to (x, y) (chart pels, origin lower left) within radius pels, by
// its catalogue index; the first drawn of equally near ones.
std::optional<std::int32_t> nearestDrawnObject(std::span<const DrawnObject> drawn, std::int32_t x, std::int32_t y,
                                               int radius);

// The hover text of an object: its name (and its other name), type, magnitude, constellation.
QString hoverText(const chart::CatalogObject& object);

}  // namespace vyr::app
