// The palettes: every text of the readable one at least 4.5:1 on its sky, its line kinds
// told apart, and a chart in night vision red alone.
#include "chart/palette.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "chart/chartdraw.h"
#include "chartfixture.h"

namespace vyr::chart {
namespace {

TEST(Palette, ContrastRatiosAreTheStandardOnes) {
  EXPECT_NEAR(contrastRatio(CLR_WHITE, CLR_BLACK), 21.0, 1e-9);
  EXPECT_NEAR(contrastRatio(CLR_BLACK, CLR_BLACK), 1.0, 1e-9);
  EXPECT_NEAR(contrastRatio(CLR_DARKRED, CLR_BLACK), 1.92, 0.01);  // the classic names
}

TEST(Palette, EveryTextOfTheReadablePaletteStandsOut) {
  const Palette& p = paletteOf(PaletteKind::kReadable);
  const std::pair<const char*, QRgb> texts[] = {
      {"frame texts", p.frameText},    {"grid labels", p.gridLabel},      {"constellations", p.constellationName},
      {"north and east", p.mark},      {"bright stars", p.starBright},    {"stars 6", p.starMid},
      {"stars 7-9", p.starFaint},      {"asterisms", p.asterism},         {"bright nebulae", p.brightNebula},
      {"globulars", p.globular},       {"dark nebulae", p.darkNebula},    {"galaxies", p.galaxy},
      {"open clusters", p.openCluster}, {"planetaries", p.planetary},     {"quasars", p.quasar},
      {"nonexistent", p.nonexistent},  {"bodies", p.bodyLabel},
  };
  for (const auto& [what, colour] : texts) EXPECT_GE(contrastRatio(colour, p.background), 4.5) << what;
  // Each line kind by its colour and pattern together, and no two alike in both.
  const LineStyle lines[] = {p.grid, p.figure, p.boundary, p.ecliptic, p.galactic, p.meridian, p.horizon};
  std::set<QRgb> colours;
  for (const LineStyle& l : lines) colours.insert(l.colour);
  EXPECT_EQ(colours.size(), std::size(lines));
  EXPECT_EQ(p.horizon.pattern, LinePattern::kSolid);
  EXPECT_NE(p.ecliptic.pattern, p.horizon.pattern);
  EXPECT_TRUE(p.gridLabels && p.compass);
}

// The time strip is painted over the chart's top rows: a grid label there would sit under the
// date and times (the parallel of +30 degrees at the top left of a 100-degree field).
TEST(Palette, GridLabelsStayOutOfTheTimeStrip) {
  testing::SmallCatalogue sc;
  sc.add("Big", 6.0f, 0.0f, '0', "Big star");
  const Palette& p = paletteOf(PaletteKind::kReadable);
  for (float dec = -10.0f; dec <= 30.0f; dec += 2.5f) {
    ChartInputs in;
    in.frame = makeFrame(100.0f, 640, 480, 1.5f, dec, 0, 0, 2);
    in.siderealSeconds = 1.5f * 3600.0f;
    in.latitudeDegrees = 30.0;
    in.palette = PaletteKind::kReadable;
    in.display.set(settings::kNamesMaster, false);
    QImage image = testing::blackImage();
    drawChart(image, sc.cat, in);
    for (int y = 0; y < 15; ++y)
      for (int x = 0; x < image.width(); ++x)
        ASSERT_NE(image.pixel(x, y) & 0xffffff, p.gridLabel & 0xffffff) << "dec " << dec << " at " << x << "," << y;
  }
}

// A full chart of every line and name in night vision: no pel with more green or blue than
// a twentieth of its red.
TEST(Palette, NightVisionChartIsRedAlone) {
  testing::SmallCatalogue sc;
  sc.add("Big", 6.0f, 0.0f, '0', "Big star");
  sc.add("M 42", 5.6f, -5.4f, 'B', "Orion Nebula", 4.0f);
  sc.add("Galaxy", 6.3f, 3.0f, 'G', "A galaxy", 9.0f);
  sc.add("Moon", 6.5f, 5.0f, '*', "Moon", -10.0f);
  sc.add("Mars", 5.2f, 2.0f, '*', "Mars", 0.5f);
  sc.addLine(6.0f, 0.0f, 6.5f, 5.0f);
  sc.addLabel("ORI", 5.8f, 3.0f, 5.8f, 3.0f);
  for (const bool fit : {false, true}) {
    ChartInputs in;
    in.frame = makeFrame(40.0f, 640, 480, 6.0f, 0.0f, 0, 0, 2);
    in.siderealSeconds = 6.0f * 3600.0f;
    in.latitudeDegrees = 30.0;
    in.nameFit = fit;
    in.palette = PaletteKind::kNight;
    QImage image = testing::blackImage();
    drawChart(image, sc.cat, in);
    int lit = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        const QRgb c = image.pixel(x, y);
        if ((c & 0xffffff) != 0) ++lit;
        ASSERT_LE(qGreen(c) * 20, qRed(c)) << x << "," << y;
        ASSERT_LE(qBlue(c) * 20, qRed(c)) << x << "," << y;
      }
    EXPECT_GT(lit, 2000) << "the chart was drawn";
  }
}

// On a screen of device pixel ratio 2 the chart keeps its geometry: every figure and line is
// the one-ratio chart's, each pel a square of four, while the texts are drawn at the device's
// resolution (finer than squares of four).
TEST(HighDensity, FiguresDoubledTextsSharp) {
  testing::SmallCatalogue sc;
  sc.add("Big", 6.0f, 0.0f, '0', "Big star");
  sc.add("M 42", 5.6f, -5.4f, 'B', "Orion Nebula", 4.0f);
  sc.add("Mars", 5.2f, 2.0f, '*', "Mars", 0.5f);
  sc.addLine(6.0f, 0.0f, 6.5f, 5.0f);
  ChartInputs in;
  in.frame = makeFrame(40.0f, 320, 240, 6.0f, 0.0f, 0, 0, 1);
  in.siderealSeconds = 6.0f * 3600.0f;
  in.latitudeDegrees = 30.0;
  in.palette = PaletteKind::kClassic;
  in.display.set(settings::kNamesMaster, false);
  QImage one = testing::blackImage(320, 240);
  drawChart(one, sc.cat, in);
  QImage two(640, 480, QImage::Format_RGB32);
  two.setDevicePixelRatio(2.0);
  two.fill(Qt::black);
  drawChart(two, sc.cat, in);
  // Above the status line there are no texts: the same chart, pel for four pels.
  int lit = 0;
  for (int y = 0; y < 240 - 20; ++y)
    for (int x = 0; x < 320; ++x) {
      const QRgb c = one.pixel(x, y);
      lit += (c & 0xffffff) != 0;
      for (int d = 0; d < 4; ++d) ASSERT_EQ(two.pixel(2 * x + d % 2, 2 * y + d / 2), c) << x << "," << y;
    }
  EXPECT_GT(lit, 100);
  // The status line's glyphs: some square of four holds two colours.
  bool finer = false;
  for (int y = 240 - 16; y < 240 && !finer; ++y)
    for (int x = 0; x < 160 && !finer; ++x) {
      const QRgb a = two.pixel(2 * x, 2 * y);
      finer = a != two.pixel(2 * x + 1, 2 * y) || a != two.pixel(2 * x, 2 * y + 1) || a != two.pixel(2 * x + 1, 2 * y + 1);
    }
  EXPECT_TRUE(finer);
}

}  // namespace
}  // namespace vyr::chart
