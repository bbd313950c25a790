// Names that fit: with the option on, the chart's labels are set after every symbol, the most
// important first (the solar-system bodies, then the stars and objects brighter than a limit
// that grows as the field narrows, then the constellation names, then the other objects from
// the brightest magnitude down), and a label whose box would overlap a label already set, the
// time strip, the status line or the mode text, or reach past the chart's edge, is left out.
// Symbols, lines and their order stay as they are; each label keeps its text, colour and
// place, except that one that would cross the chart's edge is moved inside beside its object,
// and a body's label, when its place is taken, moves to the first free one of five others
// about its symbol (left of it, or above or below on either side), so that two planets in
// conjunction are both named. Asterism names wait for a field where their stars stand apart,
// and bare catalogue numbers (HIP, HD, PGC ...) for one where they do.
//
//   LabelPlacer placer(canvas, frameTextBoxes(canvas, frame, report));
//   placer.addSymbolLabel(LabelKind::kObject, magnitude, true, x, y, "Betelgeuse", CLR_WHITE);
//   placer.addConstellationLabel(x, y, "ORION", CLR_DARKRED);
//   const std::vector<LabelOutcome> outcome = placer.place();   // draws the ones that fit
//
// Thread: the one drawing the chart.
#pragma once

#include <QRgb>
#include <string_view>
#include <vector>

#include "chart/canvas.h"

namespace vyr::chart {

// A star is an object too; among the brightest, the stars are named first (a cluster's
// name would stand on its brightest members).
enum class LabelKind { kSolarSystem, kConstellation, kObject, kStar };

// One label tried, in the order tried.
struct LabelOutcome {
  LabelKind kind = LabelKind::kObject;
  float magnitude = 0.0f;  // bodies and objects; 0 for constellation names
  bool measured = true;    // false for a deep-sky object whose magnitude is blank (read as 0)
  std::string_view text;   // as drawn: trailing blanks cut
  QRgb colour = 0;
  int x = 0, y = 0;        // the text's starting point: where it was set, or its own place
  PelBox box;              // the pels it covers there
  bool placed = false;
};

// The magnitude a star or object must be brighter than for its name to go before the
// constellation names: 1.5 (the first magnitude) at a field of 100 degrees, 2.5 magnitudes
// more for each tenth of that.
float brightLabelMagnitude(float zoomDegrees);

// Whether a's label is tried before b's: solar-system bodies, then stars and then other
// objects with a measured magnitude brighter than brightLimit, then constellation names,
// then the other stars and objects;
// bodies and objects by magnitude, the brighter first, an object without a measured
// magnitude after every measured one. Equal ones keep the order they were added in.
bool triedBefore(const LabelOutcome& a, const LabelOutcome& b, float brightLimit);

// The widest field, in degrees, at which an asterism is named, and at which a name that is
// only a number of a large survey catalogue (HIP, HD, PGC, SAO ...) is.
inline constexpr float kAsterismLabelZoomDegrees = 40.0f;
inline constexpr float kDesignationLabelZoomDegrees = 5.0f;
// Whether a label text is such a bare catalogue number ("HIP 27989", "PGC 2557").
bool surveyDesignation(std::string_view text);

class LabelPlacer {
 public:
  // keepClear: the frame texts no label may overlap; zoomDegrees: the chart's field, for
  // the bright limit.
  LabelPlacer(Canvas& canvas, std::vector<PelBox> keepClear, float zoomDegrees = 100.0f);

  // The label the name rules give the symbol at pel (x, y): its place starts at
  // (x + 5, y - 5). An empty text is not added.
  void addSymbolLabel(LabelKind kind, float magnitude, bool measured, int x, int y,
                      std::string_view text, QRgb colour);
  // A constellation name starting at (x, y).
  void addConstellationLabel(int x, int y, std::string_view text, QRgb colour);

  // Tries the labels in their order, draws each that fits and returns them all. A label
  // wholly outside the image is neither drawn nor kept clear of.
  std::vector<LabelOutcome> place();

 private:
  struct Entry {
    LabelOutcome label;
    int symbolX = 0, symbolY = 0;  // a body's pel, about which its label may move
  };
  void add(const LabelOutcome& label, int symbolX, int symbolY);

  Canvas& canvas_;
  std::vector<PelBox> keepClear_;
  float brightLimit_;
  std::vector<Entry> entries_;
};

}  // namespace vyr::chart
