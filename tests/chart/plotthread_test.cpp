// PlotThread: one full drawing per UM_REDRAW, none without an image, a fresh picture after
// every resize, and a clean end while a drawing is under way.
#include "chart/plotthread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "chart/chartsurface.h"
#include "chart/viewstate.h"
#include "chartfixture.h"
#include "ephem/charttime.h"
#include "platform/guipost.h"
#include "platform/messagebox.h"
#include "platform/messages.h"
#include "platform/semaphores.h"
#include "platform/workers.h"

namespace vyr::chart {
namespace {

using testing::chartPel;

// Runs PlotThread for a test, with a stand-in clock that posts the TIMER event every few
// milliseconds (the thread waits for a tick at its start).
class RunningPlotThread {
 public:
  RunningPlotThread() {
    ticker_ = std::thread([this] {
      while (!stopTicking_.load()) {
        semaphores().timer.post();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
    });
    thread_ = std::thread([] { plotThread(); });
    while (!workerQueues().plot.published()) std::this_thread::yield();
  }
  ~RunningPlotThread() { stop(); }
  void stop() {
    if (thread_.joinable()) {
      workerQueues().plot.post(UM_QUIT);
      thread_.join();
    }
    stopTicking_ = true;
    if (ticker_.joinable()) ticker_.join();
  }
  // Polls until count drawings have been finished (or gives up after a long while).
  static bool waitForDrawings(long count) {
    for (int i = 0; i < 20000 && plotDrawingCount() < count; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return plotDrawingCount() >= count;
  }

 private:
  std::atomic<bool> stopTicking_{false};
  std::thread ticker_;
  std::thread thread_;
};

TEST(PlotThread, EveryRedrawGivesOneFullDrawing) {
  std::atomic<int> invalidations{0};
  chartSurface().setInvalidate([&] { ++invalidations; });
  viewState().zoomDegrees = 30.0f;
  const long before = plotDrawingCount();
  {
    RunningPlotThread plot;
    chartSurface().resize(320, 200);  // posts one UM_REDRAW
    ASSERT_TRUE(RunningPlotThread::waitForDrawings(before + 1));
    {
      // Three requests while a drawing is under way (we hold the image as a drawing does).
      MutexHold hold(semaphores().plot);
      for (int i = 0; i < 3; ++i) workerQueues().plot.post(UM_REDRAW);
    }
    ASSERT_TRUE(RunningPlotThread::waitForDrawings(before + 4));
    workerQueues().plot.post(UM_SEND);  // not a redraw: draws nothing
    plot.stop();
    EXPECT_EQ(plotDrawingCount(), before + 4);
  }
  EXPECT_EQ(invalidations.load(), 4);
  EXPECT_EQ(viewState().mode.load(), kModeNone);
  chartSurface().setInvalidate(nullptr);
}

TEST(PlotThread, ResizedImageShowsTheNewChart) {
  viewState().palette = static_cast<std::int32_t>(PaletteKind::kClassic);  // the cross in its red
  const long before = plotDrawingCount();
  RunningPlotThread plot;
  long expected = before;
  for (int i = 0; i < 20; ++i) chartSurface().resize(200 + 10 * i, 150 + 5 * i);
  expected += 20;
  ASSERT_TRUE(RunningPlotThread::waitForDrawings(expected));
  chartSurface().resize(640, 480);
  ASSERT_TRUE(RunningPlotThread::waitForDrawings(expected + 1));
  plot.stop();
  chartSurface().withImage([](const QImage* image) {
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->width(), 640);
    // The centre cross of a 640 x 480 chart, not of an earlier size.
    EXPECT_EQ(chartPel(*image, 319 - 5, 241), CLR_RED);
    EXPECT_EQ(chartPel(*image, 319, 241 + 5), CLR_RED);
  });
}

TEST(PlotThread, NoImageNoDrawing) {
  chartSurface().resize(0, 0);
  const long before = plotDrawingCount();
  RunningPlotThread plot;
  workerQueues().plot.post(UM_REDRAW);
  workerQueues().plot.post(UM_REDRAW);
  plot.stop();
  EXPECT_EQ(plotDrawingCount(), before);
}

TEST(PlotThread, EndsCleanlyWhileDrawing) {
  chartSurface().resize(1920, 1080);
  viewState().zoomDegrees = 1.0f;  // the densest grid: a long drawing
  RunningPlotThread plot;
  for (int i = 0; i < 5; ++i) workerQueues().plot.post(UM_REDRAW);
  plot.stop();  // the quit waits behind the redraws; the thread ends after them
  EXPECT_EQ(viewState().mode.load(), kModeNone);
  EXPECT_FALSE(workerQueues().plot.published());
}

// A chart time beyond the ephemeris: the bodies are left out, and the program says so once,
// not at every drawing; back inside the served years the Sun is drawn again.
TEST(PlotThread, AChartTimeBeyondTheEphemerisIsToldOnceAndTheBodiesLeftOut) {
  Catalogue& cat = catalogue();
  if (!cat.objects) {
    ASSERT_EQ(allocateCatalogue(cat, 4), CatalogueAlloc::Ok);
  }
  CatalogObject& sun = cat.objects[0];
  std::memset(&sun, 0, sizeof sun);
  sun.recordNumber = 1;
  std::snprintf(sun.name, sizeof sun.name, "%-18s", "Sun");
  sun.displayType = '*';
  cat.objectCount = 1;
  std::vector<std::string> boxes;
  std::mutex boxesMutex;
  const BoxHandler previous = setMessageBoxHandler([&](const BoxRequest& r) {
    std::lock_guard lock(boxesMutex);
    boxes.push_back(r.text);
    return BoxAnswer::Ok;
  });
  chartSurface().resize(320, 200);
  viewState().zoomDegrees = 360.0f;  // the whole sky: the Sun is on it whenever it is placed
  const ephem::ChartTime beyond{2401, 3, 4, 3600 * 5 + 60 * 7};
  // The chart's moment as a tick publishes it (the clock itself stops at the served years).
  auto publish = [](const ephem::ChartTime& t) {
    std::tm tm{};
    tm.tm_year = t.year - 1900;
    tm.tm_mon = t.month - 1;
    tm.tm_mday = t.day;
    tm.tm_sec = t.utSeconds;
    publishChartMoment({static_cast<double>(timegm(&tm)), 0.0f});
  };
  publish(beyond);
  {
    const long before = plotDrawingCount();
    RunningPlotThread plot;
    for (int i = 0; i < 3; ++i) workerQueues().plot.post(UM_REDRAW);
    ASSERT_TRUE(RunningPlotThread::waitForDrawings(before + 3));
    EXPECT_EQ(displayListCount().load(), 0);
    publish({2026, 12, 30, 3600 * 23});
    workerQueues().plot.post(UM_REDRAW);
    ASSERT_TRUE(RunningPlotThread::waitForDrawings(before + 4));
    plot.stop();
    EXPECT_EQ(displayListCount().load(), 1);
  }
  setMessageBoxHandler(previous);
  cat.objectCount = 0;
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], outsideEphemerisMessage(beyond));
  EXPECT_EQ(boxes[0],
            "The chart time 2401-03-04 05:07 UT lies outside 1600-01-01 to 2399-12-31 UT, the years the "
            "ephemeris serves: the Sun, Moon and planets are left off the chart.");
}

}  // namespace
}  // namespace vyr::chart
