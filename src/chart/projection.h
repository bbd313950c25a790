// The chart's stereographic projection in equatorial coordinates, and the frame geometry that
// PlotThread takes from ViewState once per drawing and every pass uses unchanged.
//
//   Frame frame = takeFrame(viewState(), previous);
//   if (auto pel = projectObject(frame, raHours, decDegrees)) setPel(pel->x, pel->y);
//
// Chart pels have their origin at the lower left corner. With both flips off north is up and
// east is to the left, as the sky is seen overhead. The arithmetic is single precision
// throughout (sines and cosines evaluated in double, then stored as floats), so charts agree
// pel for pel with the ones the program has always drawn.
//
// Thread: any; the functions only read their arguments.
#pragma once

#include <cstdint>
#include <optional>

namespace vyr::chart {

struct ViewState;

// Radians per hour of right ascension. Not pi/12 (0.2617994): every chart, grid and line has
// always been drawn with this value, and positions must stay where they were.
inline constexpr float kRadiansPerHour = 0.261845f;
// The same per tenth of an hour, as the grid's parallels step in tenths.
inline constexpr float kRadiansPerTenthHour = 0.0261845f;
inline constexpr double kRadiansPerDegree = 3.14159265358979323846 / 180.0;
// R = kScaleNumerator x W / Z pels per radian.
inline constexpr std::int32_t kScaleNumerator = 45;

// A zoom that is not a positive number (0 from a profile that kept only whole degrees, a
// damaged value, NaN) draws as this field instead of dividing by zero.
inline constexpr float kFallbackZoomDegrees = 1.0f;
// A positive zoom is held at least this wide, so the scale stays a finite float.
inline constexpr float kMinimumZoomDegrees = 0.001f;
// The zoom a frame actually draws with.
float usableZoom(float zoomDegrees);

struct Frame {
  std::int32_t mode = 0;
  float zoomDegrees = kFallbackZoomDegrees;  // Z, after usableZoom
  std::int32_t width = 0;                    // W
  std::int32_t height = 0;                   // H
  std::int32_t cx = 0, cy = 0;               // W / 2, H / 2
  std::int32_t xmax = -1, ymax = -1;         // W - 1, H - 1
  float centreRaHours = 0.0f;                // alpha0
  float centreDecDegrees = 0.0f;             // delta0
  std::int32_t flipHorizontal = 0;
  std::int32_t flipVertical = 0;

  // Derived once per frame.
  float scale = 0.0f;         // R, pels per radian
  float centreRaAngle = 0.0f; // alpha0 x kRadiansPerHour
  float sinCentreDec = 0.0f;
  float cosCentreDec = 1.0f;
};

struct Pel {
  std::int32_t x = 0;
  std::int32_t y = 0;
  bool operator==(const Pel&) const = default;
};

// A frame from explicit values (tools, tests).
Frame makeFrame(float zoomDegrees, std::int32_t width, std::int32_t height, float centreRaHours,
                float centreDecDegrees, std::int32_t flipHorizontal, std::int32_t flipVertical,
                std::int32_t mode = 1);

// PlotThread, once per drawing: the frame of the view. The centre is the chart centre in
// Manual and Clocking modes, the telescope's position in Telescope mode, and the previous
// frame's centre in any other mode.
Frame takeFrame(const ViewState& view, const Frame& previous);

// Objects, constellation figure lines and labels: drawn only when 1 <= x <= xmax and
// 1 <= y <= ymax, after mirroring.
std::optional<Pel> projectObject(const Frame& frame, float raHours, float decDegrees);
// The same for the object pass's loop: true and the pel in out when it is drawn.
bool projectObjectTo(const Frame& frame, float raHours, float decDegrees, Pel& out);

// Dotted lines (grid, boundaries, ecliptic, galactic plane, meridian, horizon): kept when
// 0 <= x <= xmax and 0 <= y <= ymax before mirroring, so the mirrored pel may lie one past
// the far edge (x == W or y == H); drawing clips it. The point opposite the centre is skipped.
std::optional<Pel> projectDotted(const Frame& frame, float raHours, float decDegrees);
// The same with the hour-angle difference from the centre already formed, in radians.
std::optional<Pel> projectDottedDelta(const Frame& frame, float deltaRadians, float decDegrees);

// The place under a chart pel (origin lower left), inverting the projection and the flips:
// right ascension in hours (0 <= ra < 24) and declination in degrees, in the chart's frame.
// Nothing for a pel the projection cannot reach (at or beyond the point opposite the centre).
struct SkyPoint {
  double raHours = 0.0;
  double decDegrees = 0.0;
};
std::optional<SkyPoint> skyPointAt(const Frame& frame, int x, int y);

// The sine and cosine of a declination (degrees) or of an hour-angle difference from the
// centre (radians, raHours x kRadiansPerHour - frame.centreRaAngle), exactly as the
// projection forms them. A line that keeps one coordinate fixed (a meridian, a parallel)
// works its pair out once and projects each dot with projectDottedTrig, to the same pel.
struct AngleTrig {
  float sin = 0.0f;
  float cos = 1.0f;
};
AngleTrig declinationTrig(float decDegrees);
AngleTrig hourAngleTrig(float deltaRadians);
std::optional<Pel> projectDottedTrig(const Frame& frame, AngleTrig delta, AngleTrig dec);

}  // namespace vyr::chart
