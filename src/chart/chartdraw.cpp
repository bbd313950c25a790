#include "chart/chartdraw.h"

#include <cmath>
#include <cstring>

#include "chart/canvas.h"
#include "chart/charttexts.h"
#include "chart/colours.h"
#include "chart/referencelines.h"
#include "chart/symbols.h"

namespace vyr::chart {
namespace {

std::string_view fixedText(const char* text, std::size_t size) {
  return std::string_view(text, strnlen(text, size));
}

void referenceLines(Canvas& canvas, const Catalogue& cat, const ChartInputs& in) {
  const settings::DisplaySwitches& d = in.display;
  const Frame& f = in.frame;
  if (!d.on(settings::kLinesMaster)) return;
  if (d.on(settings::kGridLines)) drawGrid(canvas, f);
  if (d.on(settings::kConstellationLines) && cat.lines) {
    const std::int32_t n = std::min(cat.Vlin_cnt.load(), kLineCapacity);
    for (std::int32_t i = 0; i < n; ++i) {
      const CatalogSegment& s = cat.lines[i];
      drawFigureSegment(canvas, f, s.raHours1, s.decDegrees1, s.raHours2, s.decDegrees2);
    }
  }
  if (d.on(settings::kConstellationBoundaries) && cat.boundaries) {
    const std::int32_t n = std::min(cat.Vbdy_cnt.load(), kBoundaryCapacity);
    for (std::int32_t i = 0; i < n; ++i) {
      const CatalogSegment& s = cat.boundaries[i];
      drawBoundarySegment(canvas, f, s.raHours1, s.decDegrees1, s.raHours2, s.decDegrees2);
    }
  }
  if (d.on(settings::kEclipticPlane)) drawEcliptic(canvas, f);
  if (d.on(settings::kGalacticPlane)) drawGalacticPlane(canvas, f);
  if (d.on(settings::kMeridian)) drawMeridian(canvas, f, in.siderealSeconds);
  if (d.on(settings::kHorizon)) drawHorizon(canvas, f, in.siderealSeconds, in.latitudeDegrees);
}

void constellationLabels(Canvas& canvas, const Catalogue& cat, const ChartInputs& in) {
  if (!in.display.on(settings::kNamesMaster) || !in.display.on(settings::kConstellationNames)) return;
  if (!cat.labels) return;
  const std::int32_t n = std::min(cat.Vndx_cnt.load(), kLabelCapacity);
  for (std::int32_t i = 0; i < n; ++i) {
    const ConstellationLabel& l = cat.labels[i];
    drawConstellationLabel(canvas, in.frame, fixedText(l.name, sizeof l.name), l.raHours,
                           l.decDegrees, l.mirroredRaHours, l.mirroredDecDegrees);
  }
}

}  // namespace

std::string_view objectName(const CatalogObject& object) {
  return fixedText(object.name, sizeof object.name);
}

std::string_view objectCommonName(const CatalogObject& object) {
  return fixedText(object.commonName, sizeof object.commonName);
}

std::int32_t objectPass(Catalogue& cat, const ChartInputs& in) {
  if (!cat.objects) return 0;
  const std::int32_t count = std::min(cat.Vdat_cnt.load(), cat.Vdat_max.load());
  CatalogObject* objects = cat.objects.get();
  std::int32_t drawn = 0;
  for (std::int32_t i = 0; i < count; ++i) {
    CatalogObject& object = objects[i];
    object.chartX = 0;
    object.chartY = 0;
    if (!passesFilter(in.displayFilter, object)) continue;
    if (object.displayType == '*') {
      // A body whose place could not be computed is left out rather than drawn at the
      // table's placeholder position.
      if (in.updateSolarSystem && !in.updateSolarSystem(object)) continue;
    }
    Pel pel;
    if (!projectObjectTo(in.frame, object.raHours, object.decDegrees, pel)) continue;
    object.chartX = pel.x;
    object.chartY = pel.y;
    objects[drawn].displayLink = &object;
    ++drawn;
  }
  return drawn;
}

ChartResult drawChart(QImage& image, Catalogue& cat, const ChartInputs& in) {
  ChartResult result;
  result.drawnCount = objectPass(cat, in);

  Canvas canvas(image);
  canvas.fill(kChartBackground);
  drawFrameElements(canvas, in.frame, in.telescopeReport, in.afterStatusLine);
  referenceLines(canvas, cat, in);
  constellationLabels(canvas, cat, in);

  SymbolView view;
  view.zoomDegrees = in.frame.zoomDegrees;
  view.flipHorizontal = in.frame.flipHorizontal != 0;
  view.moonPhaseIndex = in.moonPhaseIndex ? in.moonPhaseIndex->load() : 0;
  view.display = in.display;
  for (std::int32_t n = 0; n < result.drawnCount; ++n) {
    const CatalogObject& object = *cat.objects[n].displayLink;
    drawSymbol(canvas, view, object.chartX, object.chartY, object.displayType, objectName(object),
               objectCommonName(object));
  }
  return result;
}

std::atomic<std::int32_t>& displayListCount() {
  static std::atomic<std::int32_t> count{0};
  return count;
}

const CatalogObject* displayListEntry(const Catalogue& cat, std::int32_t n) {
  if (!cat.objects || n < 0 || n >= displayListCount().load() || n >= cat.Vdat_max.load())
    return nullptr;
  return cat.objects[n].displayLink;
}

}  // namespace vyr::chart
