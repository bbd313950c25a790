/*
 * Resizes a chart surface and reads back its image, the shared view state and the messages posted
 * to a local plot queue, then checks that invalidating runs the installed callback.
 */
#include "chart/chartsurface.h"

#include <gtest/gtest.h>

#include "chart/viewstate.h"
#include "platform/messages.h"
#include "platform/workers.h"

namespace vyr::chart {
namespace {

TEST(ChartSurface, ResizeReplacesImageAndAsksForAChart) {
  MessageQueue queue;
  // The guard publishes the local queue in the shared plot slot, so the redraw request of each
  // resize lands where the test can count it.
  QueueSlotGuard published(workerQueues().plot, queue);
  ChartSurface surface;
  surface.withImage([](const QImage* image) { EXPECT_EQ(image, nullptr); });

  // The last pass, i = 50, asks for 100 + 50 by 80 + 100, hence 150 x 180 below.
  for (int i = 1; i <= 50; ++i) surface.resize(100 + i, 80 + 2 * i);
  surface.withImage([](const QImage* image) {
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->size(), QSize(150, 180));
    EXPECT_EQ(image->format(), QImage::Format_RGB32);
    EXPECT_EQ(image->pixel(0, 0), qRgb(0, 0, 0));
  });
  EXPECT_EQ(viewState().clientWidth.load(), 150);
  EXPECT_EQ(viewState().clientHeight.load(), 180);
  EXPECT_EQ(queue.size(), 50u);
  while (auto message = queue.tryGet()) EXPECT_EQ(*message, UM_REDRAW);

  surface.resize(0, 10);  // minimised: no image to draw into
  surface.withImage([](const QImage* image) { EXPECT_EQ(image, nullptr); });
}

TEST(ChartSurface, InvalidateRunsTheWindowsCallback) {
  ChartSurface surface;
  surface.invalidate();  // nothing installed: nothing happens
  int calls = 0;
  surface.setInvalidate([&] { ++calls; });
  surface.invalidate();  // no GUI poster in tests: runs at once
  EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace vyr::chart
