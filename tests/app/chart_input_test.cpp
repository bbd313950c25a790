// The chart window's arrow-key arithmetic and the identify hit test.
#include <gtest/gtest.h>

#include "app/window/chartkeys.h"
#include "app/window/identify.h"
#include "chart/viewstate.h"

namespace vyr::app {
namespace {

TEST(ArrowKeys, StepWrapAndClamp) {
  const struct {
    float ra, dec, zoom;
    ArrowKey key;
    float wantRa, wantDec;
  } cases[] = {
      {0.05f, 0.0f, 30.0f, ArrowKey::Right, 23.95f, 0.0f},  // through 0 into the previous day
      {23.95f, 0.0f, 30.0f, ArrowKey::Left, 0.05f, 0.0f},   // through 24
      {23.9f, 0.0f, 30.0f, ArrowKey::Left, 24.0f, 0.0f},    // 24 exactly is not past 24
      {0.1f, 0.0f, 30.0f, ArrowKey::Right, 0.0f, 0.0f},     // 0 exactly stays
      {12.0f, 0.0f, 100.0f, ArrowKey::Left, 12.0f + 100.0f / 300.0f, 0.0f},
      {5.0f, 89.0f, 100.0f, ArrowKey::Up, 5.0f, 90.0f},     // held at the pole, not 94
      {5.0f, -88.0f, 100.0f, ArrowKey::Down, 5.0f, -90.0f},
      {5.0f, 10.0f, 100.0f, ArrowKey::Down, 5.0f, 5.0f},
  };
  for (const auto& c : cases) {
    const ChartCentre got = moveCentre({c.ra, c.dec}, c.key, c.zoom);
    EXPECT_NEAR(got.raHours, c.wantRa, 1e-5) << c.ra << " " << static_cast<int>(c.key);
    EXPECT_NEAR(got.decDegrees, c.wantDec, 1e-5) << c.dec << " " << static_cast<int>(c.key);
  }
}

TEST(ArrowKeys, ActOnlyInManualAndClock) {
  EXPECT_FALSE(arrowsActInMode(chart::kModeNone));
  EXPECT_TRUE(arrowsActInMode(chart::kModeManual));
  EXPECT_TRUE(arrowsActInMode(chart::kModeClocking));
  EXPECT_FALSE(arrowsActInMode(chart::kModeTelescope));
}

TEST(IdentifyHits, WithinTwoPelsEachWayInDrawingOrder) {
  const DrawnObject drawn[] = {
      {100, 100, 7},  // on the point
      {102, 98, 3},   // 2 pels off each way: a hit
      {103, 100, 9},  // 3 pels off in x: no hit
      {100, 97, 4},   // 3 pels off in y: no hit
      {98, 102, 5},   // a hit, after 3 in drawing order
  };
  EXPECT_EQ(collectIdentifyHits(drawn, 100, 100), (std::vector<std::int32_t>{7, 3, 5}));
  EXPECT_TRUE(collectIdentifyHits(drawn, 200, 200).empty());
  EXPECT_TRUE(collectIdentifyHits({}, 0, 0).empty());
}

TEST(IdentifyHits, NoneWithinTwoPelsTakesTheNearestWithinEight) {
  // 4 pels beside a star is no hit within 2 pels, but the star is the nearest.
  const DrawnObject drawn[] = {{100, 100, 7}, {106, 100, 3}, {90, 90, 5}};
  const std::pair<std::pair<int, int>, std::vector<std::int32_t>> cases[] = {
      {{104, 100}, {3}},  // 2 pels from 3: a hit as ever, 7 four pels off is not
      {{96, 100}, {7}},   // 4 from 7
      {{108, 104}, {3}},  // 2 and 4 from 3, nearer than 7
      {{100, 108}, {7}},  // exactly 8
      {{100, 109}, {}},   // 9: too far from all
      {{95, 95}, {7}},    // equally near 7 and 5: the first drawn
  };
  for (const auto& [point, expected] : cases)
    EXPECT_EQ(collectIdentifyHits(drawn, point.first, point.second), expected) << point.first << "," << point.second;
}

TEST(IdentifyHits, AtMost256) {
  std::vector<DrawnObject> crowd(300, DrawnObject{10, 10, 0});
  for (std::size_t i = 0; i < crowd.size(); ++i) crowd[i].catalogueIndex = static_cast<std::int32_t>(i);
  const auto hits = collectIdentifyHits(crowd, 10, 10);
  ASSERT_EQ(hits.size(), kMaxIdentifyHits);
  EXPECT_EQ(hits.back(), 255);
}

}  // namespace
}  // namespace vyr::app
