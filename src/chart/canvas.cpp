#include "chart/canvas.h"

#include <QString>
#include <cmath>
#include <cstdlib>

namespace vyr::chart {

QFont chartFont() {
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(kChartFontPixels);
  font.setStyleStrategy(QFont::NoAntialias);
  font.setHintingPreference(QFont::PreferFullHinting);
  return font;
}

namespace {

int deviceScale(const QImage& image) {
  const int s = static_cast<int>(std::lround(image.devicePixelRatio()));
  return s < 1 ? 1 : s;
}

}  // namespace

Canvas::Canvas(QImage& image)
    : image_(image),
      scale_(deviceScale(image)),
      width_(image.width() / scale_),
      height_(image.height() / scale_),
      rows_(reinterpret_cast<QRgb*>(image.bits())),
      stride_(image.bytesPerLine() / static_cast<std::ptrdiff_t>(sizeof(QRgb))) {
  advances_.fill(-1);
}

Canvas::~Canvas() {
  if (painter_) painter_->end();
}

void Canvas::fill(QRgb colour) {
  // Qt's own fill runs with wide stores; a loop of single pels costs twice as long on a
  // full-screen chart. The image is not shared (bits() detached it), so it stays in place.
  image_.fill(colour);
  rows_ = reinterpret_cast<QRgb*>(image_.bits());
}

QRgb Canvas::pel(int x, int y) const {
  if (!inside(x, y)) return kBackground;
  return row(y)[static_cast<std::ptrdiff_t>(x) * scale_];
}

void Canvas::setBlock(int x, int y, QRgb colour) {
  QRgb* first = row(y) + static_cast<std::ptrdiff_t>(x) * scale_;
  for (int dy = 0; dy < scale_; ++dy)
    for (int dx = 0; dx < scale_; ++dx) first[dy * stride_ + dx] = colour;
}

template <typename Plot>
void Canvas::walkLine(int x0, int y0, int x1, int y1, Plot plot) {
  // Bresenham, every step one pel.
  const int dx = std::abs(x1 - x0);
  const int dy = -std::abs(y1 - y0);
  const int sx = x0 < x1 ? 1 : -1;
  const int sy = y0 < y1 ? 1 : -1;
  int err = dx + dy;
  for (;;) {
    plot(x0, y0);
    if (x0 == x1 && y0 == y1) break;
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y0 += sy;
    }
  }
}

void Canvas::line(int x0, int y0, int x1, int y1, QRgb colour) {
  walkLine(x0, y0, x1, y1, [&](int x, int y) { setPel(x, y, colour); });
}

void Canvas::dotLine(int x0, int y0, int x1, int y1, QRgb colour) {
  walkLine(x0, y0, x1, y1, [&](int x, int y) { dot(x, y, colour); });
}

void Canvas::fillDisk(int x, int y, int radius, QRgb colour) {
  const int limit = radius * (radius + 1);
  for (int dy = -radius; dy <= radius; ++dy)
    for (int dx = -radius; dx <= radius; ++dx)
      if (dx * dx + dy * dy <= limit) setPel(x + dx, y + dy, colour);
}

QPainter& Canvas::painter() {
  if (!painter_) {
    painter_ = std::make_unique<QPainter>(&image_);
    painter_->setRenderHint(QPainter::Antialiasing, false);
    painter_->setRenderHint(QPainter::TextAntialiasing, false);
    painter_->setFont(chartFont());
  }
  return *painter_;
}

void Canvas::text(int x, int y, std::string_view text, QRgb colour) {
  if (text.empty() || width_ <= 0 || height_ <= 0) return;
  // Cheap rejection of texts that cannot reach the image (labels of objects at the edges).
  if (x >= width_ || y < -kChartFontPixels || y >= height_ + kChartFontPixels) return;
  QPainter& p = painter();
  p.setPen(QColor::fromRgb(colour));
  // The baseline runs along the bottom edge of chart row y, so the glyphs stand on that row.
  p.drawText(QPoint(x, height_ - y),
             QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())));
  if (textLog_) {
    const PelBox box = textBox(x, y, text);
    if (box.intersects({0, 0, width_ - 1, height_ - 1})) textLog_->push_back({std::string(text), box});
  }
}

const QFontMetrics& Canvas::metrics() {
  // Measured on the image itself, so the advances are those its painter draws with.
  if (!metrics_) metrics_ = std::make_unique<QFontMetrics>(chartFont(), &image_);
  return *metrics_;
}

PelBox Canvas::textBox(int x, int y, std::string_view text) {
  const QFontMetrics& m = metrics();
  // The advance glyph by glyph, each looked up once per drawing: measuring whole texts
  // costs as much as drawing them. The sum is never narrower than the drawn text, whose
  // kerning only brings this font's glyphs closer.
  int advance = 0;
  for (const char c : text) {
    int& a = advances_[static_cast<unsigned char>(c)];
    if (a < 0) a = m.horizontalAdvance(QChar::fromLatin1(c));
    advance += a;
  }
  return {x - 1, y - m.descent(), x + advance, y + m.ascent() - 1};
}

PelBox Canvas::textBand(int y) {
  const QFontMetrics& m = metrics();
  return {0, y - m.descent(), width_ - 1, y + m.ascent() - 1};
}

}  // namespace vyr::chart
