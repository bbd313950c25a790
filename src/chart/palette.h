// The chart's colours and line patterns. Three palettes: "readable", the default, in which
// every text stands at least 4.5:1 against the black sky and each line kind has its own colour
// and pattern, with the grid labelled and a north and east mark; "classic", the sixteen-colour
// table the chart has always had (every line dotted but the figures, no grid labels, no
// marks); and night vision, dim red on black only.
//
//   const Palette& p = paletteOf(PaletteKind::kReadable);
//   canvas.text(x, y, "ORION", p.constellationName);
//
// Thread: any; the palettes are constants.
#pragma once

#include <QRgb>
#include <cstdint>

namespace vyr::chart {

enum class PaletteKind : std::int32_t { kReadable = 0, kClassic = 1, kNight = 2 };

enum class LinePattern {
  kDotted,   // a pel at every step along the line
  kSolid,    // the steps joined
  kDashed,   // five steps joined, three left out
  kDashDot,  // five steps joined, then a single dot between gaps
};

struct LineStyle {
  QRgb colour;
  LinePattern pattern;
};

struct Palette {
  QRgb background;       // the sky; black in every palette (the dotted lines rely on it)
  QRgb frameText;        // status line, mode text, time strip, centre cross, position marker
  LineStyle grid, figure, boundary, ecliptic, galactic, meridian, horizon;
  QRgb gridLabel;
  QRgb constellationName;
  QRgb mark;             // the north and east mark
  QRgb starBright;       // display types 0-5
  QRgb starMid;          // 6
  QRgb starFaint;        // 7-9
  // Deep-sky types A B C D G O P Q X, figures and labels.
  QRgb asterism, brightNebula, globular, darkNebula, galaxy, openCluster, planetary, quasar, nonexistent;
  QRgb bodyLabel;
  QRgb sun, mercury, venus, moonDark, moonLit, mars, jupiter, saturn, uranus, neptune, pluto, comet;
  bool gridLabels;       // hours and degrees where the grid meets the chart's edges
  bool compass;          // the north and east mark
};

const Palette& paletteOf(PaletteKind kind);

// The contrast ratio of two colours (WCAG relative luminance, sRGB): 1 to 21.
double contrastRatio(QRgb a, QRgb b);

// The palette's name in the profile ("readable", "classic") and back; anything else reads as
// the readable one. Night vision is a switch of its own over either.
const char* paletteName(PaletteKind kind);
PaletteKind paletteFromName(const char* name);

}  // namespace vyr::chart
