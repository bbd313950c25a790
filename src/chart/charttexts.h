// The fixed elements of a chart: the centre cross, the status line with the centre's
// coordinates (or the telescope's report) and the mode text, drawn into the chart image; and
// the time strip and the position marker, drawn over the image when the window is painted.
//
// Thread: drawFrameElements on the drawing thread; the paint helpers on the GUI thread.
#pragma once

#include <QPainter>
#include <QRect>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "chart/canvas.h"
#include "chart/colours.h"
#include "chart/palette.h"
#include "chart/projection.h"

namespace vyr::chart {

// The cross of the centre and the position marker: four red arms from 3 to 7 pels out.
void drawCross(Canvas& canvas, int x, int y, QRgb colour = CLR_RED);

// The status text of modes 1 and 2: RA text, blank, Dec text, two blanks.
std::string statusText(float centreRaHours, float centreDecDegrees);
// "Manual", "Clocking", "Telescope", or empty for any other mode; and its x position.
const char* modeText(int mode);
int modeTextX(int mode, int width);

// Draws the centre cross, the status line (the telescope report in Telescope mode) and the
// mode text; afterStatusLine runs right after the status line (PlotThread posts VLOGSEM there).
void drawFrameElements(Canvas& canvas, const Frame& frame, std::string_view telescopeReport,
                       const std::function<void()>& afterStatusLine,
                       const Palette& palette = paletteOf(PaletteKind::kClassic));

// The boxes of the frame's texts, which labels that fit keep clear of: the time strip's band
// at the top (its texts are drawn over the chart at each tick), the status line and the
// mode text.
std::vector<PelBox> frameTextBoxes(Canvas& canvas, const Frame& frame, std::string_view telescopeReport);

// The time strip's three texts, cut from the clock's 24-character local and Greenwich
// date-time texts ("Mon Dec 21 02:58:14 2026"): "Dec. 21, 2026", "Mon. 02:58:14",
// "GMT: 02:58:14". Short texts give empty results.
// While the chart shows another time than now, `state` holds the word that says so ("Not
// now, 3600x"): the strip then draws it after the local time and all its texts in a colour
// of their own (kNotNowStripColour instead of the palette's frame text; night vision keeps its
// red, the word still says it).
inline constexpr QRgb kNotNowStripColour = CLR_CYAN;
struct TimeStripTexts {
  std::string date;
  std::string localTime;
  std::string greenwichTime;
  std::string state;
};
TimeStripTexts timeStripTexts(std::string_view localDateTime, std::string_view greenwichDateTime,
                              std::string_view state = {});

// Any thread (ClockThread, each tick): keeps the two 24-character date-time texts of the
// chart's instant and the state word, and asks the window to repaint the time strip, which
// wipes the old texts.
void publishTimeStrip(const std::string& localDateTime, const std::string& greenwichDateTime,
                      const std::string& state = {});
// The texts of the last publishTimeStrip (empty before the first).
TimeStripTexts currentTimeStrip();

// The strip at the top that the texts occupy (chart rows H - 15 to H - 1), in image (widget)
// coordinates.
QRect timeStripRect(int width, int height);

// The position marker: the picked point in chart coordinates; (0, 0) means no mark.
struct PositionMarker {
  int newX = 0, newY = 0;
  int oldX = 0, oldY = 0;
};

// The main window's marker record (GUI thread; its paint draws it).
PositionMarker& positionMarker();

// GUI thread, under the PLOT mutex: records a mark at (x, y) (or none for (0, 0)) and returns
// through repaint the image rectangles to repaint: the old mark's square, which wipes it, and
// the new one's, where the paint draws the cross.
void markPosition(PositionMarker& marker, int x, int y, int height,
                  const std::function<void(const QRect&)>& repaint);

// GUI thread: the window's paint. Copies the update rectangle of the chart image, then draws
// the time strip (when texts are given) and the position marker over it, all under the PLOT
// mutex. Draws black where no image exists yet.
void paintChartWindow(QPainter& painter, const QRect& update, const PositionMarker& marker,
                      const TimeStripTexts* strip);
// The same with the program's marker and the clock's latest time strip.
void paintChartWindow(QPainter& painter, const QRect& update);

}  // namespace vyr::chart
