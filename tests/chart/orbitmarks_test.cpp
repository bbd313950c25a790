// The orbit table's bodies on the chart: their places for a chart time, their figures where
// the projection puts them, and the display filter's solar-system switch.
#include <gtest/gtest.h>

#include "chart/chartdraw.h"
#include "chart/orbitbodies.h"
#include "chartfixture.h"

namespace vyr::chart {
namespace {

using testing::blackImage;
using testing::chartPel;
using testing::pelsOf;
using testing::within;

const char kPonsBrooks[] = "0012P         2024 04 21.1400  0.780798  0.954677  199.0213  255.8534   74.1916  20240404   5.0  6.0  12P/Pons-Brooks                                          MPEC 2024-G03";

TEST(OrbitMarks, PlacedForTheChartTimeAndDrawnThere) {
  std::string reason;
  const std::optional<ephem::MpcOrbit> comet = ephem::parseOrbitLine(kPonsBrooks, reason);
  ASSERT_TRUE(comet) << reason;
  setOrbitBodies({*comet});
  ASSERT_EQ(orbitBodies()->size(), 1u);
  ephem::EphemerisContext context;
  const ephem::ChartTime april{2024, 4, 21, 3 * 3600};
  const std::vector<OrbitMark> marks = orbitMarks(context, *orbitBodies(), april, ephem::makeSiteConstants(30.0, 97.0));
  ASSERT_EQ(marks.size(), 1u);
  // At perihelion 12P stood low in the evening sky in Taurus, about 3 h 28 m and +10 degrees.
  EXPECT_NEAR(marks[0].raHours, 3.47f, 0.3f);
  EXPECT_NEAR(marks[0].decDegrees, 10.0f, 3.0f);
  EXPECT_TRUE(marks[0].comet);

  const Frame frame = makeFrame(20.0f, 640, 480, marks[0].raHours, marks[0].decDegrees, 0, 0, 2);
  Pel pel;
  ASSERT_TRUE(projectObjectTo(frame, marks[0].raHours, marks[0].decDegrees, pel));
  settings::DisplaySwitches display;
  SymbolView view;
  view.display = display;
  QImage image = blackImage();
  {
    Canvas canvas(image);
    drawOrbitMarks(canvas, view, placeOrbitMarks(frame, settings::ObjectFilter{}, marks));
  }
  EXPECT_EQ(chartPel(image, pel.x, pel.y), CLR_CYAN);
  EXPECT_FALSE(within(pelsOf(image, CLR_WHITE), pel.x, pel.y - 20, pel.x + 200, pel.y + 20).empty());  // its name

  // With the solar-system type switched off in the display filter it is not drawn.
  settings::ObjectFilter off;
  off.groups[settings::kGroupSolarSystem].on = 0;
  QImage blank = blackImage();
  {
    Canvas canvas(blank);
    drawOrbitMarks(canvas, view, placeOrbitMarks(frame, off, marks));
  }
  EXPECT_TRUE(placeOrbitMarks(frame, off, marks).empty());
  EXPECT_TRUE(pelsOf(blank).empty());
  setOrbitBodies({});
}

}  // namespace
}  // namespace vyr::chart
