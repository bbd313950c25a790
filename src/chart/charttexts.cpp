#include "chart/charttexts.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "chart/chartsurface.h"
#include "chart/colours.h"
#include "coord/coordtext.h"
#include "chart/viewstate.h"
#include "platform/semaphores.h"

namespace vyr::chart {
namespace {

// Offsets of the mode texts from the right edge.
constexpr int kManualOffset = 60;
constexpr int kClockingOffset = 73;
constexpr int kTelescopeOffset = 87;
// The status line and mode text stand on this baseline; the time strip's texts 15 pels
// below the top.
constexpr int kStatusX = 2;
constexpr int kStatusY = 3;
constexpr int kStripDepth = 15;
// Half the side of the square repainted for a mark. It must reach as far as the longest arm, 7
// pels, or the ends of an old mark would stay on the screen.
constexpr int kMarkerHalf = 7;

// The characters [from, from + count) of a text, or nothing when the text is too short.
bool cut(std::string_view text, std::size_t from, std::size_t count, std::string& out) {
  if (text.size() < from + count) return false;
  out.append(text.substr(from, count));
  return true;
}

}  // namespace

void drawCross(Canvas& canvas, int x, int y, QRgb colour) {
  canvas.line(x - 3, y, x - 7, y, colour);
  canvas.line(x + 3, y, x + 7, y, colour);
  canvas.line(x, y - 3, x, y - 7, colour);
  canvas.line(x, y + 3, x, y + 7, colour);
}

std::string statusText(float centreRaHours, float centreDecDegrees) {
  return coord::formatRa(centreRaHours) + " " + coord::formatDec(centreDecDegrees) + " " + " ";
}

const char* modeText(int mode) {
  switch (mode) {
    case kModeManual: return "Manual";
    case kModeClocking: return "Clocking";
    case kModeTelescope: return "Telescope";
    default: return "";
  }
}

// The start moves left as the text gets longer: at width 800, Manual starts at 740, Clocking at
// 727 and Telescope at 713. Other modes have an empty text, so nothing shows at x = width.
int modeTextX(int mode, int width) {
  switch (mode) {
    case kModeManual: return width - kManualOffset;
    case kModeClocking: return width - kClockingOffset;
    case kModeTelescope: return width - kTelescopeOffset;
    default: return width;
  }
}

namespace {

// The status line: the telescope's report in Telescope mode, else (and before the first
// report) the centre's coordinates.
std::string statusLine(const Frame& frame, std::string_view telescopeReport) {
  if (frame.mode == kModeTelescope && !telescopeReport.empty()) return std::string(telescopeReport);
  return statusText(frame.centreRaHours, frame.centreDecDegrees);
}

}  // namespace

void drawFrameElements(Canvas& canvas, const Frame& frame, std::string_view telescopeReport,
                       const std::function<void()>& afterStatusLine, const Palette& palette) {
  drawCross(canvas, frame.cx - 1, frame.cy + 1, palette.frameText);
  canvas.text(kStatusX, kStatusY, statusLine(frame, telescopeReport), palette.frameText);
  if (afterStatusLine) afterStatusLine();
  canvas.text(modeTextX(frame.mode, frame.width), kStatusY, modeText(frame.mode), palette.frameText);
}

// Repeats the positions and texts of drawFrameElements; change the two together, or labels will
// keep clear of the wrong places.
std::vector<PelBox> frameTextBoxes(Canvas& canvas, const Frame& frame, std::string_view telescopeReport) {
  // The strip's rows and the descenders of its texts below them.
  PelBox strip = canvas.textBand(frame.height - kStripDepth);
  // Extends the band to the chart's top row, so that no gap is left above the strip's texts.
  strip.top = std::max(strip.top, frame.height - 1);
  return {strip, canvas.textBox(kStatusX, kStatusY, statusLine(frame, telescopeReport)),
          canvas.textBox(modeTextX(frame.mode, frame.width), kStatusY, modeText(frame.mode))};
}

TimeStripTexts timeStripTexts(std::string_view local, std::string_view greenwich, std::string_view state) {
  TimeStripTexts t;
  t.state = state;
  std::string date, time, gmt;
  if (cut(local, 4, 3, date) && (date += ".", cut(local, 7, 3, date)) &&
      (date += ",", cut(local, 19, 5, date)))
    t.date = date;
  if (cut(local, 0, 3, time) && (time += ".", cut(local, 10, 9, time))) t.localTime = time;
  gmt = "GMT:";
  if (cut(greenwich, 10, 9, gmt)) t.greenwichTime = gmt;
  return t;
}

namespace {

std::mutex& stripMutex() {
  static std::mutex m;
  return m;
}

TimeStripTexts& stripTexts() {
  static TimeStripTexts texts;
  return texts;
}

}  // namespace

void publishTimeStrip(const std::string& localDateTime, const std::string& greenwichDateTime,
                      const std::string& state) {
  {
    std::lock_guard lock(stripMutex());
    stripTexts() = timeStripTexts(localDateTime, greenwichDateTime, state);
  }
  const ViewState& view = viewState();
  chartSurface().invalidateRect(timeStripRect(view.clientWidth.load(), view.clientHeight.load()));
}

TimeStripTexts currentTimeStrip() {
  std::lock_guard lock(stripMutex());
  return stripTexts();
}

QRect timeStripRect(int width, int height) {
  (void)height;
  return QRect(0, 0, width, kStripDepth);
}

PositionMarker& positionMarker() {
  static PositionMarker marker;
  return marker;
}

void markPosition(PositionMarker& marker, int x, int y, int height,
                  const std::function<void(const QRect&)>& repaint) {
  MutexHold hold(semaphores().plot);
  // Turns a chart position into an image rectangle: with height 600, (100, 50) lies in row 549 and
  // gives left 93, top 542, 15 by 15 pels.
  auto square = [height](int cx, int cy) {
    const int row = height - 1 - cy;
    return QRect(cx - kMarkerHalf, row - kMarkerHalf, 2 * kMarkerHalf + 1, 2 * kMarkerHalf + 1);
  };
  // The old square must be asked for before oldX and oldY are overwritten below. A mark with
  // either coordinate 0 counts as none.
  if (marker.oldX != 0 && marker.oldY != 0 && repaint) repaint(square(marker.oldX, marker.oldY));
  marker.newX = x;
  marker.newY = y;
  if (marker.newX != 0 && marker.newY != 0 && repaint) repaint(square(marker.newX, marker.newY));
  marker.oldX = marker.newX;
  marker.oldY = marker.newY;
}

void paintChartWindow(QPainter& painter, const QRect& update, const PositionMarker& marker,
                      const TimeStripTexts* strip) {
  const Palette& palette = paletteOf(chartPalette(viewState()));
  chartSurface().withImage([&](const QImage* image) {
    if (!image) {
      painter.fillRect(update, QColor::fromRgb(palette.background));
      return;
    }
    // The overlays go onto a copy of the update rectangle, so the chart image itself stays
    // exactly what PlotThread drew. Rectangles are in pels; the image may hold more device
    // pels per pel (a high-density screen), and the copy keeps that ratio.
    const int scale = std::max(1, static_cast<int>(std::lround(image->devicePixelRatio())));
    const int w = image->width() / scale, h = image->height() / scale;
    const QRect area = update.intersected(QRect(0, 0, w, h));
    if (area.isEmpty()) return;
    QImage part = image->copy(QRect(area.topLeft() * scale, area.size() * scale));
    part.setDevicePixelRatio(scale);
    {
      // Draw in the image's coordinates, shifted to the part.
      QPainter overlay(&part);
      overlay.translate(-area.topLeft());
      overlay.setRenderHint(QPainter::Antialiasing, false);
      overlay.setRenderHint(QPainter::TextAntialiasing, false);
      overlay.setFont(chartFont());
      if (strip) {
        const bool notNow = !strip->state.empty();
        // Not now: a colour of its own, but never out of night vision's red.
        const bool night = &palette == &paletteOf(PaletteKind::kNight);
        overlay.setPen(QColor::fromRgb(notNow && !night ? kNotNowStripColour : palette.frameText));
        const int baseline = h - (h - kStripDepth);  // glyphs stand on chart row H - 15
        const QString localTime = QString::fromStdString(strip->localTime);
        overlay.drawText(QPoint(w / 2 - 69, baseline), QString::fromStdString(strip->date));
        overlay.drawText(QPoint(2, baseline), localTime);
        overlay.drawText(QPoint(w - 111, baseline), QString::fromStdString(strip->greenwichTime));
        if (notNow) {
          const int x = 2 + overlay.fontMetrics().horizontalAdvance(localTime + QStringLiteral("  "));
          overlay.drawText(QPoint(x, baseline), QString::fromStdString(strip->state));
        }
      }
      if (marker.newX != 0 && marker.newY != 0) {
        // The same four arms as the centre cross, pel by pel.
        const int x = marker.newX;
        const int row = h - 1 - marker.newY;
        const QColor colour = QColor::fromRgb(palette.frameText);
        for (int d = 3; d <= 7; ++d)
          for (const QPoint p : {QPoint(x - d, row), QPoint(x + d, row), QPoint(x, row - d), QPoint(x, row + d)})
            overlay.fillRect(QRect(p, QSize(1, 1)), colour);
      }
    }
    painter.drawImage(area.topLeft(), part);
  });
}

void paintChartWindow(QPainter& painter, const QRect& update) {
  const TimeStripTexts strip = currentTimeStrip();
  const bool any = !strip.date.empty() || !strip.localTime.empty() || !strip.greenwichTime.empty() ||
                   !strip.state.empty();
  paintChartWindow(painter, update, positionMarker(), any ? &strip : nullptr);
}

}  // namespace vyr::chart
