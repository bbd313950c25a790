#include "chart/projection.h"

#include <gtest/gtest.h>

#include <cmath>

#include "chart/viewstate.h"

namespace vyr::chart {
namespace {

Frame equatorFrame(float zoom = 100.0f, int flipH = 0, int flipV = 0) {
  return makeFrame(zoom, 640, 480, 6.0f, 0.0f, flipH, flipV);
}

TEST(Projection, FrameGeometry) {
  // Odd sizes show the rounding: 641 / 2 gives centre 320, while the last column is 641 - 1 = 640.
  const Frame f = makeFrame(100.0f, 641, 481, 1.0f, 2.0f, 0, 0);
  EXPECT_EQ(f.cx, 320);
  EXPECT_EQ(f.cy, 240);
  EXPECT_EQ(f.xmax, 640);
  EXPECT_EQ(f.ymax, 480);
  EXPECT_FLOAT_EQ(equatorFrame().scale, 288.0f);  // 45 x 640 / 100
}

TEST(Projection, CentreLandsOnMiddlePel) {
  // An empty result compares unequal to a Pel, so this also fails when nothing is projected.
  EXPECT_EQ(projectObject(equatorFrame(), 6.0f, 0.0f), (Pel{320, 240}));
  EXPECT_EQ(projectDotted(equatorFrame(), 6.0f, 0.0f), (Pel{320, 240}));
}

TEST(Projection, NorthIsUpEastIsLeft) {
  // 10 degrees north: 2 x 288 x tan 5 deg = 50.4 pels above the centre row.
  auto north = projectObject(equatorFrame(), 6.0f, 10.0f);
  ASSERT_TRUE(north);
  EXPECT_EQ(north->x, 320);
  EXPECT_NEAR(north->y - 240, 50.4, 1.0);
  auto east = projectObject(equatorFrame(), 7.0f, 0.0f);
  ASSERT_TRUE(east);
  EXPECT_LT(east->x, 320);
  EXPECT_EQ(east->y, 240);
}

TEST(Projection, Flips) {
  struct Case {
    int flipH, flipV;
    bool eastLeft, northUp;
  } cases[] = {{0, 0, true, true}, {1, 0, false, true}, {0, 1, true, false}, {1, 1, false, false}};
  for (const Case& c : cases) {
    const Frame f = equatorFrame(100.0f, c.flipH, c.flipV);
    const auto centre = projectObject(f, 6.0f, 0.0f);
    const auto east = projectObject(f, 7.0f, 0.0f);
    const auto north = projectObject(f, 6.0f, 10.0f);
    ASSERT_TRUE(centre && east && north);
    EXPECT_EQ(east->x < centre->x, c.eastLeft) << c.flipH << c.flipV;
    EXPECT_EQ(north->y > centre->y, c.northUp) << c.flipH << c.flipV;
    // The dotted variant mirrors the same way.
    const auto dottedEast = projectDotted(f, 7.0f, 0.0f);
    ASSERT_TRUE(dottedEast);
    EXPECT_EQ(dottedEast->x < 320, c.eastLeft);
  }
}

TEST(Projection, ObjectVariantSparesOuterRowAndColumn) {
  // Walk east along the equator until the dotted variant reaches column 0.
  const Frame f = equatorFrame();
  bool sawColumnZero = false;
  // Column 0 is 320 pels out: 2 x 288 x tan(d / 2) = 320 gives d of about 58 degrees, so the walk
  // meets it near 9.9 h. A step moves about a hundredth of a pel, so no column is skipped.
  for (float ra = 6.0f; ra < 12.0f; ra += 0.0001f) {
    const auto dotted = projectDotted(f, ra, 0.0f);
    if (dotted && dotted->x == 0) {
      sawColumnZero = true;
      EXPECT_FALSE(projectObject(f, ra, 0.0f)) << ra;
    }
    if (auto object = projectObject(f, ra, 0.0f)) {
      EXPECT_GE(object->x, 1);
    }
  }
  EXPECT_TRUE(sawColumnZero);
}

TEST(Projection, DottedMirrorMayLeaveTheWindow) {
  // Column 0 before mirroring is column W after it: outside, and the drawing clips it.
  const Frame f = equatorFrame(100.0f, 1, 0);
  bool sawW = false;
  for (float ra = 6.0f; ra < 12.0f; ra += 0.0001f) {
    const auto dotted = projectDotted(f, ra, 0.0f);
    // Mirroring about the centre gives 2 x 320 - 0 = 640, one past the last column 639.
    if (dotted && dotted->x == 640) sawW = true;
  }
  EXPECT_TRUE(sawW);
}

TEST(Projection, PointOppositeTheCentreIsNeverDrawn) {
  // Centre at 0 h on the equator; the antipode in this scale is pi / 0.261845 hours.
  const Frame f = makeFrame(100.0f, 640, 480, 0.0f, 0.0f, 0, 0);
  // That is about 11.998 h, not 12. The tangent of half the distance grows without bound there, so
  // no usable pel exists.
  const float antipode = static_cast<float>(3.14159265358979 / kRadiansPerHour);
  EXPECT_FALSE(projectObject(f, antipode, 0.0f));
  EXPECT_FALSE(projectDotted(f, antipode, 0.0f));
  // Pole to pole as well.
  const Frame polar = makeFrame(100.0f, 640, 480, 0.0f, 90.0f, 0, 0);
  EXPECT_FALSE(projectObject(polar, 0.0f, -90.0f));
  EXPECT_FALSE(projectDotted(polar, 0.0f, -90.0f));
}

TEST(Projection, ZoomGuard) {
  // Zero, negative and non-finite zooms fall back to 1, but a tiny positive one is raised to
  // 0.001, which gives a scale of 45 x 640 / 0.001 = 28.8 million.
  struct Case {
    float zoom, used;
  } cases[] = {{0.0f, 1.0f}, {-5.0f, 1.0f}, {NAN, 1.0f}, {INFINITY, 1.0f},
               {1e-9f, 0.001f}, {0.5f, 0.5f}, {100.0f, 100.0f}};
  for (const Case& c : cases) {
    const Frame f = equatorFrame(c.zoom);
    EXPECT_FLOAT_EQ(f.zoomDegrees, c.used) << c.zoom;
    EXPECT_TRUE(std::isfinite(f.scale));
    EXPECT_EQ(projectObject(f, 6.0f, 0.0f), (Pel{320, 240})) << c.zoom;
    // Far points at a tiny zoom overflow nothing; they just fall outside.
    EXPECT_FALSE(projectObject(f, 18.0f, -80.0f));
    EXPECT_FALSE(projectDotted(f, 18.0f, -80.0f));
  }
}

TEST(Projection, TakeFrameChoosesCentreByMode) {
  ViewState view;
  view.zoomDegrees = 30.0f;
  view.clientWidth = 320;
  view.clientHeight = 200;
  view.centreRaHours = 5.0f;
  view.centreDecDegrees = -10.0f;
  view.telescopeRaHours = 12.0f;
  view.telescopeDecDegrees = 40.0f;
  const Frame previous = makeFrame(30.0f, 320, 200, 1.5f, 2.5f, 0, 0);
  // Manual and clocking modes share the view's centre, telescope mode takes the telescope's place,
  // and kModeNone and the value 7 keep the previous frame's centre.
  struct Case {
    int mode;
    float ra, dec;
  } cases[] = {{kModeManual, 5.0f, -10.0f}, {kModeClocking, 5.0f, -10.0f},
               {kModeTelescope, 12.0f, 40.0f}, {kModeNone, 1.5f, 2.5f}, {7, 1.5f, 2.5f}};
  for (const Case& c : cases) {
    view.mode = c.mode;
    const Frame f = takeFrame(view, previous);
    EXPECT_FLOAT_EQ(f.centreRaHours, c.ra) << c.mode;
    EXPECT_FLOAT_EQ(f.centreDecDegrees, c.dec) << c.mode;
    EXPECT_EQ(f.width, 320);
    EXPECT_EQ(f.cy, 100);
  }
}

TEST(Projection, EmptyWindowDrawsNothing) {
  const Frame f = makeFrame(100.0f, 0, 0, 0.0f, 0.0f, 0, 0);
  // The point is the centre itself, so only the empty window can rule it out.
  EXPECT_FALSE(projectObject(f, 0.0f, 0.0f));
  EXPECT_FALSE(projectDotted(f, 0.0f, 0.0f));
}

}  // namespace
}  // namespace vyr::chart

namespace vyr::chart {
namespace {

// The place under a pel is the place that projects to that pel, with either flip, anywhere
// on the chart; at the centre it is the centre.
TEST(Projection, ThePlaceUnderAPelProjectsBackToIt) {
  for (const float dec0 : {0.0f, 45.0f, -80.0f, 89.9f}) {
    for (const int flips : {0, 1, 2, 3}) {
      const Frame f = makeFrame(60.0f, 640, 480, 23.9f, dec0, flips & 1, flips >> 1, kModeManual);
      const auto centre = skyPointAt(f, f.cx, f.cy);
      ASSERT_TRUE(centre);
      for (int x = 10; x < 640; x += 97) {
        for (int y = 7; y < 480; y += 61) {
          const auto p = skyPointAt(f, x, y);
          ASSERT_TRUE(p) << x << " " << y;
          EXPECT_GE(p->raHours, 0.0);
          EXPECT_LT(p->raHours, 24.0);
          // A place a hair inside the pel (the projection truncates) lands on it.
          const auto back = projectObject(f, static_cast<float>(p->raHours), static_cast<float>(p->decDegrees));
          ASSERT_TRUE(back) << x << " " << y;
          EXPECT_LE(std::abs(back->x - x), 1) << dec0 << " " << flips << " " << x << " " << y;
          EXPECT_LE(std::abs(back->y - y), 1) << dec0 << " " << flips << " " << x << " " << y;
        }
      }
    }
  }
}

}  // namespace
}  // namespace vyr::chart
