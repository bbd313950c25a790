/*
 * Holds the chart image shared between the window and the drawing thread, with the PLOT mutex
 * guarding the image and both callbacks. A resize replaces the image and queues a redraw; repaint
 * requests travel the other way, posted to the GUI thread.
 */
#include "chart/chartsurface.h"

#include <algorithm>
#include <cmath>

#include "chart/viewstate.h"
#include "platform/guipost.h"
#include "platform/messages.h"
#include "platform/semaphores.h"
#include "platform/workers.h"

namespace vyr::chart {

void ChartSurface::setInvalidate(Invalidate invalidate) {
  MutexHold hold(semaphores().plot);
  invalidate_ = std::move(invalidate);
}

void ChartSurface::resize(int width, int height, double devicePixelRatio) {
  MutexHold hold(semaphores().plot);
  // A ratio of 1.25 gives 1 and 1.5 gives 2; at 2, an 800 by 600 client gets a 1600 by 1200 image.
  const int scale = std::clamp(static_cast<int>(std::lround(devicePixelRatio)), 1, 4);
  if (width < 0) width = 0;
  if (height < 0) height = 0;
  ViewState& view = viewState();
  view.clientWidth = width;
  view.clientHeight = height;
  // Drop the old picture first, so the two never live side by side.
  image_ = QImage();
  if (width > 0 && height > 0) {
    image_ = QImage(width * scale, height * scale, QImage::Format_RGB32);
    image_.setDevicePixelRatio(scale);
    image_.fill(Qt::black);
  }
  workerQueues().plot.post(UM_REDRAW);
}

void ChartSurface::withImage(const std::function<void(const QImage*)>& use) const {
  MutexHold hold(semaphores().plot);
  use(image_.isNull() ? nullptr : &image_);
}

void ChartSurface::invalidate() const {
  Invalidate callback;
  {
    // Only the copy is made under the mutex; posting happens after its release.
    MutexHold hold(semaphores().plot);
    callback = invalidate_;
  }
  if (callback) postToGui(std::move(callback));
}

void ChartSurface::setInvalidateRect(InvalidateRect invalidate) {
  MutexHold hold(semaphores().plot);
  invalidateRect_ = std::move(invalidate);
}

void ChartSurface::invalidateRect(const QRect& rect) const {
  InvalidateRect callback;
  {
    MutexHold hold(semaphores().plot);
    callback = invalidateRect_;
  }
  if (!callback) {
    invalidate();
    return;
  }
  // callback and rect are captured by value, because the posted call may run after this function
  // returns.
  postToGui([callback, rect] { callback(rect); });
}

ChartSurface& chartSurface() {
  static ChartSurface surface;
  return surface;
}

}  // namespace vyr::chart
