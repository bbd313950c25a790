// The figures of the catalogue objects: stars by magnitude class, deep-sky objects by type
// letter (each set pel by pel), and the solar-system bodies (disks, Saturn's ring, the Moon's
// phase, the comet), each with its optional name label at (x + 5, y - 5).
//
// Thread: the one drawing the chart.
#pragma once

#include <cstdint>
#include <string_view>

#include "settings/displayswitches.h"
#include "chart/canvas.h"
#include "chart/palette.h"

namespace vyr::chart {

// What the symbols read of the view besides the object.
struct SymbolView {
  float zoomDegrees = 0.0f;
  bool flipHorizontal = false;
  int moonPhaseIndex = 0;  // 0-7
  settings::DisplaySwitches display;
  // False: the figures alone; the labels are set afterwards where they fit (namefit.h).
  bool labels = true;
  const Palette* palette = &paletteOf(PaletteKind::kClassic);
};

// An object's name is used as a label only at this zoom or closer; a common name always.
inline constexpr float kNameLabelZoomDegrees = 10.0f;
// A label starts at (x + 5, y - 5) of its object's pel: two pels right of the widest figure.
inline constexpr int kLabelOffsetX = 5;
inline constexpr int kLabelOffsetY = -5;

// The label an object carries by the name rules (the names master switch, its class's
// switch, the common name at any zoom and the name only when zoomed in closely), and its
// colour; an empty text when it carries none. Solar-system bodies outside the body table
// and the Earth carry none.
struct SymbolLabel {
  std::string_view text;
  QRgb colour = 0;
};
SymbolLabel symbolLabel(const SymbolView& view, char displayType, std::string_view name,
                        std::string_view commonName);

// Star and deep-sky types ("0"-"9", A B C D G O P Q X); other types draw nothing.
void drawStarOrDeepSky(Canvas& canvas, const SymbolView& view, int x, int y, char displayType,
                       std::string_view name, std::string_view commonName);

// Solar-system objects (type "*"), chosen by the beginning of the name.
void drawSolarSystem(Canvas& canvas, const SymbolView& view, int x, int y, std::string_view name,
                     std::string_view commonName);

// Dispatch by display type, as the symbol pass does.
void drawSymbol(Canvas& canvas, const SymbolView& view, int x, int y, char displayType,
                std::string_view name, std::string_view commonName);

// What a display type is, in words ("Star", "Galaxy", "Solar-system body" ...); "Object" for
// a type the chart does not know.
const char* displayTypeName(char displayType);

// The colour of a star or deep-sky type, or 0 for a type that draws nothing.
QRgb symbolColour(char displayType, const Palette& palette = paletteOf(PaletteKind::kClassic));

}  // namespace vyr::chart
