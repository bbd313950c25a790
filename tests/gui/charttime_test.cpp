// The chart's time in the running program: started at a set instant it draws exactly what
// vyrlume-chart draws for it, says on its strip that it is not now, and a step of a sidereal
// day leaves the stars where they were while the Moon moves on; an old three-group profile
// starts and converts; a site key the start misreads is named once.
#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "app/window/mainwindow.h"
#include "chart/catalog.h"
#include "chart/chartdraw.h"
#include "chart/chartsurface.h"
#include "chart/charttexts.h"
#include "chart/palette.h"
#include "chart/plotthread.h"
#include "ephem/chartclock.h"
#include "menufixture.h"
#include "platform/semaphores.h"
#include "programrun.h"
#include "resources/resourceids.h"
#include "settings/settings.h"
#include "support/eventwait.h"
#include "support/tempdir.h"

namespace vyr::app {
namespace {

constexpr const char* kProfile =
    "[Vyrlume]\nMinMaxFrame=hex:00100000\nSetup=N\nLat=+30:16:00\nLon=+097:44:00\nTZ=CST+06CDT\n"
    "Zone=America/Chicago\nCom=COM1\nZoom=hex:64000000\nObjects=hex:60ea0000\n";

std::string fileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

QImage chartImageCopy() {
  QImage copy;
  chart::chartSurface().withImage([&](const QImage* image) {
    if (image) copy = image->copy();
  });
  return copy;
}

// What the last drawing put where: the stars' pels by record number, and the Moon's place.
struct DrawnSky {
  std::map<std::int32_t, std::pair<int, int>> stars;
  double moonRaHours = 0, moonDecDegrees = 0;
  bool moon = false;
};

DrawnSky drawnSky() {
  DrawnSky sky;
  MutexHold hold(semaphores().plot);
  const chart::Catalogue& cat = chart::catalogue();
  for (std::int32_t n = 0; n < chart::displayListCount().load(); ++n) {
    const chart::CatalogObject* o = chart::displayListEntry(cat, n);
    if (!o) continue;
    if (o->displayType >= '0' && o->displayType <= '9') sky.stars[o->recordNumber] = {o->chartX, o->chartY};
    if (chart::objectName(*o).substr(0, 4) == "Moon") {
      sky.moon = true;
      sky.moonRaHours = o->raHours;
      sky.moonDecDegrees = o->decDegrees;
    }
  }
  return sky;
}

double separationDegrees(double ra1, double dec1, double ra2, double dec2) {
  const double k = M_PI / 180.0;
  const double c = std::sin(dec1 * k) * std::sin(dec2 * k) +
                   std::cos(dec1 * k) * std::cos(dec2 * k) * std::cos((ra1 - ra2) * 15.0 * k);
  return std::acos(std::clamp(c, -1.0, 1.0)) / k;
}

// Waits for a drawing after `since` whose time strip shows `date`.
bool drawnAt(long since, const std::string& date) {
  return support::waitFor(
      [&] { return chart::plotDrawingCount() > since && chart::currentTimeStrip().date == date; }, 60000);
}

TEST(ChartTime, AtASetTimeTheChartIsTheToolsAndASiderealDayKeepsTheStars) {
  const support::TempDir dir("vyr-gui-charttime");
  fillProgramFolder(dir.path().string(), kProfile);
  QImage shown;
  DrawnSky before, after;
  // The Moon is up over Austin then (it is drawn on the chart centred on the meridian).
  const RunResult run = runProgramIn(
      dir.path().string(),
      [&](MainFrame& frame) {
        // 2026-12-21 03:00 UT is Dec. 20, 21:00 in Austin.
        ASSERT_TRUE(drawnAt(0, "Dec. 20, 2026"));
        const long drawings = chart::plotDrawingCount();
        EXPECT_EQ(chart::currentTimeStrip().state, "Not now, held");
        EXPECT_EQ(chart::currentTimeStrip().localTime, "Sun. 21:00:00");
        EXPECT_EQ(chart::currentTimeStrip().greenwichTime, "GMT: 03:00:00");
        shown = chartImageCopy();
        before = drawnSky();
        // The strip is drawn over the chart in its own colour, with no red text left in it.
        const QImage window = frame.chart()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // The texts the strip draws while it is now (the profile's readable palette).
        const QRgb frameText = chart::paletteOf(chart::PaletteKind::kReadable).frameText;
        int cyan = 0, red = 0;
        for (int y = 0; y < 15; ++y)
          for (int x = 0; x < window.width(); ++x) {
            cyan += (window.pixel(x, y) & 0xffffff) == (chart::kNotNowStripColour & 0xffffff);
            red += window.pixel(x, y) != shown.pixel(x, y) &&
                   (window.pixel(x, y) & 0xffffff) == (frameText & 0xffffff);
          }
        EXPECT_GT(cyan, 150);
        EXPECT_EQ(red, 0);

        // Forward a sidereal day: the date moves on, the sky turns back to where it was.
        frame.command(res::IDM_TIME_FORWARD_SIDEREAL_DAY);
        ASSERT_TRUE(drawnAt(drawings, "Dec. 21, 2026"));
        after = drawnSky();
        EXPECT_EQ(chart::currentTimeStrip().localTime, "Mon. 20:56:04");
      },
      {"--time", "2026-12-21T03:00:00Z"});
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_TRUE(run.boxes.isEmpty()) << run.boxes.join("|").toStdString();
  ASSERT_FALSE(shown.isNull());

  // The same instant through the tool, at the chart's size: the same chart pel for pel.
  const std::string png = dir.file("tool.png");
  const std::string command = std::string(VYR_BINARY_DIR) + "/bin/vyrlume-chart --out " + png + " --program-dir " +
                              dir.path().string() + " --profile " + dir.file("VYRLUME.INI") + " --size " +
                              std::to_string(shown.width()) + "x" + std::to_string(shown.height()) +
                              " --utc 2026-12-21T03:00:00 2>/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  const QImage tool = QImage(QString::fromStdString(png)).convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(tool.size(), shown.size());
  int differing = 0;
  for (int y = 0; y < tool.height(); ++y)
    for (int x = 0; x < tool.width(); ++x) differing += (tool.pixel(x, y) & 0xffffff) != (shown.pixel(x, y) & 0xffffff);
  EXPECT_EQ(differing, 0);

  // The stars: where they were (a pel's rounding may fall the other way for one or two).
  ASSERT_GT(before.stars.size(), 500u);
  ASSERT_EQ(after.stars.size(), before.stars.size());
  int moved = 0;
  for (const auto& [record, pel] : before.stars) {
    const auto [x, y] = after.stars.at(record);
    EXPECT_LE(std::abs(x - pel.first) + std::abs(y - pel.second), 1) << record;
    moved += x != pel.first || y != pel.second;
  }
  EXPECT_LE(moved, 2);
  // The Moon: about 13 degrees further east among them.
  ASSERT_TRUE(before.moon && after.moon);
  const double moon = separationDegrees(before.moonRaHours, before.moonDecDegrees, after.moonRaHours,
                                        after.moonDecDegrees);
  EXPECT_GT(moon, 11.0);
  EXPECT_LT(moon, 15.5);
  ephem::chartClock().followRealClock();
}

TEST(ChartTime, ATimeTheChartCannotShowIsRefusedAtTheStart) {
  const support::TempDir dir("vyr-gui-charttime-bad");
  fillProgramFolder(dir.path().string(), kProfile);
  const struct {
    const char* time;
  } cases[] = {{"2027-02-30T00:00:00Z"}, {"2027-03-14T02:30:00"}, {"0999-12-31T00:00:00Z"}, {"tomorrow"}};
  for (const auto& c : cases) {
    const RunResult run = runProgramIn(dir.path().string(), {}, {"--time", c.time});
    EXPECT_EQ(run.status, 1) << c.time;
    EXPECT_FALSE(run.windowShown) << c.time;
    EXPECT_NE(run.out.find("Initialization Error"), std::string::npos) << c.time;
  }
}

TEST(ChartTime, AnOldThreeGroupProfileStartsAndConverts) {
  const support::TempDir dir("vyr-gui-oldzone");
  const std::string old = "[Vyrlume]\nMinMaxFrame=hex:00100000\nSetup=N\nLat=+30:16:00\nLon=+097:44:00\n"
                          "TZ=CST+06CDT\nCom=COM1\nZoom=hex:64000000\nObjects=hex:60ea0000\n";
  fillProgramFolder(dir.path().string(), old);
  const RunResult first = runProgramIn(dir.path().string(), [](MainFrame& frame) {
    // Read as before: the local time is the rule's.
    EXPECT_TRUE(settings::programSettings().site.zoneName.empty());
    frame.command(res::IDM_LOCATION);
    const std::vector<QWidget*> open = fixture::openWindows(res::IDD_LOCATION);
    ASSERT_EQ(open.size(), 1u);
    auto* zones = fixture::control<QListWidget>(open[0], res::IDC_LOCATION_ZONE_LIST);
    ASSERT_NE(zones->currentItem(), nullptr);
    EXPECT_EQ(zones->currentItem()->text(), "America/Chicago");
    fixture::control<QPushButton>(open[0], res::DID_OK)->click();
  });
  ASSERT_EQ(first.status, 0) << first.out;
  EXPECT_NE(first.out.find("TZ=CST+06CDT is an old three-group rule that cannot say when summer time starts and "
                           "ends; Setup / Location offers the zone America/Chicago in its place"),
            std::string::npos)
      << first.out;
  const std::string saved = fileText(dir.file("VYRLUME.INI"));
  EXPECT_NE(saved.find("\nZone=America/Chicago\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("\nTZ=CST+06CDT\n"), std::string::npos) << saved;

  const RunResult second = runProgramIn(dir.path().string(), [](MainFrame&) {
    EXPECT_EQ(settings::programSettings().site.zoneName, "America/Chicago");
  });
  ASSERT_EQ(second.status, 0) << second.out;
  EXPECT_EQ(second.out.find("old three-group rule"), std::string::npos) << second.out;
  EXPECT_TRUE(second.boxes.isEmpty()) << second.boxes.join("|").toStdString();
}

TEST(ChartTime, TheStartNamesASiteKeyItMisreadsOnce) {
  const support::TempDir dir("vyr-gui-misread");
  fillProgramFolder(dir.path().string(), "[Vyrlume]\nMinMaxFrame=hex:00100000\nSetup=N\nLat=30:16:00\n"
                                         "Lon=+097:44:00\nTZ=CST+06CDT\nZone=America/Chicago\nCom=COM1\n"
                                         "Zoom=hex:64000000\nObjects=hex:60ea0000\n");
  const RunResult run = runProgramIn(dir.path().string());
  ASSERT_EQ(run.status, 0) << run.out;
  ASSERT_EQ(run.boxes.size(), 1) << run.boxes.join("|").toStdString();
  EXPECT_TRUE(run.boxes[0].contains("Lat=30:16:00 is not in the form +DD:MM:SS: it is read as +30:06:00 (north "
                                    "positive)."))
      << run.boxes[0].toStdString();
  EXPECT_TRUE(run.boxes[0].contains("Setup / Location"));
  EXPECT_FALSE(run.boxes[0].contains("Lon="));
}

}  // namespace
}  // namespace vyr::app
