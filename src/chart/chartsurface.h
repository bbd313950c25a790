// The chart's off-screen image: owned by the main window, replaced on every resize, drawn by
// PlotThread and copied to the screen by the window's paint. Every use holds the PLOT mutex
// (vyr::semaphores().plot), so a paint never shows a half-drawn chart and the image is never
// replaced while it is being drawn.
//
//   chartSurface().setInvalidate([this] { update(); });     // window, once
//   chartSurface().resize(width(), height());                // window, every resize
//   chartSurface().withImage([&](const QImage* img) { if (img) painter.drawImage(...); });
#pragma once

#include <QImage>
#include <functional>

namespace vyr::chart {

class ChartSurface {
 public:
  using Invalidate = std::function<void()>;

  // GUI thread, once: what a finished drawing calls (on the GUI thread) to repaint the window.
  void setInvalidate(Invalidate invalidate);

  // GUI thread, on every size change: under the PLOT mutex stores the client size in
  // ViewState, replaces the image with a black one of the new size (none for an empty size),
  // and posts UM_REDRAW to PlotThread. On a screen of device pixel ratio 2 or more the image
  // holds that many device pels per pel each way (the ratio rounded), so the chart is sharp.
  void resize(int width, int height, double devicePixelRatio = 1.0);


  // Any thread: runs use with the image (null before the first resize) under the PLOT mutex.
  void withImage(const std::function<void(const QImage*)>& use) const;

  // PlotThread, already holding the PLOT mutex: the image to draw into, or null.
  QImage* imageLocked() { return image_.isNull() ? nullptr : &image_; }
  // Any thread, holding the PLOT mutex: whether an image exists.
  bool hasImageLocked() const { return !image_.isNull(); }

  // Any thread: asks the GUI thread to repaint the whole window.
  void invalidate() const;

  // GUI thread, once: what a request to repaint part of the window calls (on the GUI
  // thread), in widget coordinates. Without it, such requests repaint the whole window.
  using InvalidateRect = std::function<void(const QRect&)>;
  void setInvalidateRect(InvalidateRect invalidate);
  // Any thread: asks the GUI thread to repaint one rectangle of the window.
  void invalidateRect(const QRect& rect) const;

 private:
  QImage image_;
  Invalidate invalidate_;
  InvalidateRect invalidateRect_;
};

// The program-wide surface.
ChartSurface& chartSurface();

}  // namespace vyr::chart
