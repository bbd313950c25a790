/*
 * Checks the chart's symbols by drawing one figure at a time on a black image and comparing the
 * resulting pels with exact counts, positions and colours. Most tests switch names off first,
 * since a label would add pels to the count; the label tests do the reverse and look for pels
 * beyond the figure. Positions are chart coordinates, with y growing upwards. The Canvas sits in
 * an inner block so that it is gone before the image is read.
 */
#include "chart/symbols.h"

#include <gtest/gtest.h>

#include "chart/canvas.h"
#include "chartfixture.h"

namespace vyr::chart {
namespace {

using testing::blackImage;
using testing::boxOf;
using testing::chartPel;
using testing::PelSet;
using testing::pelsOf;

// A view whose figures can be counted exactly: with the names master switch off, no label adds
// pels, whatever the zoom or the object's names.
SymbolView namesOff(float zoom = 30.0f) {
  SymbolView v;
  v.zoomDegrees = zoom;
  v.display.set(settings::kNamesMaster, false);
  return v;
}

// Draws a single symbol through drawSymbol and returns the pels it set, label included if the view
// allows one. The default place is far enough from the edges that no figure is clipped.
PelSet drawOne(char type, const SymbolView& view, const char* name = "Test",
               const char* common = "", int x = 100, int y = 200) {
  QImage image = blackImage();
  {
    Canvas canvas(image);
    drawSymbol(canvas, view, x, y, type, name, common);
  }
  return pelsOf(image);
}

// A filled disk of radius 3 has rows of 1, 5, 5, 7, 5, 5 and 1 pels, 29 in all. Comparing the full
// set with the white set shows that no pel has another colour.
TEST(Symbols, ClassZeroStarSetsItsTwentyNinePels) {
  QImage image = blackImage();
  {
    Canvas canvas(image);
    drawStarOrDeepSky(canvas, namesOff(), 100, 200, '0', "Sirius", "");
  }
  const PelSet pels = pelsOf(image);
  EXPECT_EQ(pels.size(), 29u);
  EXPECT_EQ(pels, pelsOf(image, CLR_WHITE));
  EXPECT_TRUE(pels.count({100, 203}) && pels.count({100, 197}));
  for (int x = 97; x <= 103; ++x) EXPECT_TRUE(pels.count({x, 200})) << x;
  const auto box = boxOf(pels);
  EXPECT_EQ(box.minX, 97);
  EXPECT_EQ(box.maxX, 103);
  EXPECT_EQ(box.minY, 197);
  EXPECT_EQ(box.maxY, 203);
}

// From class 5 on a star is a single pel, and its class shows in the colour alone: white, then
// pale gray, then dark gray. Types without a figure draw nothing; 'a' is not taken for 'A', which
// would give a green pel.
TEST(Symbols, FiguresAndColoursByType) {
  struct Case {
    char type;
    std::size_t pels;
    QRgb colour;
  } cases[] = {
      {'1', 21, CLR_WHITE},  {'2', 11, CLR_WHITE},     {'3', 9, CLR_WHITE},
      {'4', 5, CLR_WHITE},   {'5', 1, CLR_WHITE},      {'6', 1, CLR_PALEGRAY},
      {'7', 1, CLR_DARKGRAY}, {'8', 1, CLR_DARKGRAY},  {'9', 1, CLR_DARKGRAY},
      {'A', 1, CLR_GREEN},   {'B', 1, CLR_RED},        {'C', 1, CLR_CYAN},
      {'D', 1, CLR_DARKRED}, {'G', 1, CLR_YELLOW},     {'O', 1, CLR_GREEN},
      {'P', 1, CLR_PINK},    {'Q', 1, CLR_YELLOW},     {'X', 1, CLR_DARKRED},
      {'E', 0, 0},           {'\x10', 0, 0},           {'a', 0, 0},
  };
  for (const Case& c : cases) {
    QImage image = blackImage();
    {
      Canvas canvas(image);
      drawSymbol(canvas, namesOff(), 100, 200, c.type, "Test", "");
    }
    EXPECT_EQ(pelsOf(image).size(), c.pels) << c.type;
    // The types that draw nothing have no colour to compare; their count of 0 says it all.
    if (c.pels) {
      EXPECT_EQ(pelsOf(image, c.colour).size(), c.pels) << c.type;
    }
  }
  // The two-pel ring of class 1: its corners stay free.
  const PelSet one = drawOne('1', namesOff());
  // Offset (-2, +2) is a corner. A 5 by 5 square less its four corners gives the 21 pels of the
  // table.
  EXPECT_FALSE(one.count({98, 202}));
  EXPECT_TRUE(one.count({99, 202}));
}

TEST(Symbols, FiguresAtTheEdgeAreClipped) {
  // With the centre at (1, 1), offsets below -1 fall outside. The rows from -1 to 3 keep 4, 5, 4,
  // 4 and 1 pels, which makes the 18 below.
  const PelSet pels = drawOne('0', namesOff(), "Edge", "", 1, 1);
  for (auto [x, y] : pels) EXPECT_TRUE(x >= 0 && y >= 0);
  EXPECT_EQ(pels.size(), 18u);  // the columns and rows from -1 on
}

// The last two rows use a close zoom and a common name, so that the switch under test is the one
// thing that can hold the label back.
TEST(Symbols, LabelRule) {
  struct Case {
    float zoom;
    bool master;
    bool classSwitch;
    const char* common;
    bool labelled;
  } cases[] = {
      {10.0f, true, true, "", true},          // the name, zoomed in closely
      {10.5f, true, true, "", false},         // too wide for a bare name
      {100.0f, true, true, "Mira", true},     // a common name at any zoom
      {5.0f, false, true, "Mira", false},     // names master switch off
      {5.0f, true, false, "Mira", false},     // the class's switch off
  };
  for (const Case& c : cases) {
    SymbolView v;
    v.zoomDegrees = c.zoom;
    v.display.set(settings::kNamesMaster, c.master);
    v.display.set(settings::kNamesStars, c.classSwitch);
    const PelSet pels = drawOne('5', v, "HR 1234", c.common);
    // A class 5 star is one pel, so more than one means that a label was drawn.
    EXPECT_EQ(pels.size() > 1, c.labelled) << c.zoom << c.master << c.classSwitch << c.common;
  }
}

TEST(Symbols, LabelStartsFivePelsRightAndBelow) {
  SymbolView v;
  v.zoomDegrees = 30.0f;
  QImage image = blackImage();
  {
    Canvas canvas(image);
    // At zoom 30 a bare name would be left out, so it is the common name that brings the label
    // here.
    drawStarOrDeepSky(canvas, v, 100, 200, '5', "x", "HEX");
  }
  // Every label pel is right of x + 5 and on or above the baseline y - 5 ("HEX" has no
  // descender, so its lowest row stands on the baseline).
  PelSet label = pelsOf(image, CLR_WHITE);
  // The star is as white as its label and must be taken out, or it would set the box's left and
  // top edges.
  label.erase({100, 200});
  const auto box = boxOf(label);
  EXPECT_GE(box.minX, 105);
  // The two spare columns allow for blank space at the left of the first letter.
  EXPECT_LE(box.minX, 107);
  EXPECT_EQ(box.minY, 195);
  EXPECT_EQ(pelsOf(image).size(), pelsOf(image, CLR_WHITE).size());  // no anti-aliased pels
}

TEST(Symbols, NamesAreDrawnInTheTablesCodePage) {
  // "Tr\x8As" is "Très" in code page 437; drawn as the text "Très" is, and measured so.
  const auto drawn = [](const char* text) {
    QImage image = blackImage();
    PelBox box{};
    {
      Canvas canvas(image);
      canvas.text(50, 100, text, CLR_WHITE);
      box = canvas.textBox(50, 100, text);
    }
    return std::make_pair(pelsOf(image, CLR_WHITE), box.right);
  };
  // The hex escape ends at the s, which is no hex digit. A letter from a to f in that place would
  // be read as part of the escape.
  const auto stored = drawn("Tr\x8As");
  EXPECT_FALSE(stored.first.empty());
  EXPECT_NE(stored.first, drawn("Tr\x82s").first) << "\x8A is \u00e8 and \x82 is \u00e9, not two stand-ins alike";
  // The accented letter must also count in the measured width: four letters end further right than
  // three.
  EXPECT_GT(stored.second, drawn("Trs").second);
}

// Both objects share one view, so a label on the quasar type shows that the galaxies switch does
// not govern it.
TEST(Symbols, DeepSkyNameSwitchesDiffer) {
  SymbolView v;
  v.zoomDegrees = 5.0f;
  v.display.set(settings::kNamesGalaxies, false);
  EXPECT_EQ(drawOne('G', v, "NGC 224").size(), 1u);
  EXPECT_GT(drawOne('Q', v, "3C 273").size(), 1u);
}

// Marsh is drawn as Mars, so letters after a match are ignored, while sun draws nothing, so case
// matters.
TEST(Symbols, SolarSystemBodies) {
  struct Case {
    const char* name;
    std::size_t pels;
    QRgb colour;
  } cases[] = {
      {"Sun", 97, CLR_YELLOW},   {"Mercury", 37, CLR_YELLOW}, {"Venus", 69, CLR_BLUE},
      {"Mars", 37, CLR_RED},     {"Jupiter", 69, CLR_PALEGRAY}, {"Uranus", 37, CLR_GREEN},
      {"Neptune", 37, CLR_BLUE}, {"Pluto", 37, CLR_BROWN},    {"Marsh", 37, CLR_RED},
      {"Earth", 0, 0},           {"Ceres", 0, 0},             {"sun", 0, 0},
  };
  for (const Case& c : cases) {
    const PelSet pels = drawOne('*', SymbolView{}, c.name);  // all names on
    QImage image = blackImage();
    {
      Canvas canvas(image);
      drawSolarSystem(canvas, namesOff(), 100, 200, c.name, "");
    }
    EXPECT_EQ(pelsOf(image).size(), c.pels) << c.name;
    if (c.pels) {
      EXPECT_EQ(pelsOf(image, c.colour).size(), c.pels) << c.name;
    } else {
      EXPECT_TRUE(pels.empty()) << c.name << " has no label either";
    }
  }
}

TEST(Symbols, SaturnsRing) {
  QImage image = blackImage();
  {
    Canvas canvas(image);
    drawSolarSystem(canvas, namesOff(), 100, 200, "Saturn", "");
  }
  int ringRow = 0;
  // Each comparison adds 0 or 1. The 13 pels run from x 94 to 106, six to either side of the
  // centre.
  for (int x = 90; x <= 110; ++x) ringRow += chartPel(image, x, 200) == CLR_PALEGRAY;
  EXPECT_EQ(ringRow, 13);
  EXPECT_EQ(chartPel(image, 94, 200), CLR_PALEGRAY);
  EXPECT_EQ(chartPel(image, 106, 200), CLR_PALEGRAY);
  EXPECT_EQ(chartPel(image, 93, 200), CLR_BLACK);
}

TEST(Symbols, CometFigure) {
  // Come already gives the comet, and further text after Comet changes nothing.
  for (const char* name : {"Comet", "Comet West", "Come"}) {
    QImage image = blackImage();
    {
      Canvas canvas(image);
      drawSolarSystem(canvas, namesOff(), 100, 200, name, "");
    }
    const PelSet pels = pelsOf(image);
    EXPECT_EQ(pels.size(), 16u) << name;
    EXPECT_EQ(pelsOf(image, CLR_CYAN).size(), 16u) << name;
    // These pels lie up to the right and down to the left of the centre and pin which way the
    // figure points.
    EXPECT_TRUE(pels.count({102, 205}) && pels.count({104, 204}) && pels.count({99, 199}));
  }
}

TEST(Symbols, MoonPhases) {
  auto moon = [](int phase, bool flip) {
    SymbolView v = namesOff();
    v.moonPhaseIndex = phase;
    v.flipHorizontal = flip;
    QImage image = blackImage();
    {
      Canvas canvas(image);
      drawSolarSystem(canvas, v, 100, 200, "Moon", "");
    }
    return image;
  };
  // Phase 0: the dark disk alone.
  EXPECT_EQ(pelsOf(moon(0, false), CLR_DARKGRAY).size(), 97u);
  EXPECT_TRUE(pelsOf(moon(0, false), CLR_WHITE).empty());
  // Phase 4: a white disk of radius 5 over it.
  EXPECT_EQ(pelsOf(moon(4, false), CLR_WHITE).size(), 97u);
  // Phases k and 8 - k light the same number of pels on opposite sides, and a horizontal flip
  // swaps the side but keeps the count. At half Moon the middle column of 11 stays dark, which
  // leaves (97 - 11) / 2 = 43 lit.
  struct Case {
    int phase;
    bool flip;
    std::size_t lit;
    bool right;  // lit side
  } cases[] = {{1, false, 22, true}, {2, false, 43, true}, {3, false, 66, true},
               {5, false, 66, false}, {6, false, 43, false}, {7, false, 22, false},
               {1, true, 22, false}, {2, true, 43, false}, {6, true, 43, true}};
  for (const Case& c : cases) {
    const QImage image = moon(c.phase, c.flip);
    const PelSet lit = pelsOf(image, CLR_WHITE);
    EXPECT_EQ(lit.size(), c.lit) << c.phase << c.flip;
    const auto box = boxOf(lit);
    if (c.right) {
      // The disk spans x 95 to 105, so the lit part must reach the rim on its own side.
      EXPECT_EQ(box.maxX, 105) << c.phase;
    } else {
      EXPECT_EQ(box.minX, 95) << c.phase;
    }
  }
  // Half Moon: columns +1 to +5 lit, or -5 to -1 when flipped.
  for (int dx = 1; dx <= 5; ++dx) {
    EXPECT_EQ(chartPel(moon(2, false), 100 + dx, 200), CLR_WHITE);
    EXPECT_EQ(chartPel(moon(2, true), 100 - dx, 200), CLR_WHITE);
  }
  EXPECT_EQ(chartPel(moon(2, false), 100, 200), CLR_DARKGRAY);
}

}  // namespace
}  // namespace vyr::chart
