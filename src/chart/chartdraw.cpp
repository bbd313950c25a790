/*
 * Turns a catalogue and a set of inputs into one painted chart. drawChart first runs objectPass,
 * which leaves its result in the catalogue itself: each object kept holds its pel in chartX and
 * chartY, and the displayLink of entry n points to the n-th object drawn. The symbol and label
 * passes then walk n from 0 to drawnCount - 1 through those links, so they depend on the object
 * pass having run on the same catalogue with the same inputs. Painting goes from back to front on
 * one canvas, and names come either with the symbols or, with nameFit, after everything else.
 */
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

// A name that fills its field has no closing NUL, so strnlen stops at the field's size. The view
// points into the record and holds only while the record does.
std::string_view fixedText(const char* text, std::size_t size) {
  return std::string_view(text, strnlen(text, size));
}

void referenceLines(Canvas& canvas, const Catalogue& cat, const ChartInputs& in, const Palette& p) {
  const settings::DisplaySwitches& d = in.display;
  const Frame& f = in.frame;
  if (!d.on(settings::kLinesMaster)) return;
  if (d.on(settings::kGridLines)) drawGrid(canvas, f, p);
  if (d.on(settings::kConstellationLines) && cat.lines) {
    // The loaded count is capped at kLineCapacity, so a larger one cannot carry the loop further;
    // a count of 0 draws nothing.
    const std::int32_t n = std::min(cat.Vlin_cnt.load(), kLineCapacity);
    for (std::int32_t i = 0; i < n; ++i) {
      const CatalogSegment& s = cat.lines[i];
      drawFigureSegment(canvas, f, s.raHours1, s.decDegrees1, s.raHours2, s.decDegrees2, p);
    }
  }
  if (d.on(settings::kConstellationBoundaries) && cat.boundaries) {
    const std::int32_t n = std::min(cat.Vbdy_cnt.load(), kBoundaryCapacity);
    for (std::int32_t i = 0; i < n; ++i) {
      const CatalogSegment& s = cat.boundaries[i];
      drawBoundarySegment(canvas, f, s.raHours1, s.decDegrees1, s.raHours2, s.decDegrees2, p);
    }
  }
  if (d.on(settings::kEclipticPlane)) drawEcliptic(canvas, f, p);
  if (d.on(settings::kGalacticPlane)) drawGalacticPlane(canvas, f, p);
  if (d.on(settings::kMeridian)) drawMeridian(canvas, f, in.siderealSeconds, p);
  if (d.on(settings::kHorizon)) drawHorizon(canvas, f, in.siderealSeconds, in.latitudeDegrees, p);
}

// The grid's labels and the north and east mark, where the palette has them; their boxes,
// which the names that fit keep clear of.
std::vector<PelBox> frameMarks(Canvas& canvas, const ChartInputs& in, const Palette& p) {
  std::vector<PelBox> boxes;
  const settings::DisplaySwitches& d = in.display;
  if (p.compass) boxes.push_back(drawCompass(canvas, in.frame, p));
  if (p.gridLabels && d.on(settings::kLinesMaster) && d.on(settings::kGridLines)) {
    // The compass box, when there is one, is already in boxes here and is handed to
    // drawGridLabels, so the compass has to be drawn first.
    const std::vector<PelBox> labels = drawGridLabels(canvas, in.frame, p, boxes);
    boxes.insert(boxes.end(), labels.begin(), labels.end());
  }
  return boxes;
}

void constellationLabels(Canvas& canvas, const Catalogue& cat, const ChartInputs& in, const Palette& p) {
  if (!in.display.on(settings::kNamesMaster) || !in.display.on(settings::kConstellationNames)) return;
  if (!cat.labels) return;
  const std::int32_t n = std::min(cat.Vndx_cnt.load(), kLabelCapacity);
  for (std::int32_t i = 0; i < n; ++i) {
    const ConstellationLabel& l = cat.labels[i];
    drawConstellationLabel(canvas, in.frame, fixedText(l.name, sizeof l.name), l.raHours,
                           l.decDegrees, l.mirroredRaHours, l.mirroredDecDegrees, p);
  }
}

// A deep-sky object whose magnitude field is blank reads as 0; it is no brighter for that.
bool measuredMagnitude(const CatalogObject& object) {
  // Magnitude 0 is a real value for a star (a digit type) or a solar-system body. Type '3' at 0.0
  // therefore counts as measured, while type 'A' counts only when its magnitude is not 0.0.
  const bool star = object.displayType >= '0' && object.displayType <= '9';
  return star || object.displayType == '*' || object.magnitude != 0.0f;
}

// The common name a label shows: a body below the horizon says so.
std::string_view shownCommonName(const CatalogObject& o, const ChartInputs& in, std::deque<std::string>& storage) {
  std::string_view common = objectCommonName(o);
  // The cheap tests come first, so the horizon callback is asked only about bodies whose label
  // could change.
  if (o.displayType != '*' || !in.belowHorizon || !in.display.on(settings::kNamesMaster) ||
      !in.display.on(settings::kNamesSolarSystem))
    return common;
  // Only a label the name rules give anyway grows the words.
  if (common.empty() && in.frame.zoomDegrees > kNameLabelZoomDegrees) return common;
  if (!in.belowHorizon(o)) return common;
  // Without a common name the object's own name carries the words. Trailing blanks go first, so
  // "Moon  " gives "Moon below horizon".
  std::string text(common.empty() ? objectName(o) : common);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  // A deque's push_back leaves its existing elements where they are, so views returned for earlier
  // bodies stay valid. A vector could move its strings and leave those views dangling.
  storage.push_back(text + " below horizon");
  return storage.back();
}

// Names that fit: every label the name rules give, set after the symbols where it fits.
std::vector<LabelOutcome> labelsThatFit(Canvas& canvas, const Catalogue& cat, const ChartInputs& in,
                                        const SymbolView& view, std::int32_t drawnCount,
                                        const std::vector<PelBox>& marks, std::deque<std::string>& grownTexts) {
  // The frame's texts and the marks already drawn are gathered before the placer exists, because
  // it takes over the finished list.
  std::vector<PelBox> keepClear = frameTextBoxes(canvas, in.frame, in.telescopeReport);
  keepClear.insert(keepClear.end(), marks.begin(), marks.end());
  LabelPlacer placer(canvas, std::move(keepClear), in.frame.zoomDegrees);
  const float zoom = in.frame.zoomDegrees;
  for (std::int32_t n = 0; n < drawnCount; ++n) {
    const CatalogObject& o = *cat.objects[n].displayLink;
    if (o.displayType == 'A' && zoom > kAsterismLabelZoomDegrees) continue;
    const SymbolLabel l = symbolLabel(view, o.displayType, objectName(o), shownCommonName(o, in, grownTexts));
    // This tests the text symbolLabel chose, not the object's name, so it has to follow that call.
    if (zoom > kDesignationLabelZoomDegrees && surveyDesignation(l.text)) continue;
    const bool star = o.displayType >= '0' && o.displayType <= '9';
    const LabelKind kind = o.displayType == '*' ? LabelKind::kSolarSystem : star ? LabelKind::kStar : LabelKind::kObject;
    placer.addSymbolLabel(kind, o.magnitude, measuredMagnitude(o), o.chartX, o.chartY, l.text, l.colour);
  }
  if (in.display.on(settings::kNamesMaster) && in.display.on(settings::kConstellationNames) && cat.labels) {
    const std::int32_t n = std::min(cat.Vndx_cnt.load(), kLabelCapacity);
    for (std::int32_t i = 0; i < n; ++i) {
      const ConstellationLabel& l = cat.labels[i];
      // A constellation whose label has no pel in this frame yields an empty result and is not
      // offered to the placer.
      if (const auto p = constellationLabelPel(in.frame, l.raHours, l.decDegrees, l.mirroredRaHours,
                                               l.mirroredDecDegrees))
        placer.addConstellationLabel(p->x, p->y, fixedText(l.name, sizeof l.name), view.palette->constellationName);
    }
  }
  return placer.place();
}

}  // namespace

std::string_view objectName(const CatalogObject& object) {
  return fixedText(object.name, sizeof object.name);
}

std::string_view objectCommonName(const CatalogObject& object) {
  return fixedText(object.commonName, sizeof object.commonName);
}

std::string_view objectSecondName(const CatalogObject& object) {
  return fixedText(object.secondName, sizeof object.secondName);
}

// Filters, updates and projects in one sweep, building the list in place. The write index never
// passes the read index: if objects 0, 2 and 5 are kept, the links of entries 0, 1 and 2 point to
// them. Links from drawnCount on are not cleared and may be left from an earlier pass.
ObjectPassResult objectPass(Catalogue& cat, const ChartInputs& in) {
  ObjectPassResult result;
  if (!cat.objects) return result;
  const std::int32_t count = std::min(cat.Vdat_cnt.load(), cat.Vdat_max.load());
  CatalogObject* objects = cat.objects.get();
  std::int32_t drawn = 0;
  for (std::int32_t i = 0; i < count; ++i) {
    CatalogObject& object = objects[i];
    // Cleared before any test can skip the object, so one left out does not keep its position from
    // an earlier chart.
    object.chartX = 0;
    object.chartY = 0;
    // Filtering comes before the update, so a hidden body is never recomputed; with the Moon
    // filtered out, the phase figure stays 0.
    if (!passesFilter(in.displayFilter, object)) continue;
    if (object.displayType == '*' && in.updateSolarSystem) {
      const SolarSystemStep step = in.updateSolarSystem(object);
      // A step that reports -1 leaves the figure found earlier in the pass alone.
      if (step.moonPhaseIndex >= 0 && step.moonPhaseIndex <= 7) result.moonPhaseIndex = step.moonPhaseIndex;
      // Gathered before the draw test, since a body left out must still report this.
      result.outsideEphemeris = result.outsideEphemeris || step.outsideEphemeris;
      // A body whose place could not be computed is left out rather than drawn at the
      // table's placeholder position.
      if (!step.draw) continue;
    }
    Pel pel;
    // Projection follows the update because the update may rewrite raHours and decDegrees.
    if (!projectObjectTo(in.frame, object.raHours, object.decDegrees, pel)) continue;
    object.chartX = pel.x;
    object.chartY = pel.y;
    objects[drawn].displayLink = &object;
    ++drawn;
  }
  result.drawnCount = drawn;
  return result;
}

ChartResult drawChart(QImage& image, Catalogue& cat, const ChartInputs& in) {
  ChartResult result;
  const ObjectPassResult objects = objectPass(cat, in);
  result.drawnCount = objects.drawnCount;
  result.moonPhaseIndex = objects.moonPhaseIndex;
  result.outsideEphemeris = objects.outsideEphemeris;

  const Palette& palette = paletteOf(in.palette);
  Canvas canvas(image);
  canvas.fill(palette.background);
  drawFrameElements(canvas, in.frame, in.telescopeReport, in.afterStatusLine, palette);
  referenceLines(canvas, cat, in, palette);
  const std::vector<PelBox> marks = frameMarks(canvas, in, palette);
  // Every text from here on is a name.
  if (in.listLabels) canvas.setTextLog(&result.drawnLabels);
  // Drawn before the symbols, so symbols lie over the constellation names.
  if (!in.nameFit) constellationLabels(canvas, cat, in, palette);

  SymbolView view;
  view.zoomDegrees = in.frame.zoomDegrees;
  view.flipHorizontal = in.frame.flipHorizontal != 0;
  view.moonPhaseIndex = result.moonPhaseIndex;
  view.display = in.display;
  // With nameFit the symbols go without labels here; labelsThatFit sets them once all symbols and
  // orbit marks are down.
  view.labels = !in.nameFit;
  view.palette = &palette;
  for (std::int32_t n = 0; n < result.drawnCount; ++n) {
    const CatalogObject& object = *cat.objects[n].displayLink;
    drawSymbol(canvas, view, object.chartX, object.chartY, object.displayType, objectName(object),
               in.nameFit ? objectCommonName(object) : shownCommonName(object, in, *result.grownTexts));
  }
  result.orbitsDrawn = placeOrbitMarks(in.frame, in.displayFilter, in.orbitMarks);
  drawOrbitMarks(canvas, view, result.orbitsDrawn);
  if (in.nameFit) result.labels = labelsThatFit(canvas, cat, in, view, result.drawnCount, marks, *result.grownTexts);
  // The log points into result, so the canvas lets go of it before result is returned.
  canvas.setTextLog(nullptr);
  return result;
}

// Starts at 0, so displayListEntry gives null until a count is stored. objectPass and drawChart
// return their count without storing it here.
std::atomic<std::int32_t>& displayListCount() {
  static std::atomic<std::int32_t> count{0};
  return count;
}

const CatalogObject* displayListEntry(const Catalogue& cat, std::int32_t n) {
  // With a count of 3, entries 0 to 2 are served; a negative n, 3 and above, or an empty catalogue
  // give null.
  if (!cat.objects || n < 0 || n >= displayListCount().load() || n >= cat.Vdat_max.load())
    return nullptr;
  return cat.objects[n].displayLink;
}

}  // namespace vyr::chart
