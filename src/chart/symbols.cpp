/*
 * Turns a display type and a pel position into a small figure and an optional name label on the
 * canvas. Drawing splits first on the type: '*' resolves the name to a solar-system body, while
 * any other character is looked up as a star digit or a deep-sky letter. Both branches reject what
 * they don't know, then write the label, then set the figure. The label rules are also reachable
 * without drawing, so labels can be placed separately with the same text and colour. Nothing here
 * keeps state between calls; zoom, switches, flip, Moon phase and palette all come in through the
 * view.
 */
#include "chart/symbols.h"

#include <iterator>

#include "chart/colours.h"
#include "ephem/solarsystem.h"

namespace vyr::chart {
namespace {

using settings::DisplaySwitch;

// One row of a figure: the pels (x + from .. x + to, y + dy).
struct Span {
  int dy;
  // Both ends are inclusive, so {0, -3, 3} sets seven pels and {3, 0, 0} sets one.
  int from;
  int to;
};

// The row count is deduced from the array, so a figure can gain rows without a change at its
// callers. Only the horizontal offset is multiplied by mirror: the span {0, 4, 5} covers x + 4 to
// x + 5, or x - 5 to x - 4 with mirror -1.
template <std::size_t N>
void setSpans(Canvas& canvas, int x, int y, const Span (&spans)[N], QRgb colour, int mirror = 1) {
  for (const Span& s : spans)
    for (int dx = s.from; dx <= s.to; ++dx) canvas.setPel(x + mirror * dx, y + s.dy, colour);
}

// Star figures, rows from the top.
constexpr Span kClass0[] = {{3, 0, 0},   {2, -2, 2},  {1, -2, 2}, {0, -3, 3},
                            {-1, -2, 2}, {-2, -2, 2}, {-3, 0, 0}};                       // 29 pels
constexpr Span kClass1[] = {{2, -1, 1}, {1, -2, 2}, {0, -2, 2}, {-1, -2, 2}, {-2, -1, 1}};  // 21
constexpr Span kClass2[] = {{1, -1, 1}, {0, -2, 2}, {-1, -1, 1}};                           // 11
constexpr Span kClass3[] = {{1, -1, 1}, {0, -1, 1}, {-1, -1, 1}};                           // 9
constexpr Span kClass4[] = {{1, 0, 0}, {0, -1, 1}, {-1, 0, 0}};                             // 5
// Serves star classes 5 to 9 and the deep-sky letters, which therefore differ on the chart by
// colour alone.
constexpr Span kOnePel[] = {{0, 0, 0}};

// The comet: a three-by-three head with a forked tail toward the upper right (16 pels).
constexpr Span kComet[] = {{5, 2, 2},   {4, 2, 2},  {4, 4, 4},  {3, 1, 1},  {3, 3, 3},
                           {2, 1, 2},   {1, -1, 1}, {0, -1, 1}, {-1, -1, 1}};

// The Moon's lit part on the waxing side (right); mirrored for the waning side.
constexpr Span kCrescent[] = {{5, 1, 2},  {4, 3, 3},  {3, 3, 4},   {2, 3, 5},  {1, 4, 5}, {0, 4, 5},
                              {-1, 4, 5}, {-2, 3, 5}, {-3, 3, 4}, {-4, 3, 3}, {-5, 1, 2}};  // 22
// Starts at column 1, so the centre column stays dark whichever way the half is mirrored.
constexpr Span kHalf[] = {{5, 1, 2},  {4, 1, 3},  {3, 1, 4},  {2, 1, 5},   {1, 1, 5}, {0, 1, 5},
                          {-1, 1, 5}, {-2, 1, 5}, {-3, 1, 4}, {-4, 1, 3}, {-5, 1, 2}};      // 43
constexpr Span kGibbous[] = {{5, 0, 2},   {4, -1, 3},  {3, -1, 4},  {2, -1, 5},
                             {1, -2, 5},  {0, -2, 5},  {-1, -2, 5}, {-2, -1, 5},
                             {-3, -1, 4}, {-4, -1, 3}, {-5, 0, 2}};                         // 66

// The colour is a pointer to a palette member, not a value, so one constant table serves whichever
// palette the view carries.
struct TypeStyle {
  char type;
  QRgb Palette::*colour;
  DisplaySwitch nameSwitch;
};

// A letter missing from this table gets colour 0 and so neither figure nor label. The wording for
// a type is kept separately in displayTypeName, so a new letter needs an entry in both.
constexpr TypeStyle kDeepSkyStyles[] = {
    {'A', &Palette::asterism, settings::kNamesAsterisms},
    {'B', &Palette::brightNebula, settings::kNamesBrightNebulae},
    {'C', &Palette::globular, settings::kNamesGlobulars},
    {'D', &Palette::darkNebula, settings::kNamesDarkNebulae},
    {'G', &Palette::galaxy, settings::kNamesGalaxies},
    {'O', &Palette::openCluster, settings::kNamesOpenClusters},
    {'P', &Palette::planetary, settings::kNamesPlanetaries},
    {'Q', &Palette::quasar, settings::kNamesQuasars},
    {'X', &Palette::nonexistent, settings::kNamesNonexistent},
};

// Null for a letter outside the table, and also for digits and '*'.
const TypeStyle* deepSkyStyle(char type) {
  for (const TypeStyle& s : kDeepSkyStyles)
    if (s.type == type) return &s;
  return nullptr;
}

// The label rule shared by every symbol: the common name at any zoom, else the name only
// when the chart is zoomed in closely.
std::string_view labelText(const SymbolView& view, DisplaySwitch nameSwitch, std::string_view name,
                           std::string_view commonName) {
  if (!view.display.on(settings::kNamesMaster) || !view.display.on(nameSwitch)) return {};
  if (!commonName.empty()) return commonName;
  // The limit itself counts as close: a zoom of 10.0 degrees gives the name, 10.5 gives an empty
  // text.
  if (view.zoomDegrees <= kNameLabelZoomDegrees) return name;
  return {};
}

// Shared by the label and the figure, so a body refused one is refused the other too.
bool labelledBody(ephem::SolarSystemBody body) {
  return body != ephem::SolarSystemBody::kNone && body != ephem::SolarSystemBody::kEarth;
}

void label(Canvas& canvas, const SymbolView& view, int x, int y, char displayType,
           std::string_view name, std::string_view commonName) {
  if (!view.labels) return;
  const SymbolLabel l = symbolLabel(view, displayType, name, commonName);
  if (!l.text.empty()) canvas.text(x + kLabelOffsetX, y + kLabelOffsetY, l.text, l.colour);
}

}  // namespace

// The text is a view of the name or common name passed in, so that storage must outlive the
// result. The colour may be set while the text is empty, so callers must test the text. '*' is
// handled first because symbolColour knows no colour for it.
SymbolLabel symbolLabel(const SymbolView& view, char displayType, std::string_view name,
                        std::string_view commonName) {
  if (displayType == '*') {
    if (!labelledBody(ephem::solarSystemBodyFromName(name))) return {};
    return {labelText(view, settings::kNamesSolarSystem, name, commonName), view.palette->bodyLabel};
  }
  const QRgb colour = symbolColour(displayType, *view.palette);
  // This return also protects the lookup below: a non-digit that gets past it took its colour from
  // the table, so deepSkyStyle can't be null there.
  if (colour == 0) return {};
  const bool star = displayType >= '0' && displayType <= '9';
  const DisplaySwitch nameSwitch = star ? settings::kNamesStars : deepSkyStyle(displayType)->nameSwitch;
  return {labelText(view, nameSwitch, name, commonName), colour};
}

const char* displayTypeName(char displayType) {
  if (displayType >= '0' && displayType <= '9') return "Star";
  switch (displayType) {
    case '*': return "Solar-system body";
    case 'A': return "Asterism";
    case 'B': return "Bright nebula";
    case 'C': return "Globular cluster";
    case 'D': return "Dark nebula";
    case 'G': return "Galaxy";
    case 'O': return "Open cluster";
    case 'P': return "Planetary nebula";
    case 'Q': return "Quasar";
    case 'X': return "Nonexistent object";
    default: return "Object";
  }
}

// Zero doubles as the mark for an unknown type, so a palette entry of 0 would make its objects
// vanish. Classes 5 and 6 have the same one-pel figure and are told apart only by taking different
// palette entries.
QRgb symbolColour(char displayType, const Palette& palette) {
  if (displayType >= '0' && displayType <= '5') return palette.starBright;
  if (displayType == '6') return palette.starMid;
  if (displayType >= '7' && displayType <= '9') return palette.starFaint;
  if (const TypeStyle* s = deepSkyStyle(displayType)) return palette.*(s->colour);
  return 0;
}

void drawStarOrDeepSky(Canvas& canvas, const SymbolView& view, int x, int y, char displayType,
                       std::string_view name, std::string_view commonName) {
  const QRgb colour = symbolColour(displayType, *view.palette);
  if (colour == 0) return;
  label(canvas, view, x, y, displayType, name, commonName);
  switch (displayType) {
    case '0': setSpans(canvas, x, y, kClass0, colour); break;
    case '1': setSpans(canvas, x, y, kClass1, colour); break;
    case '2': setSpans(canvas, x, y, kClass2, colour); break;
    case '3': setSpans(canvas, x, y, kClass3, colour); break;
    case '4': setSpans(canvas, x, y, kClass4, colour); break;
    default: setSpans(canvas, x, y, kOnePel, colour); break;
  }
}

void drawSolarSystem(Canvas& canvas, const SymbolView& view, int x, int y, std::string_view name,
                     std::string_view commonName) {
  using ephem::SolarSystemBody;
  struct Disk {
    SolarSystemBody body;
    int radius;
    QRgb Palette::*colour;
  };
  // The comet has no row since it is drawn from spans and returns before the search. The Moon's
  // row holds its dark colour; the lit part comes later.
  constexpr Disk kDisks[] = {
      {SolarSystemBody::kSun, 5, &Palette::sun},         {SolarSystemBody::kMercury, 3, &Palette::mercury},
      {SolarSystemBody::kVenus, 4, &Palette::venus},     {SolarSystemBody::kMoon, 5, &Palette::moonDark},
      {SolarSystemBody::kMars, 3, &Palette::mars},       {SolarSystemBody::kJupiter, 4, &Palette::jupiter},
      {SolarSystemBody::kSaturn, 3, &Palette::saturn},   {SolarSystemBody::kUranus, 3, &Palette::uranus},
      {SolarSystemBody::kNeptune, 3, &Palette::neptune}, {SolarSystemBody::kPluto, 3, &Palette::pluto},
  };
  const Palette& p = *view.palette;

  const SolarSystemBody body = ephem::solarSystemBodyFromName(name);
  if (!labelledBody(body)) return;

  label(canvas, view, x, y, '*', name, commonName);
  if (body == SolarSystemBody::kComet) {
    setSpans(canvas, x, y, kComet, p.comet);
    return;
  }
  for (const Disk& d : kDisks)
    if (d.body == body) canvas.fillDisk(x, y, d.radius, p.*(d.colour));

  // The disk has radius 3, so the line shows about three pels beyond it on either side.
  if (body == SolarSystemBody::kSaturn) canvas.line(x - 6, y, x + 6, y, p.saturn);
  if (body == SolarSystemBody::kMoon) {
    // Phases 1-3 wax (lit on the right), 5-7 wane; flipping the chart mirrors them.
    const int mirror = view.flipHorizontal ? -1 : 1;
    // The lit spans go over the dark disk already filled, so this must stay after the disk loop.
    // Unflipped, phase 5 uses mirror -1, which moves the gibbous row -2 to 5 to columns -5 to 2;
    // on a flipped chart the two signs cancel and the figure is lit on the right.
    switch (view.moonPhaseIndex) {
      case 1: setSpans(canvas, x, y, kCrescent, p.moonLit, mirror); break;
      case 2: setSpans(canvas, x, y, kHalf, p.moonLit, mirror); break;
      case 3: setSpans(canvas, x, y, kGibbous, p.moonLit, mirror); break;
      // A full disk is symmetric, so it needs no mirroring; its radius must match the Moon's in
      // the table or a dark rim would show.
      case 4: canvas.fillDisk(x, y, 5, p.moonLit); break;
      case 5: setSpans(canvas, x, y, kGibbous, p.moonLit, -mirror); break;
      case 6: setSpans(canvas, x, y, kHalf, p.moonLit, -mirror); break;
      case 7: setSpans(canvas, x, y, kCrescent, p.moonLit, -mirror); break;
      default: break;  // 0: new Moon, the dark disk alone
    }
  }
}

// '*' has to be split off here, because the star and deep-sky path would find colour 0 for it and
// draw nothing.
void drawSymbol(Canvas& canvas, const SymbolView& view, int x, int y, char displayType,
                std::string_view name, std::string_view commonName) {
  if (displayType == '*') {
    drawSolarSystem(canvas, view, x, y, name, commonName);
  } else {
    drawStarOrDeepSky(canvas, view, x, y, displayType, name, commonName);
  }
}

}  // namespace vyr::chart
