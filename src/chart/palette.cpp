/*
 * Holds the chart's three colour tables as compile-time constants and hands them out by kind.
 * Callers get a reference from paletteOf and read colours from it, so nothing is built or locked
 * per drawing. The name functions translate between a kind and its text form, and contrastRatio
 * measures two colours through luminance and channel, independently of the tables.
 */
#include "chart/palette.h"

#include <cmath>
#include <cstring>

#include "chart/colours.h"

namespace vyr::chart {
namespace {

// The top byte is set to 0xff, so the colour is opaque: rgb(70, 100, 190) gives 0xff4664be.
// Arguments must lie in 0 to 255, because nothing is masked and a larger one would spill into its
// neighbour's bits.
constexpr QRgb rgb(int r, int g, int b) {
  return 0xff000000u | (static_cast<QRgb>(r) << 16) | (static_cast<QRgb>(g) << 8) | static_cast<QRgb>(b);
}

using P = LinePattern;

// The values fill Palette by position, so they must follow its field order; two colours swapped
// here still compile. The closing pair switches off gridLabels and compass.
constexpr Palette kClassic{
    CLR_BLACK, CLR_RED,
    {CLR_BLUE, P::kDotted}, {CLR_DARKRED, P::kSolid}, {CLR_GREEN, P::kDotted}, {CLR_YELLOW, P::kDotted},
    {CLR_GREEN, P::kDotted}, {CLR_RED, P::kDotted}, {CLR_YELLOW, P::kDotted},
    CLR_BLUE, CLR_DARKRED, CLR_RED,
    CLR_WHITE, CLR_PALEGRAY, CLR_DARKGRAY,
    CLR_GREEN, CLR_RED, CLR_CYAN, CLR_DARKRED, CLR_YELLOW, CLR_GREEN, CLR_PINK, CLR_YELLOW, CLR_DARKRED,
    CLR_WHITE,
    CLR_YELLOW, CLR_YELLOW, CLR_BLUE, CLR_DARKGRAY, CLR_WHITE, CLR_RED, CLR_PALEGRAY, CLR_PALEGRAY, CLR_GREEN,
    CLR_BLUE, CLR_BROWN, CLR_CYAN,
    false, false,
};

// Lines in clearly different hues and patterns; texts light enough for 4.5:1 on black.
constexpr Palette kReadable{
    CLR_BLACK, rgb(255, 120, 120),
    {rgb(70, 100, 190), P::kDotted},   // grid: blue dots
    {rgb(60, 150, 160), P::kSolid},    // figures: teal lines
    {rgb(160, 115, 60), P::kDashed},   // boundaries: brown dashes
    {rgb(225, 200, 60), P::kDotted},   // ecliptic: yellow dots
    {rgb(165, 105, 215), P::kDashed},  // galactic plane: violet dashes
    {rgb(215, 80, 80), P::kDashDot},   // meridian: red dash-dot
    {rgb(80, 195, 90), P::kSolid},     // horizon: green line
    rgb(140, 170, 255), rgb(150, 205, 210), rgb(235, 235, 235),
    CLR_WHITE, CLR_PALEGRAY, rgb(150, 150, 150),
    rgb(110, 230, 110), rgb(255, 110, 110), CLR_CYAN, rgb(230, 150, 120), CLR_YELLOW, rgb(110, 230, 110),
    rgb(255, 120, 255), rgb(240, 240, 120), rgb(200, 140, 140),
    CLR_WHITE,
    CLR_YELLOW, rgb(230, 210, 120), rgb(150, 170, 255), rgb(110, 110, 110), CLR_WHITE, rgb(255, 100, 80),
    CLR_PALEGRAY, rgb(230, 215, 160), rgb(120, 220, 200), rgb(120, 150, 255), rgb(190, 170, 110), CLR_CYAN,
    true, true,
};

// Red alone, and dim: nothing to spoil the eyes' adaptation to the dark.
constexpr Palette kNight{
    CLR_BLACK, rgb(190, 0, 0),
    {rgb(70, 0, 0), P::kDotted}, {rgb(110, 0, 0), P::kSolid}, {rgb(90, 0, 0), P::kDashed},
    {rgb(120, 0, 0), P::kDotted}, {rgb(90, 0, 0), P::kDashed}, {rgb(110, 0, 0), P::kDashDot},
    {rgb(130, 0, 0), P::kSolid},
    rgb(150, 0, 0), rgb(170, 0, 0), rgb(170, 0, 0),
    rgb(230, 0, 0), rgb(180, 0, 0), rgb(130, 0, 0),
    rgb(160, 0, 0), rgb(170, 0, 0), rgb(170, 0, 0), rgb(140, 0, 0), rgb(170, 0, 0), rgb(160, 0, 0),
    rgb(170, 0, 0), rgb(150, 0, 0), rgb(130, 0, 0),
    rgb(200, 0, 0),
    rgb(230, 0, 0), rgb(190, 0, 0), rgb(190, 0, 0), rgb(70, 0, 0), rgb(200, 0, 0), rgb(190, 0, 0),
    rgb(190, 0, 0), rgb(190, 0, 0), rgb(170, 0, 0), rgb(170, 0, 0), rgb(150, 0, 0), rgb(190, 0, 0),
    true, true,
};

// Turns an 8-bit sRGB value into linear light from 0 to 1. Dark values take the straight branch:
// 10 / 255 is 0.039 and is divided by 12.92, while 11 / 255 is 0.043 and takes the power.
double channel(int c) {
  const double s = c / 255.0;
  return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
}

// The weights add up to 1, so black gives 0 and white 1; alpha plays no part.
double luminance(QRgb c) {
  return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
}

}  // namespace

const Palette& paletteOf(PaletteKind kind) {
  switch (kind) {
    case PaletteKind::kClassic: return kClassic;
    case PaletteKind::kNight: return kNight;
    case PaletteKind::kReadable: break;
  }
  // Reached by kReadable and by a value outside the enumeration, so a caller gets a usable table
  // in either case.
  return kReadable;
}

// Taking the larger luminance on top makes the order of the arguments irrelevant. The 0.05 keeps
// the divisor above zero: white on black gives 1.05 / 0.05 = 21.
double contrastRatio(QRgb a, QRgb b) {
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// kNight also yields "readable", so the name alone does not bring night vision back.
const char* paletteName(PaletteKind kind) { return kind == PaletteKind::kClassic ? "classic" : "readable"; }

PaletteKind paletteFromName(const char* name) {
  // The null test must come first, as strcmp needs a real string. The match is exact, case
  // included.
  return name && std::strcmp(name, "classic") == 0 ? PaletteKind::kClassic : PaletteKind::kReadable;
}

}  // namespace vyr::chart
