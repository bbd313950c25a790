/*
 * Turns pointer movement into new centres and fields, and finds and names the object under the
 * pointer. Drag and zoom share one conversion, pels divided by the projection's scale, because a
 * zoom is worked out as a drag by part of the pointer's offset. Nothing is stored here: the caller
 * passes the current centre and geometry and keeps the result.
 */
#include "app/window/chartmouse.h"

#include <QStringList>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "chart/chartdraw.h"
#include "chart/projection.h"
#include "chart/symbols.h"

namespace vyr::app {
namespace {

constexpr double kDegreesPerRadian = 180.0 / 3.14159265358979323846;

// Pels per degree at the centre, as the projection scales (R = 45 W / Z per radian).
double pelsPerDegree(const ChartGeometry& g) {
  const double zoom = chart::usableZoom(g.zoomDegrees);
  // A width of 0 counts as 1, so the scale that draggedCentre divides by is not zero.
  return static_cast<double>(chart::kScaleNumerator) * std::max(g.width, 1) / zoom / kDegreesPerRadian;
}

QString trimmed(std::string_view text) {
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())).trimmed();
}

}  // namespace

ChartCentre draggedCentre(ChartCentre start, int dx, int dy, const ChartGeometry& g) {
  const double scale = pelsPerDegree(g);
  // Content dragged to the right brings the sky east of it (on the left) to the centre.
  const double east = (g.flipHorizontal ? -dx : dx) / scale;
  const double north = (g.flipVertical ? -dy : dy) / scale;
  const double dec = std::clamp(static_cast<double>(start.decDegrees) + north, -90.0, 90.0);
  // A degree on the sky spans 1 / cos(dec) degrees of right ascension; the floor of 0.05 caps that
  // at 20 times near the poles.
  const double cosDec = std::max(std::cos(start.decDegrees / kDegreesPerRadian), 0.05);
  double ra = std::fmod(start.raHours + east / cosDec / 15.0, 24.0);
  // fmod keeps the sign, so -0.5 hours comes out as -0.5 and becomes 23.5 here.
  if (ra < 0.0) ra += 24.0;
  return {static_cast<float>(ra), static_cast<float>(dec)};
}

ChartCentre zoomedCentre(ChartCentre centre, int px, int py, const ChartGeometry& g, float newZoomDegrees) {
  // With usable fields of 10 and then 9 degrees keep is 0.1, so a pointer 100 pels right of the
  // centre acts as a drag of -10 pels. Zooming out makes keep negative and reverses the drag.
  const double keep = 1.0 - chart::usableZoom(newZoomDegrees) / chart::usableZoom(g.zoomDegrees);
  // The pointer's sky comes toward the centre by the share of the field that goes.
  return draggedCentre(centre, static_cast<int>(std::lround(-px * keep)), static_cast<int>(std::lround(-py * keep)), g);
}

float wheelZoom(float zoomDegrees, double steps) {
  const double z = chart::usableZoom(zoomDegrees) * std::pow(0.9, steps);
  return static_cast<float>(std::clamp(z, 0.1, 360.0));
}

std::optional<std::int32_t> nearestDrawnObject(std::span<const DrawnObject> drawn, std::int32_t x, std::int32_t y,
                                               int radius) {
  std::optional<std::int32_t> best;
  // The extra 1 goes with the strict comparison below: for radius 8 the limit is 65, so a distance
  // of exactly 8 (64) still counts.
  std::int64_t bestDistance = std::int64_t{radius} * radius + 1;
  for (const DrawnObject& o : drawn) {
    const std::int64_t dx = std::int64_t{x} - o.x, dy = std::int64_t{y} - o.y;
    const std::int64_t d = dx * dx + dy * dy;
    if (d < bestDistance) {
      bestDistance = d;
      best = o.catalogueIndex;
    }
  }
  return best;
}

QString hoverText(const chart::CatalogObject& o) {
  const QString name = trimmed(chart::objectName(o));
  const QString common = trimmed(chart::objectCommonName(o));
  QString title = common.isEmpty() ? name : common;
  if (!common.isEmpty() && common != name) title += QStringLiteral(" (") + name + QLatin1Char(')');
  QStringList lines{title, QString::fromUtf8(chart::displayTypeName(o.displayType))};
  // Types '0' to '9' show a magnitude even when it is 0.0; for other types 0 leaves the line out.
  const bool star = o.displayType >= '0' && o.displayType <= '9';
  if (star || o.magnitude != 0.0f)
    lines << QStringLiteral("Magnitude %1").arg(static_cast<double>(o.magnitude), 0, 'f', 1);
  const QString con = trimmed(std::string_view(o.constellation, strnlen(o.constellation, sizeof o.constellation)));
  if (!con.isEmpty()) lines << QStringLiteral("Constellation ") + con;
  return lines.join(QLatin1Char('\n'));
}

}  // namespace vyr::app
