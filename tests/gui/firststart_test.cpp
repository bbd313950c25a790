// The whole program over a real profile file in a folder of its own: the first start with the
// shipped profile, Setup/Location, and the next start that reads what was saved; menu commands
// seen on the drawn chart.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/window/mainwindow.h"
#include "app/start/startup.h"
#include "chart/chartsurface.h"
#include "chart/colours.h"
#include "chart/plotthread.h"
#include "chart/viewstate.h"
#include "menufixture.h"
#include "programrun.h"
#include "resources/resourceids.h"
#include "support/tempdir.h"

namespace vyr::app {
namespace {

using namespace vyr::res;

std::string fileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

bool hasLine(const std::string& text, const std::string& line) {
  return ("\n" + text).find("\n" + line + "\n") != std::string::npos;
}

void typeInto(QWidget* dialog, int id, const QString& text) {
  auto* entry = fixture::control<QLineEdit>(dialog, id);
  ASSERT_NE(entry, nullptr) << id;
  entry->selectAll();
  entry->del();
  QTest::keyClicks(entry, text);
}

TEST(FirstStart, LocationSavedThenTheNextStartUsesIt) {
  const support::TempDir dir("vyr-gui-firststart");
  const std::string profile = dir.file("VYRLUME.INI");
  fillProgramFolder(dir.path().string(), fileText(VYR_SOURCE_DIR "/data/VYRLUME.INI"));

  // The first start: the shipped profile asks for a location.
  const RunResult first = runProgramIn(dir.path().string(), [](MainFrame& frame) {
    // The window is the active one once the notice is closed, as on a desktop.
    frame.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
    // Setup/Location from the keyboard: Alt+S, then L.
    QTest::keyClick(frame.chart(), Qt::Key_S, Qt::AltModifier);
    QWidget* setup = QApplication::activePopupWidget();
    ASSERT_NE(setup, nullptr);
    QTest::keyClick(setup, Qt::Key_L);
    const std::vector<QWidget*> open = fixture::openWindows(IDD_LOCATION);
    ASSERT_EQ(open.size(), 1u);
    QWidget* location = open[0];
    typeInto(location, IDC_LOCATION_ZONE_SEARCH, "New_York");
    typeInto(location, IDC_LOCATION_LATITUDE, "40 42 46 N");
    typeInto(location, IDC_LOCATION_LONGITUDE, "-74.005833");
    typeInto(location, IDC_LOCATION_PORT, "/dev/ttyUSB1");
    fixture::control<QPushButton>(location, DID_OK)->click();
    // Back in the chart window: zoom in three times from the stored 100, and leave the
    // window minimized.
    frame.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
    for (int i = 0; i < 3; ++i) QTest::keyClick(frame.chart(), Qt::Key_PageDown);
    EXPECT_NEAR(chart::viewState().zoomDegrees.load(), 72.9f, 1e-4);
    frame.showMinimized();
    QCoreApplication::processEvents();
  });
  ASSERT_EQ(first.status, 0) << first.out;
  EXPECT_TRUE(first.windowShown);
  EXPECT_FALSE(first.minimized);
  // The new site acts at once: no notice to restart.
  EXPECT_EQ(first.boxes, (QStringList{QString::fromUtf8(kFirstRunText)}));
  EXPECT_EQ(QString::fromUtf8(kFirstRunText),
            "Thank you for your selection of Vyrlume.  You should choose menu item Setup/Location and enter your "
            "user specific information.\n\nThank You");
  // The shipped profile holds every key a start reads, so a fresh start reports none missing.
  EXPECT_EQ(first.out.find("Unable to read"), std::string::npos) << first.out;

  const std::string saved = fileText(profile);
  for (const char* line : {"Setup=N", "Zone=America/New_York", "Lat=+40:42:46", "Lon=+074:00:21", "Com=/dev/ttyUSB1",
                           "Zoom=hex:48000000", "MinMaxFrame=hex:00040000"})
    EXPECT_TRUE(hasLine(saved, line)) << line << "\n" << saved;
  // The shipped file's comments are kept.
  EXPECT_NE(saved.find("; Vyrlume settings."), std::string::npos);

  // The second start: no first-run notice, the new site, the saved zoom, minimized as left.
  const RunResult second = runProgramIn(dir.path().string(), [](MainFrame&) {
    const settings::Settings& s = settings::programSettings();
    EXPECT_EQ(s.site.latitudeText, "+40:42:46");
    EXPECT_NEAR(s.site.constants.latitudeDeg, 40.712778, 1e-6);
    EXPECT_NEAR(s.site.constants.eastLongitudeDeg, -74.005833, 1e-6);
    EXPECT_EQ(s.site.zoneName, "America/New_York");
    EXPECT_EQ(s.site.telescopePort, "/dev/ttyUSB1");
    EXPECT_FLOAT_EQ(chart::viewState().zoomDegrees.load(), 72.0f);
  });
  ASSERT_EQ(second.status, 0) << second.out;
  EXPECT_TRUE(second.boxes.isEmpty()) << second.boxes.join("|").toStdString();
  EXPECT_TRUE(second.minimized);
  EXPECT_EQ(second.title, "Vyrlume v1.4");
}

// The chart the plot thread draws next, once it differs in drawing count from `since`.
QImage nextChart(long since) {
  QImage copy;
  EXPECT_TRUE(QTest::qWaitFor([&] { return chart::plotDrawingCount() > since; }, 60000));
  chart::chartSurface().withImage([&](const QImage* image) {
    if (image) copy = image->copy();
  });
  return copy;
}

int pelsOf(const QImage& image, QRgb colour) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) n += (image.pixel(x, y) & 0xffffff) == (colour & 0xffffff);
  return n;
}

TEST(MenuOnTheChart, ManualModeThenLinesOffAndOn) {
  const support::TempDir dir("vyr-gui-firststart");
  fillProgramFolder(dir.path().string(), fixture::kTestProfile);
  const RunResult run = runProgramIn(dir.path().string(), [](MainFrame& frame) {
    ASSERT_TRUE(QTest::qWaitFor(
        [] { return chart::plotDrawingCount() > 0 && chart::viewState().mode == chart::kModeClocking; }, 60000));
    // View/Mode/Manual: the chart stays put and says so.
    long drawings = chart::plotDrawingCount();
    frame.menu().action(IDM_MANUAL)->trigger();
    const QImage manual = nextChart(drawings);
    EXPECT_EQ(chart::viewState().mode.load(), chart::kModeManual);
    // The grid's dots are the chart's only blue but for two planets' small disks.
    const int gridPels = pelsOf(manual, chart::CLR_BLUE);
    EXPECT_GT(gridPels, 500);

    // View/Lines..., Off: no grid; the menu's mark goes.
    frame.menu().action(IDM_LINES)->trigger();
    std::vector<QWidget*> open = fixture::openWindows(IDD_LINES);
    ASSERT_EQ(open.size(), 1u);
    drawings = chart::plotDrawingCount();
    fixture::control<QPushButton>(open[0], DID_OFF)->click();
    const QImage off = nextChart(drawings);
    EXPECT_FALSE(frame.menu().isChecked(IDM_LINES));
    EXPECT_LT(pelsOf(off, chart::CLR_BLUE), 100);

    // On again: the lines are back.
    frame.menu().action(IDM_LINES)->trigger();
    open = fixture::openWindows(IDD_LINES);
    ASSERT_EQ(open.size(), 1u);
    drawings = chart::plotDrawingCount();
    fixture::control<QPushButton>(open[0], DID_ON)->click();
    const QImage on = nextChart(drawings);
    EXPECT_TRUE(frame.menu().isChecked(IDM_LINES));
    // (A planet may have moved over the grid meanwhile.)
    EXPECT_NEAR(pelsOf(on, chart::CLR_BLUE), gridPels, gridPels / 20);
  });
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(run.boxes.isEmpty()) << run.boxes.join("|").toStdString();
}

}  // namespace
}  // namespace vyr::app
