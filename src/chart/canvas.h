// The lowest drawing layer: single pels, lines, filled disks and texts on a chart image, in
// chart coordinates (origin at the lower left; pel (x, y) is image row H - 1 - y). Everything
// outside the image is clipped, nothing is anti-aliased, so each pel holds one colour of the
// palette. On an image with a device pixel ratio of 2 or more (a high-density screen) the
// chart keeps its size in pels: each chart pel is a square of device pels, and texts are
// drawn at the device's resolution, so they stay sharp.
//
//   Canvas canvas(image);
//   canvas.setPel(100, 200, CLR_WHITE);
//   canvas.text(2, 3, "12:00:00.0 +00:00:00  ", CLR_RED);
//
// Thread: the one drawing into the image (PlotThread under the PLOT mutex, or a tool).
#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QRgb>
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vyr::chart {

// The chart's default font: a small proportional face without anti-aliasing.
QFont chartFont();
inline constexpr int kChartFontPixels = 12;

// A rectangle of chart pels, its edges included.
struct PelBox {
  int left = 0, bottom = 0, right = -1, top = -1;
  bool intersects(const PelBox& o) const {
    return left <= o.right && o.left <= right && bottom <= o.top && o.bottom <= top;
  }
};

// A text drawn while the canvas keeps a log of them, with the pels it may cover.
struct DrawnText {
  std::string text;
  PelBox box;
};

class Canvas {
 public:
  // The image must be Format_RGB32 (or ARGB32); it is drawn in place.
  explicit Canvas(QImage& image);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  int width() const { return width_; }
  int height() const { return height_; }
  bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

  void fill(QRgb colour);
  void setPel(int x, int y, QRgb colour) {
    if (!inside(x, y)) return;
    if (scale_ == 1) {
      row(y)[x] = colour;
    } else {
      setBlock(x, y, colour);
    }
  }
  // The pel's colour; outside the image, the background.
  QRgb pel(int x, int y) const;
  // The dotted-line rule: set the pel only where nothing has been drawn yet in this chart.
  void dot(int x, int y, QRgb colour) {
    if (inside(x, y) && row(y)[static_cast<std::ptrdiff_t>(x) * scale_] == kBackground) setPel(x, y, colour);
  }
  // A line of normal width, both end points included.
  void line(int x0, int y0, int x1, int y1, QRgb colour);
  // The same pels, each set by the dotted-line rule (only where nothing is drawn yet).
  void dotLine(int x0, int y0, int x1, int y1, QRgb colour);
  // A filled circle of radius r pels about (x, y): the pels with dx^2 + dy^2 <= r(r + 1).
  void fillDisk(int x, int y, int radius, QRgb colour);
  // A text whose starting point (left end of the baseline) is at (x, y).
  void text(int x, int y, std::string_view text, QRgb colour);
  // The pels that text may cover: one pel either side of its advance (no less than the
  // drawn text's), from the font's descent below the baseline row y to its ascent above.
  PelBox textBox(int x, int y, std::string_view text);
  // The rows of any text standing on row y, across the whole image.
  PelBox textBand(int y);
  // From now on every text drawn that reaches the image is added to log with its box (null:
  // no more). The log must outlive the canvas's use of it.
  void setTextLog(std::vector<DrawnText>* log) { textLog_ = log; }

 private:
  static constexpr QRgb kBackground = 0xff000000;
  // The first device row of chart row y.
  QRgb* row(int y) const { return rows_ + static_cast<std::ptrdiff_t>(height_ - 1 - y) * scale_ * stride_; }
  void setBlock(int x, int y, QRgb colour);
  template <typename Plot>
  static void walkLine(int x0, int y0, int x1, int y1, Plot plot);
  QPainter& painter();
  const QFontMetrics& metrics();

  QImage& image_;
  int scale_;   // device pels per chart pel, each way
  int width_;   // chart pels
  int height_;
  QRgb* rows_;
  std::ptrdiff_t stride_;  // in pels
  std::unique_ptr<QPainter> painter_;  // begun on the first text
  std::unique_ptr<QFontMetrics> metrics_;  // made on the first measure
  std::array<int, 256> advances_;           // of each Latin-1 character; -1 until measured
  std::vector<DrawnText>* textLog_ = nullptr;
};

}  // namespace vyr::chart
