// The sixteen colours of the classic default colour table, as the chart image stores them
// (32-bit RGB, opaque). The classic palette (palette.h) draws with these alone; the chart's
// background is CLR_BLACK in every palette.
#pragma once

#include <QRgb>

namespace vyr::chart {

inline constexpr QRgb CLR_BLACK = 0xff000000;
inline constexpr QRgb CLR_WHITE = 0xffffffff;
inline constexpr QRgb CLR_BLUE = 0xff0000ff;
inline constexpr QRgb CLR_RED = 0xffff0000;
inline constexpr QRgb CLR_PINK = 0xffff00ff;
inline constexpr QRgb CLR_GREEN = 0xff00ff00;
inline constexpr QRgb CLR_CYAN = 0xff00ffff;
inline constexpr QRgb CLR_YELLOW = 0xffffff00;
inline constexpr QRgb CLR_DARKGRAY = 0xff808080;
inline constexpr QRgb CLR_DARKBLUE = 0xff000080;
inline constexpr QRgb CLR_DARKRED = 0xff800000;
inline constexpr QRgb CLR_DARKPINK = 0xff800080;
inline constexpr QRgb CLR_DARKGREEN = 0xff008000;
inline constexpr QRgb CLR_DARKCYAN = 0xff008080;
inline constexpr QRgb CLR_BROWN = 0xff808000;
inline constexpr QRgb CLR_PALEGRAY = 0xffcccccc;

}  // namespace vyr::chart
