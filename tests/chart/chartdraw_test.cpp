#include "chart/chartdraw.h"
#include "chart/viewstate.h"

#include <gtest/gtest.h>

#include <cmath>

#include "chart/canvas.h"
#include "chart/chartsurface.h"
#include "chart/charttexts.h"
#include "chart/referencelines.h"
#include "chartfixture.h"

namespace vyr::chart {
namespace {

using testing::blackImage;
using testing::boxOf;
using testing::chartPel;
using testing::PelSet;
using testing::pelsOf;
using testing::SmallCatalogue;
using testing::within;

settings::DisplaySwitches allOff() {
  settings::DisplaySwitches d;
  d.value.fill(0);
  return d;
}

ChartInputs inputs(const Frame& frame, settings::DisplaySwitches display = allOff()) {
  ChartInputs in;
  in.frame = frame;
  in.display = display;
  in.palette = PaletteKind::kClassic;  // the pels these checks know
  return in;
}

TEST(FrameElements, CentreCrossStatusAndModeText) {
  QImage image = blackImage();
  bool posted = false;
  {
    Canvas canvas(image);
    drawFrameElements(canvas, makeFrame(100.0f, 640, 480, 5.5f, -10.25f, 0, 0, 2), "",
                      [&] { posted = true; });
  }
  EXPECT_TRUE(posted);
  // The cross about (319, 241): four arms from 3 to 7 pels out, its middle free.
  const PelSet cross = within(pelsOf(image), 300, 220, 340, 260);
  EXPECT_EQ(cross.size(), 20u);
  for (int d = 3; d <= 7; ++d) {
    EXPECT_TRUE(cross.count({319 - d, 241}) && cross.count({319 + d, 241}));
    EXPECT_TRUE(cross.count({319, 241 - d}) && cross.count({319, 241 + d}));
  }
  EXPECT_EQ(within(cross, 317, 239, 321, 243).size(), 0u);
  // The mode text "Clocking" starts at x = 567; everything is red.
  const auto mode = boxOf(within(pelsOf(image), 400, 0, 639, 20));
  EXPECT_GE(mode.minX, 567);
  EXPECT_LE(mode.minX, 568);
  // The status text has no descenders: it stands on row 3.
  const auto status = boxOf(within(pelsOf(image), 0, 0, 399, 20));
  EXPECT_GE(status.minX, 2);
  EXPECT_LE(status.minX, 3);
  EXPECT_EQ(status.minY, 3);
  EXPECT_EQ(pelsOf(image).size(), pelsOf(image, CLR_RED).size());
  EXPECT_EQ(statusText(5.5f, -10.25f), "05:30:00.0 -10:15:00  ");
}

TEST(FrameElements, ModeTextPositions) {
  struct Case {
    int mode;
    int x;
    const char* text;
  } cases[] = {{1, 580, "Manual"}, {2, 567, "Clocking"}, {3, 553, "Telescope"}, {0, 640, ""}};
  for (const Case& c : cases) {
    EXPECT_EQ(modeTextX(c.mode, 640), c.x);
    EXPECT_STREQ(modeText(c.mode), c.text);
  }
}

TEST(FrameElements, TelescopeModeShowsTheReport) {
  auto statusPels = [](int mode, const char* report) {
    QImage image = blackImage();
    {
      Canvas canvas(image);
      drawFrameElements(canvas, makeFrame(100.0f, 640, 480, 1.0f, 2.0f, 0, 0, mode), report, {});
    }
    return within(pelsOf(image), 0, 0, 399, 20);
  };
  QImage reference = blackImage();
  {
    Canvas canvas(reference);
    canvas.text(2, 3, "RA 05:35 DEC -05:23", CLR_RED);
  }
  EXPECT_EQ(statusPels(3, "RA 05:35 DEC -05:23"), pelsOf(reference));
  EXPECT_NE(statusPels(1, "RA 05:35 DEC -05:23"), pelsOf(reference));
}

TEST(TimeStrip, TextsAreCutFromTheClocksTexts) {
  const TimeStripTexts t = timeStripTexts("Sat Dec 05 02:58:14 2026\n", "Sat Dec 05 08:58:14 2026\n");
  EXPECT_EQ(t.date, "Dec. 05, 2026");
  EXPECT_EQ(t.localTime, "Sat. 02:58:14");
  EXPECT_EQ(t.greenwichTime, "GMT: 08:58:14");
  const TimeStripTexts shortTexts = timeStripTexts("Sat", "");
  EXPECT_EQ(shortTexts.date, "");
  EXPECT_EQ(shortTexts.greenwichTime, "");
}

TEST(Marker, WipesTheOldMarkBeforeTheNew) {
  PositionMarker marker;
  std::vector<QRect> repaints;
  auto repaint = [&](const QRect& r) { repaints.push_back(r); };
  markPosition(marker, 100, 200, 480, repaint);
  ASSERT_EQ(repaints.size(), 1u);
  EXPECT_EQ(repaints[0], QRect(93, 279 - 7, 15, 15));
  repaints.clear();
  markPosition(marker, 100, 200, 480, repaint);  // the same point twice: still one mark
  EXPECT_EQ(repaints.size(), 2u);
  EXPECT_EQ(marker.newX, 100);
  repaints.clear();
  markPosition(marker, 0, 0, 480, repaint);  // wipe only
  EXPECT_EQ(repaints.size(), 1u);
  EXPECT_EQ(marker.oldX, 0);
}

TEST(ReferenceLines, Steps) {
  EXPECT_NEAR(gridStep(100.0f), 0.8333f, 1e-4f);
  EXPECT_NEAR(lineStep(100.0f), 0.2778f, 1e-4f);
  EXPECT_FLOAT_EQ(gridStep(10.0f), 0.1f);
  EXPECT_FLOAT_EQ(lineStep(10.0f), 0.1f);
}

TEST(ReferenceLines, BoundarySegments) {
  const Frame f = makeFrame(30.0f, 640, 480, 5.0f, 15.0f, 0, 0);
  auto draw = [&](float ra1, float dec1, float ra2, float dec2) {
    QImage image = blackImage();
    {
      Canvas canvas(image);
      drawBoundarySegment(canvas, f, ra1, dec1, ra2, dec2);
    }
    return pelsOf(image, CLR_GREEN);
  };
  // Along the 5 h meridian from +10 to +20: a vertical row of dots through the centre column.
  const PelSet meridian = draw(5.0f, 10.0f, 5.0f, 20.0f);
  ASSERT_FALSE(meridian.empty());
  for (auto [x, y] : meridian) EXPECT_EQ(x, 320);
  const auto box = boxOf(meridian);
  EXPECT_EQ(box.minY, projectDotted(f, 5.0f, 10.0f)->y);
  EXPECT_EQ(box.maxY, projectDotted(f, 5.0f, 20.0f)->y);
  EXPECT_EQ(draw(5.0f, 20.0f, 5.0f, 10.0f), meridian);  // either order
  // Slanted: nothing at all.
  EXPECT_TRUE(draw(5.0f, 10.0f, 6.0f, 12.0f).empty());
  // Along a parallel, from the smaller to the larger right ascension.
  EXPECT_FALSE(draw(4.5f, 15.0f, 5.5f, 15.0f).empty());
  // Damaged ends draw nothing and end.
  EXPECT_TRUE(draw(NAN, 10.0f, NAN, 20.0f).empty());
}

TEST(ReferenceLines, FigureSegmentNeedsBothEnds) {
  const Frame f = makeFrame(30.0f, 640, 480, 5.0f, 0.0f, 0, 0);
  SmallCatalogue sc;
  sc.addLine(5.0f, 0.0f, 5.2f, 3.0f);   // inside
  sc.addLine(5.0f, 0.0f, 12.0f, 0.0f);  // one end far outside
  ChartInputs in = inputs(f);
  in.display.set(settings::kLinesMaster, true);
  in.display.set(settings::kConstellationLines, true);
  QImage image = blackImage();
  drawChart(image, sc.cat, in);
  const PelSet red = pelsOf(image, CLR_DARKRED);
  const auto a = projectObject(f, 5.0f, 0.0f), b = projectObject(f, 5.2f, 3.0f);
  EXPECT_TRUE(red.count({a->x, a->y}) && red.count({b->x, b->y}));
  const auto box = boxOf(red);
  EXPECT_EQ(box.minX, std::min(a->x, b->x));
  EXPECT_EQ(box.maxX, std::max(a->x, b->x));  // the second segment left no trace
}

TEST(ReferenceLines, EclipticCrossesTheEquinoxAndTheSolstice) {
  auto yellowNearCentre = [](float ra, float dec) {
    const Frame f = makeFrame(30.0f, 640, 480, ra, dec, 0, 0);
    QImage image = blackImage();
    {
      Canvas canvas(image);
      drawEcliptic(canvas, f);
    }
    return within(pelsOf(image, CLR_YELLOW), 318, 238, 322, 242).size();
  };
  EXPECT_GT(yellowNearCentre(0.0f, 0.0f), 0u);
  EXPECT_GT(yellowNearCentre(6.0f, 23.44f), 0u);
  EXPECT_EQ(yellowNearCentre(6.0f, 0.0f), 0u);
}

TEST(ReferenceLines, GalacticPlaneRunsThroughItsJ2000Points) {
  // Galactic longitude 0 and 180 degrees on the plane, in the mean equator and equinox of
  // J2000.0 as the catalogue's stars are; the plane of the B1950.0 pole misses them by
  // about 0.6 degrees (30 pels here).
  const struct {
    float raHours, decDegrees;
  } points[] = {{17.760333f, -28.936174f}, {5.760333f, 28.936174f}};
  for (const auto& p : points) {
    const Frame f = makeFrame(10.0f, 640, 480, p.raHours, p.decDegrees, 0, 0);
    QImage image = blackImage();
    {
      Canvas canvas(image);
      drawGalacticPlane(canvas, f);
    }
    double nearest = 1e9;
    for (auto [x, y] : pelsOf(image, CLR_GREEN)) nearest = std::min(nearest, std::hypot(x - 320.0, y - 240.0));
    // The dots lie 0.1 degree (5 pels) apart along the line.
    EXPECT_LE(nearest, 3.5) << p.raHours;
  }
}

TEST(ReferenceLines, HorizonAtThePoleIsTheEquator) {
  const float lst = 3.0f * 3600.0f;
  const Frame f = makeFrame(30.0f, 640, 480, 3.0f, 0.0f, 0, 0);
  QImage image = blackImage();
  {
    Canvas canvas(image);
    drawHorizon(canvas, f, lst, 90.0);
  }
  const PelSet horizon = pelsOf(image, CLR_YELLOW);
  ASSERT_GT(horizon.size(), 100u);
  for (auto [x, y] : horizon) EXPECT_NEAR(y, 240, 1) << x;
}

TEST(ReferenceLines, MeridianIsTheUpperHalfOnly) {
  const float lst = 7.0f * 3600.0f;
  auto redColumn = [&](float centreRa) {
    const Frame f = makeFrame(30.0f, 640, 480, centreRa, 0.0f, 0, 0);
    QImage image = blackImage();
    {
      Canvas canvas(image);
      drawMeridian(canvas, f, lst);
    }
    return pelsOf(image, CLR_RED);
  };
  const PelSet upper = redColumn(7.0f);
  ASSERT_GT(upper.size(), 50u);
  for (auto [x, y] : upper) EXPECT_EQ(x, 320);
  EXPECT_TRUE(within(redColumn(19.0f), 300, 200, 340, 280).empty());
}

TEST(ReferenceLines, DotsNeverCoverTheStatusText) {
  const Frame f = makeFrame(100.0f, 640, 480, 6.0f, 0.0f, 0, 0, 2);
  QImage image = blackImage();
  Canvas canvas(image);
  drawFrameElements(canvas, f, "", {});
  const PelSet text = pelsOf(image, CLR_RED);
  // A parallel boundary that runs along the bottom rows, through the status text.
  float dec = -80.0f;
  for (; dec < 0.0f; dec += 0.25f) {
    const auto p = projectDotted(f, 6.0f + 2.5f, dec);
    if (p && p->y >= 6) break;
  }
  drawBoundarySegment(canvas, f, 1.0f, dec, 11.0f, dec);
  const PelSet green = pelsOf(image, CLR_GREEN);
  EXPECT_FALSE(within(green, 0, 0, 200, 15).empty());  // the line does cross the text's rows
  for (auto p : text) EXPECT_EQ(chartPel(image, p.first, p.second), CLR_RED);
}

TEST(ReferenceLines, LabelsMoveToTheirMirroredPlace) {
  SmallCatalogue sc;
  sc.addLabel("ORION", 5.5f, 5.0f, 5.0f, 5.0f);
  settings::DisplaySwitches d = allOff();
  d.set(settings::kNamesMaster, true);
  d.set(settings::kConstellationNames, true);
  for (int flip : {0, 1}) {
    const Frame f = makeFrame(30.0f, 640, 480, 5.5f, 0.0f, flip, 0);
    QImage image = blackImage();
    drawChart(image, sc.cat, inputs(f, d));
    const auto box = boxOf(within(pelsOf(image, CLR_DARKRED), 0, 20, 639, 479));
    const auto at = flip ? projectObject(f, 5.0f, 5.0f) : projectObject(f, 5.5f, 5.0f);
    EXPECT_NEAR(box.minX, at->x, 1) << flip;
    EXPECT_EQ(box.minY, at->y) << flip;
  }
  // The names master switch governs the labels too.
  QImage image = blackImage();
  d.set(settings::kNamesMaster, false);
  drawChart(image, sc.cat, inputs(makeFrame(30.0f, 640, 480, 5.5f, 0.0f, 0, 0), d));
  EXPECT_TRUE(pelsOf(image, CLR_DARKRED).empty());
}

TEST(ChartPasses, LinesMasterSwitchGovernsEveryLine) {
  SmallCatalogue sc;
  settings::DisplaySwitches d;  // all on ...
  d.set(settings::kLinesMaster, false);  // ... but the master
  d.set(settings::kNamesMaster, false);
  QImage image = blackImage();
  drawChart(image, sc.cat, inputs(makeFrame(100.0f, 640, 480, 6.0f, 0.0f, 0, 0, 2), d));
  EXPECT_EQ(pelsOf(image).size(), pelsOf(image, CLR_RED).size());  // frame elements only
  d.set(settings::kLinesMaster, true);
  drawChart(image, sc.cat, inputs(makeFrame(100.0f, 640, 480, 6.0f, 0.0f, 0, 0, 2), d));
  EXPECT_FALSE(pelsOf(image, CLR_BLUE).empty());
}

TEST(ChartPasses, ObjectPassBuildsTheDisplayList) {
  SmallCatalogue sc;
  CatalogObject& a = sc.add("A", 6.0f, 0.0f, '3');
  CatalogObject& far = sc.add("Far", 18.0f, 0.0f, '3');
  CatalogObject& filtered = sc.add("Filtered", 6.1f, 1.0f, '3', "", 1.0f, "Tau");
  CatalogObject& unknown = sc.add("Unknown", 6.2f, 1.0f, 'E');
  CatalogObject& b = sc.add("B", 5.9f, -1.0f, 'G');
  for (CatalogObject* o : {&far, &filtered}) {
    o->chartX = 11;
    o->chartY = 12;
  }
  ChartInputs in = inputs(makeFrame(30.0f, 640, 480, 6.0f, 0.0f, 0, 0));
  std::snprintf(in.displayFilter.constellation, sizeof in.displayFilter.constellation, "Ori");
  EXPECT_EQ(objectPass(sc.cat, in).drawnCount, 2);
  EXPECT_EQ(sc.cat.objects[0].displayLink, &a);
  EXPECT_EQ(sc.cat.objects[1].displayLink, &b);
  EXPECT_EQ(a.chartX, 320);
  EXPECT_EQ(a.chartY, 240);
  for (CatalogObject* o : {&far, &filtered, &unknown}) {
    EXPECT_EQ(o->chartX, 0);
    EXPECT_EQ(o->chartY, 0);
  }
}

TEST(ChartPasses, SolarSystemObjectsAreUpdatedBeforeProjection) {
  SmallCatalogue sc;
  CatalogObject& sun = sc.add("Sun", 0.0f, 0.0f, '*', "", 5.0f);
  ChartInputs in = inputs(makeFrame(30.0f, 640, 480, 6.0f, 0.0f, 0, 0));
  // A magnitude limit of 6 for the solar system: the stored 5 passes, the new -27 would too,
  // but the filter must see the stored value (it runs before the update).
  in.displayFilter.groups[settings::kGroupSolarSystem].magLimit = 6.0f;
  std::snprintf(in.displayFilter.groups[settings::kGroupSolarSystem].magText, 10, "6");
  int calls = 0;
  in.updateSolarSystem = [&](CatalogObject& o) {
    ++calls;
    o.raHours = 6.0f;
    o.magnitude = 9.0f;  // now too faint for the filter; drawn all the same this time
    return SolarSystemStep{};
  };
  EXPECT_EQ(objectPass(sc.cat, in).drawnCount, 1);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(sun.chartX, 320);
  EXPECT_EQ(objectPass(sc.cat, in).drawnCount, 0);  // next drawing: the filter sees 9
  // A body the ephemeris could not place stays out of the chart, and the pass says why.
  sun.magnitude = 1.0f;
  in.updateSolarSystem = [](CatalogObject&) { return SolarSystemStep{false, -1, true}; };
  const ObjectPassResult refused = objectPass(sc.cat, in);
  EXPECT_EQ(refused.drawnCount, 0);
  EXPECT_TRUE(refused.outsideEphemeris);
  EXPECT_EQ(sun.chartX, 0);
  // Without the ephemeris the body stays at its stored place.
  sun.magnitude = 1.0f;
  sun.raHours = 6.5f;
  in.updateSolarSystem = nullptr;
  const ObjectPassResult stored = objectPass(sc.cat, in);
  EXPECT_EQ(stored.drawnCount, 1);
  EXPECT_FALSE(stored.outsideEphemeris);
  EXPECT_EQ(sun.raHours, 6.5f);
}

TEST(ChartPasses, NonFinitePlacesDrawNothing) {
  SmallCatalogue sc;
  sc.add("Broken", NAN, NAN, '3');
  sc.add("Huge", 6.0f, INFINITY, '3');
  ChartInputs in = inputs(makeFrame(30.0f, 640, 480, 6.0f, 0.0f, 0, 0));
  in.displayFilter.raLowHours = -32768;  // let NaN reach the projection
  EXPECT_EQ(objectPass(sc.cat, in).drawnCount, 0);
}

TEST(ChartPasses, SymbolsOverLinesAndEveryPelFromTheTable) {
  SmallCatalogue sc;
  sc.add("Big", 6.0f, 0.0f, '0', "Big star");
  sc.add("Moon", 6.5f, 5.0f, '*');
  sc.add("Saturn", 5.5f, -5.0f, '*');
  sc.add("M 42", 5.6f, -5.4f, 'B', "Orion Nebula");
  sc.addLine(6.0f, 0.0f, 6.5f, 5.0f);
  sc.addBoundary(6.0f, -10.0f, 6.0f, 10.0f);
  sc.addLabel("ORI", 6.0f, 0.0f, 6.0f, 0.0f);
  ChartInputs in = inputs(makeFrame(30.0f, 640, 480, 6.0f, 0.0f, 0, 0, 1), settings::DisplaySwitches{});
  // The bodies stay at their stored places; the step gives the Moon's phase figure.
  in.updateSolarSystem = [](CatalogObject& o) {
    SolarSystemStep step;
    if (objectName(o).starts_with("Moon")) step.moonPhaseIndex = 3;
    return step;
  };
  in.siderealSeconds = 6.0f * 3600.0f;
  in.latitudeDegrees = 33.0;
  QImage image = blackImage();
  const ChartResult drawn = drawChart(image, sc.cat, in);
  EXPECT_EQ(drawn.moonPhaseIndex, 3);  // the phase the step gave is the one drawn and returned
  // The star is drawn over the figure line, the grid, the meridian and the label.
  for (int x = 317; x <= 323; ++x) EXPECT_EQ(chartPel(image, x, 240), CLR_WHITE) << x;
  const QRgb table[] = {CLR_BLACK,    CLR_WHITE,     CLR_BLUE,      CLR_RED,       CLR_PINK,
                        CLR_GREEN,    CLR_CYAN,      CLR_YELLOW,    CLR_DARKGRAY,  CLR_DARKBLUE,
                        CLR_DARKRED,  CLR_DARKPINK,  CLR_DARKGREEN, CLR_DARKCYAN,  CLR_BROWN,
                        CLR_PALEGRAY};
  for (int row = 0; row < image.height(); ++row)
    for (int x = 0; x < image.width(); ++x) {
      const QRgb p = image.pixel(x, row) | 0xff000000u;
      ASSERT_NE(std::find(std::begin(table), std::end(table), p), std::end(table)) << x << "," << row;
    }
}

}  // namespace
}  // namespace vyr::chart

namespace vyr::chart {
namespace {

TEST(WindowPaint, MarkerAndTimeStripGoOverACopyOfTheChart) {
  viewState().palette = static_cast<std::int32_t>(PaletteKind::kClassic);
  chartSurface().resize(320, 200);
  PositionMarker marker;
  markPosition(marker, 100, 50, 200, {});
  const TimeStripTexts strip = timeStripTexts("Mon Dec 21 02:58:14 2026", "Mon Dec 21 08:58:14 2026");
  QImage window = testing::blackImage(320, 200);
  {
    QPainter painter(&window);
    paintChartWindow(painter, window.rect(), marker, &strip);
  }
  // The cross about the marked point, its middle free.
  EXPECT_EQ(testing::chartPel(window, 100 - 5, 50), CLR_RED);
  EXPECT_EQ(testing::chartPel(window, 100, 50 + 7), CLR_RED);
  EXPECT_EQ(testing::chartPel(window, 100, 50), CLR_BLACK);
  // The three time texts stand in the top strip (chart rows H - 15 and up, widget rows 0-14).
  const PelSet top = within(pelsOf(window, CLR_RED), 0, 185, 319, 199);
  EXPECT_FALSE(within(top, 0, 185, 100, 199).empty());       // local time at x = 2
  EXPECT_FALSE(within(top, 160 - 69, 185, 200, 199).empty());  // date at W / 2 - 69
  EXPECT_FALSE(within(top, 209, 185, 319, 199).empty());      // GMT at W - 111
  EXPECT_EQ(within(pelsOf(window, CLR_RED), 0, 0, 319, 180).size(), 20u);  // below the strip: the cross
  // The chart image itself is untouched.
  chartSurface().withImage([](const QImage* image) {
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(pelsOf(*image).empty());
  });
}

// On a screen of device pixel ratio 2 the surface holds four device pels per pel and the
// paint puts the marker's arms where they stand at ratio 1, each pel a square of four.
TEST(WindowPaint, HighDensitySurfaceKeepsThePlaces) {
  viewState().palette = static_cast<std::int32_t>(PaletteKind::kClassic);
  chartSurface().resize(160, 100, 2.0);
  chartSurface().withImage([](const QImage* image) {
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->size(), QSize(320, 200));
    EXPECT_EQ(image->devicePixelRatio(), 2.0);
  });
  PositionMarker marker;
  markPosition(marker, 60, 40, 100, {});
  QImage window(320, 200, QImage::Format_RGB32);
  window.setDevicePixelRatio(2.0);
  window.fill(Qt::black);
  {
    QPainter painter(&window);
    paintChartWindow(painter, QRect(0, 0, 160, 100), marker, nullptr);
  }
  // Chart pel (x, y) is the device square at (2x, 2(H - 1 - y)).
  auto pel = [&](int x, int y, int d) { return window.pixel(2 * x + d % 2, 2 * (99 - y) + d / 2) | 0xff000000u; };
  for (int d = 0; d < 4; ++d) {
    EXPECT_EQ(pel(60 - 5, 40, d), CLR_RED);
    EXPECT_EQ(pel(60, 40 + 7, d), CLR_RED);
    EXPECT_EQ(pel(60, 40, d), CLR_BLACK);
  }
  chartSurface().resize(320, 200);
}

}  // namespace
}  // namespace vyr::chart
