// The chart of the bundled catalogue looks like the sky: Orion at zoom 30.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "chart/catalogloader.h"
#include "chart/chartdraw.h"
#include "coord/coordtext.h"
#include "chartfixture.h"

namespace vyr::chart {
namespace {

using testing::blackImage;
using testing::chartPel;

class Orion : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    cat_ = new Catalogue;
    status_ = testing::loadBundledCatalogue(*cat_);
  }
  static void TearDownTestSuite() { delete cat_; }

  static Catalogue* cat_;
  static CatalogLoadStatus status_;
};

Catalogue* Orion::cat_ = nullptr;
CatalogLoadStatus Orion::status_ = CatalogLoadStatus::Loaded;

struct Place {
  int x, y;
};

double distance(Place a, Place b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Some dark red (figure line) pel within one pel of the middle of a and b.
bool figureLineBetween(const QImage& image, Place a, Place b) {
  const int mx = (a.x + b.x) / 2, my = (a.y + b.y) / 2;
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx)
      if (chartPel(image, mx + dx, my + dy) == CLR_DARKRED) return true;
  return false;
}

TEST_F(Orion, StarsStandInTheirPlaces) {
  ASSERT_EQ(status_, CatalogLoadStatus::Loaded);
  ASSERT_GT(cat_->Vdat_cnt.load(), 1000);
  ChartInputs in;
  in.frame = makeFrame(30.0f, 640, 480, 5.6f, 0.0f, 0, 0, 1);
  in.display.set(settings::kNamesMaster, false);  // figures and lines, no names in the way
  in.palette = PaletteKind::kClassic;
  QImage image = blackImage();
  const ChartResult r = drawChart(image, *cat_, in);

  std::map<std::string, Place> drawn;
  for (std::int32_t n = 0; n < r.drawnCount; ++n) {
    const CatalogObject& o = *cat_->objects[n].displayLink;
    std::string name(objectName(o));
    coord::trimBlanks(name);
    drawn.emplace(name, Place{o.chartX, o.chartY});
  }
  for (const char* star : {"Alp Ori", "Bet Ori", "Gam Ori", "Del Ori", "Eps Ori", "Zet Ori", "Kap Ori"})
    ASSERT_TRUE(drawn.count(star)) << star;
  const Place betelgeuse = drawn["Alp Ori"], rigel = drawn["Bet Ori"], bellatrix = drawn["Gam Ori"];
  const Place mintaka = drawn["Del Ori"], alnilam = drawn["Eps Ori"], alnitak = drawn["Zet Ori"];
  const Place saiph = drawn["Kap Ori"];

  // East is left, north is up: Betelgeuse upper left, Rigel lower right.
  EXPECT_LT(betelgeuse.x, rigel.x);
  EXPECT_GT(betelgeuse.y, rigel.y);
  EXPECT_GT(bellatrix.x, betelgeuse.x);
  EXPECT_LT(saiph.x, rigel.x);
  // The belt runs between the shoulders and the feet, Mintaka west, Alnitak east, nearly straight.
  for (Place belt : {mintaka, alnilam, alnitak}) {
    EXPECT_LT(belt.y, betelgeuse.y);
    EXPECT_GT(belt.y, rigel.y);
  }
  EXPECT_GT(mintaka.x, alnilam.x);
  EXPECT_GT(alnilam.x, alnitak.x);
  const double span = distance(mintaka, alnitak);
  EXPECT_NEAR(distance(mintaka, alnilam) + distance(alnilam, alnitak), span, 1.5);
  EXPECT_NEAR(distance(mintaka, alnilam), distance(alnilam, alnitak), 0.25 * span);
  // About 2.7 degrees from Mintaka to Alnitak at 640 / 30 x 45 / (180 / pi) ~ 16.8 pels a degree.
  EXPECT_NEAR(span, 2.74 * 16.8, 6.0);

  // Class 0 stars are white disks; the figure lines join the shoulders and run to the belt.
  EXPECT_EQ(chartPel(image, betelgeuse.x + 3, betelgeuse.y), CLR_WHITE);
  EXPECT_EQ(chartPel(image, rigel.x, rigel.y - 3), CLR_WHITE);
  EXPECT_TRUE(figureLineBetween(image, betelgeuse, bellatrix));
  EXPECT_TRUE(figureLineBetween(image, mintaka, alnilam));
  EXPECT_FALSE(figureLineBetween(image, betelgeuse, rigel));  // no line across the middle
}

}  // namespace
}  // namespace vyr::chart
