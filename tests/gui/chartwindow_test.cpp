// The running program's window, headless, with the shipped data: after start-up the window
// shows a drawn chart (stars, status line, mode text), the clock's time strip over it, and a
// double click on a bright star opens the identify list with the star and marks the point.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>

#include "support/eventwait.h"
#include "app/window/chartcentre.h"
#include "app/window/identify.h"
#include "app/window/mainwindow.h"
#include "app/start/startup.h"
#include "db/busymarks.h"
#include "chart/canvas.h"
#include "chart/catalog.h"
#include "chart/chartdraw.h"
#include "chart/chartsurface.h"
#include "chart/charttexts.h"
#include "chart/colours.h"
#include "chart/orbitbodies.h"
#include "ephem/chartclock.h"
#include "chart/plotthread.h"
#include "chart/viewstate.h"
#include "platform/semaphores.h"
#include "resources/resourceids.h"
#include "settings/settings.h"
#include "support/tempdir.h"

namespace vyr::app {
namespace {

namespace fs = std::filesystem;

// Names off, so that the fixed texts stand clear of the object labels; lines on; the classic
// palette, whose pels the checks know.
std::string profileText() {
  std::string display = "Display=hex:";
  for (int i = 0; i < 21; ++i) display += i == settings::kNamesMaster ? "0000" : "0100";
  return "[Vyrlume]\nSetup=N\nLat=+30:16:00\nLon=+097:44:00\nTZ=CST+06CDT\nCom=COM1\n"
         "Zoom=hex:64000000\nObjects=hex:60ea0000\nPalette=classic\n" +
         display + "\n";
}

long gDrawingsBefore = 0;

bool waitFor(const std::function<bool()>& done, int limitMs = 60000) { return support::waitFor(done, limitMs); }

// Starts the program in a scratch program directory, runs check once the window is shown,
// then chooses Exit. Returns the exit status.
int runWithWindow(const std::function<void(MainFrame&)>& check) {
  const support::TempDir scratch("vyr-gui-chart");
  const fs::path& dir = scratch.path();
  std::ofstream(dir / "VYRLUME.INI", std::ios::binary) << profileText();
  for (const auto& entry : fs::directory_iterator(fs::path(VYR_SOURCE_DIR) / "data")) {
    if (entry.path().filename() == "VYRLUME.INI") continue;
    fs::copy(entry.path(), dir / entry.path().filename(), fs::copy_options::recursive);
  }
  const fs::path before = fs::current_path();
  fs::current_path(dir);

  // The drawing counter runs on across the runs of one test program.
  gDrawingsBefore = chart::plotDrawingCount();
  bool started = false;
  QTimer poller;
  poller.setInterval(20);
  QObject::connect(&poller, &QTimer::timeout, [&] {
    // The splash closes itself; the checks start once the tables are open (a double click
    // lists objects from them).
    if (started || QApplication::activeModalWidget() || db::DatabaseBusy) return;
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* frame = qobject_cast<MainFrame*>(w);
      if (!frame || !frame->isVisible()) continue;
      started = true;
      check(*frame);
      frame->menu().action(res::IDM_EXIT)->trigger();
      return;
    }
  });
  poller.start();
  char argv0[4096];
  std::snprintf(argv0, sizeof argv0, "%s/vyrlume", dir.c_str());
  char* argv[] = {argv0, nullptr};
  const int status = runVyrlume(1, argv);
  poller.stop();
  fs::current_path(before);
  EXPECT_TRUE(started);
  return status;
}

QImage chartImageCopy() {
  QImage copy;
  chart::chartSurface().withImage([&](const QImage* image) {
    if (image) copy = image->copy();
  });
  return copy;
}

// The window as painted, with the chart image it was painted from (no drawing in between).
struct Painted {
  QImage window;
  QImage chart;
};

Painted paintedWindow(QWidget& window) {
  for (;;) {
    const long drawings = chart::plotDrawingCount();
    const QImage before = chartImageCopy();
    QImage shown = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage after = chartImageCopy();
    if (drawings == chart::plotDrawingCount() && before == after) return {shown, after};
  }
}

bool isRed(QRgb pel) { return (pel & 0xffffff) == (chart::CLR_RED & 0xffffff); }
bool isBlack(QRgb pel) { return (pel & 0xffffff) == 0; }

void waitForFirstChart() {
  ASSERT_TRUE(waitFor([] {
    const chart::TimeStripTexts strip = chart::currentTimeStrip();
    return chart::plotDrawingCount() > gDrawingsBefore && !strip.greenwichTime.empty();
  }));
}

TEST(ChartWindowPaint, ShowsTheDrawnChartWithTimeStrip) {
  const int status = runWithWindow([](MainFrame& frame) {
    waitForFirstChart();
    ChartWindow& window = *frame.chart();
    const Painted p = paintedWindow(window);
    const int w = p.chart.width(), h = p.chart.height();
    ASSERT_EQ(p.window.size(), p.chart.size());
    ASSERT_EQ(w, window.width());

    // A drawn chart: many lit pels that are not the red texts (stars, symbols, lines).
    int lit = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const QRgb pel = p.chart.pixel(x, y);
        if (!isBlack(pel) && !isRed(pel)) ++lit;
      }
    EXPECT_GT(lit, 2000);

    // The mode text "Clocking" where the chart puts it, pel for pel (symbols drawn later
    // may cover a few of its pels).
    QImage reference(w, h, QImage::Format_RGB32);
    reference.fill(Qt::black);
    {
      chart::Canvas canvas(reference);
      canvas.text(chart::modeTextX(chart::kModeClocking, w), 3, "Clocking", chart::CLR_RED);
    }
    int textPels = 0, shown = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        if (!isRed(reference.pixel(x, y))) continue;
        ++textPels;
        if (isRed(p.window.pixel(x, y))) ++shown;
      }
    EXPECT_GT(textPels, 30);
    EXPECT_GE(shown, textPels * 85 / 100) << shown << " of " << textPels;

    // The status line at the lower left.
    int statusPels = 0;
    for (int y = h - 15; y < h; ++y)
      for (int x = 2; x < 160; ++x) statusPels += isRed(p.window.pixel(x, y)) ? 1 : 0;
    EXPECT_GT(statusPels, 50);

    // The window is the chart image with the time strip's red texts over its top 15 rows
    // (a comma's tail reaches a few rows below the strip's baseline), and nothing else (no
    // mark yet).
    int stripPels = 0, elsewhere = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        if (p.window.pixel(x, y) == p.chart.pixel(x, y)) continue;
        if (y < 15 + 3 && isRed(p.window.pixel(x, y))) {
          ++stripPels;
        } else {
          ++elsewhere;
        }
      }
    EXPECT_GT(stripPels, 100);
    EXPECT_EQ(elsewhere, 0);
    // All three texts: the date near the middle, the local time at the left, GMT at the right.
    auto redIn = [&](int x0, int x1) {
      int n = 0;
      for (int y = 0; y < 15; ++y)
        for (int x = x0; x < x1; ++x) n += isRed(p.window.pixel(x, y)) && p.chart.pixel(x, y) != p.window.pixel(x, y);
      return n;
    };
    EXPECT_GT(redIn(2, 90), 20);
    EXPECT_GT(redIn(w / 2 - 69, w / 2 + 20), 20);
    EXPECT_GT(redIn(w - 111, w), 20);
  });
  EXPECT_EQ(status, 0);
}

TEST(ChartWindowPaint, DoubleClickOnABrightStarListsIt) {
  const int status = runWithWindow([](MainFrame& frame) {
    waitForFirstChart();
    ChartWindow& window = *frame.chart();
    const int w = window.width(), h = window.height();
    // The brightest star of the last chart well inside the window.
    DrawnObject star{0, 0, -1};
    float brightest = 99.0f;
    {
      MutexHold hold(semaphores().plot);
      const chart::Catalogue& cat = chart::catalogue();
      for (const DrawnObject& d : identifyHooks().displayList()) {
        if (d.catalogueIndex < 0) continue;  // a body of the orbit table
        const chart::CatalogObject& o = cat.objects[d.catalogueIndex];
        const bool inside = d.x > 20 && d.x < w - 20 && d.y > 30 && d.y < h - 30;
        if (inside && o.displayType >= '0' && o.displayType <= '9' && o.magnitude < brightest) {
          brightest = o.magnitude;
          star = d;
        }
      }
    }
    ASSERT_GE(star.catalogueIndex, 0);
    std::string name(chart::objectName(chart::catalogue().objects[star.catalogueIndex]));
    name.erase(name.find_last_not_of(' ') + 1);

    const QPointF at(star.x, h - 1 - star.y);
    QMouseEvent click(QEvent::MouseButtonDblClick, at, window.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &click);
    EXPECT_TRUE(identifyListOpen());
    auto* list = window.findChild<QDialog*>(QString::number(res::IDD_SELECTION_LIST));
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->isVisible());
    auto* box = list->findChild<QListWidget*>("2294");
    ASSERT_NE(box, nullptr);
    bool listed = false;
    for (int i = 0; i < box->count(); ++i) listed |= box->item(i)->text().startsWith(QString::fromStdString(name));
    EXPECT_TRUE(listed) << name;

    // The point is marked on the window: the cross's arms 3 to 7 pels out are red.
    const Painted p = paintedWindow(window);
    const int row = h - 1 - star.y;
    int arms = 0;
    for (int d = 3; d <= 7; ++d)
      arms += isRed(p.window.pixel(star.x - d, row)) + isRed(p.window.pixel(star.x + d, row)) +
              isRed(p.window.pixel(star.x, row - d)) + isRed(p.window.pixel(star.x, row + d));
    EXPECT_EQ(arms, 20);
    // A second double click while the list is open is ignored.
    EXPECT_FALSE(window.identifyAt(at.toPoint()));

    // Exit closes the list: identify is usable again and the mark is gone.
    list->findChild<QPushButton*>("2291")->click();
    ASSERT_TRUE(waitFor([&] { return !identifyListOpen(); }, 5000));
    EXPECT_EQ(chart::positionMarker().newX, 0);
  });
  EXPECT_EQ(status, 0);
}

// A comet of the orbit table the chart draws is listed by a double click on it.
TEST(ChartWindowPaint, DoubleClickOnAnOrbitBodyListsIt) {
  const int status = runWithWindow([](MainFrame& frame) {
    waitForFirstChart();
    ChartWindow& window = *frame.chart();
    std::string reason;
    const std::optional<ephem::MpcOrbit> pons = ephem::parseOrbitLine(
        "0012P         2024 04 21.1400  0.780798  0.954677  199.0213  255.8534   74.1916  20240404   5.0  6.0  "
        "12P/Pons-Brooks                                          MPEC 2024-G03",
        reason);
    ASSERT_TRUE(pons) << reason;
    chart::setOrbitBodies({*pons});
    const std::optional<chart::OrbitMark> place =
        chart::orbitMarkAt(*pons, ephem::chartTimeFromSeconds(ephem::chartInstant()), settings::settingsSnapshot().site.constants);
    ASSERT_TRUE(place);
    centreChartOn(place->raHours, place->decDegrees);
    chart::Pel at;
    ASSERT_TRUE(waitFor([&] {
      MutexHold hold(semaphores().plot);
      const auto& drawn = chart::lastChartOrbitMarks();
      if (drawn.empty()) return false;
      at = drawn.front().pel;
      return true;
    }));
    const QPointF point(at.x, window.height() - 1 - at.y);
    QMouseEvent click(QEvent::MouseButtonDblClick, point, window.mapToGlobal(point), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &click);
    auto* list = window.findChild<QDialog*>(QString::number(res::IDD_SELECTION_LIST));
    ASSERT_NE(list, nullptr);
    auto* box = list->findChild<QListWidget*>("2294");
    ASSERT_NE(box, nullptr);
    bool listed = false;
    for (int i = 0; i < box->count(); ++i) listed |= box->item(i)->text().startsWith("12P/Pons-Brooks       comet");
    EXPECT_TRUE(listed);
    list->findChild<QPushButton*>("2291")->click();
    ASSERT_TRUE(waitFor([&] { return !identifyListOpen(); }, 5000));
    chart::setOrbitBodies({});
  });
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace vyr::app
