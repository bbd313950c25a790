/*
 * Maps sky positions to chart pels and back. makeFrame works out the scale and the centre's sine
 * and cosine once, and the forward functions then share one stereographic formula and differ in
 * how they round and clip. Objects go through projectObjectTo, while the dotted-line functions all
 * end in projectDottedTrig. skyPointAt undoes the flips and the projection in double precision.
 * The frame is passed in and never changed, so one drawing can use the same geometry throughout.
 */
#include "chart/projection.h"

#include <algorithm>
#include <cmath>

#include "chart/viewstate.h"

namespace vyr::chart {
namespace {

// Offsets beyond this are far outside any window; refusing them keeps the conversion to an
// integer defined (a point near the antipode or a tiny zoom can give huge or infinite values).
constexpr float kMaxOffset = 1.0e9f;

// Rounds toward zero and leaves out untouched on failure. The limit is below the 32-bit maximum of
// about 2.1e9, which leaves room to add or subtract the centre afterwards.
bool truncates(float value, std::int32_t& out) {
  if (!(std::fabs(value) < kMaxOffset)) return false;  // NaN and infinities fail too
  out = static_cast<std::int32_t>(value);
  return true;
}

struct Offsets {
  float u;  // toward the east
  float v;  // toward the north
  // The divisor, 1 + cos of the angular distance from the centre: 2 at the centre, 0 at the point
  // opposite.
  float d;
};

[[gnu::always_inline]] inline AngleTrig trigOf(float radians) {
  return {static_cast<float>(std::sin(static_cast<double>(radians))),
          static_cast<float>(std::cos(static_cast<double>(radians)))};
}

// The product is formed in double and rounded to float before the sine is taken. makeFrame treats
// the centre's declination the same way; changing one alone could shift pels.
[[gnu::always_inline]] inline AngleTrig decTrigOf(float decDegrees) {
  return trigOf(static_cast<float>(decDegrees * kRadiansPerDegree));
}

// Inlined into every variant: it runs once per object and per dot.
[[gnu::always_inline]] inline Offsets stereographic(const Frame& frame, AngleTrig delta, AngleTrig dec) {
  const float d = frame.sinCentreDec * dec.sin + 1.0f + frame.cosCentreDec * dec.cos * delta.cos;
  // At the centre d is 2, so 2R / d leaves R, which is why the scale counts pels per radian there.
  const float twoR = 2.0f * frame.scale;
  const float u = twoR * dec.cos * delta.sin / d;
  const float v = twoR * (frame.cosCentreDec * dec.sin - frame.sinCentreDec * dec.cos * delta.cos) / d;
  return {u, v, d};
}

[[gnu::always_inline]] inline Offsets stereographic(const Frame& frame, float delta, float decDegrees) {
  return stereographic(frame, trigOf(delta), decTrigOf(decDegrees));
}

}  // namespace

AngleTrig declinationTrig(float decDegrees) { return decTrigOf(decDegrees); }

AngleTrig hourAngleTrig(float deltaRadians) { return trigOf(deltaRadians); }

float usableZoom(float zoomDegrees) {
  // Written as a negated comparison so that NaN fails it too; infinity needs the second test.
  if (!(zoomDegrees > 0.0f) || !std::isfinite(zoomDegrees)) return kFallbackZoomDegrees;
  if (zoomDegrees < kMinimumZoomDegrees) return kMinimumZoomDegrees;
  return zoomDegrees;
}

Frame makeFrame(float zoomDegrees, std::int32_t width, std::int32_t height, float centreRaHours,
                float centreDecDegrees, std::int32_t flipHorizontal, std::int32_t flipVertical,
                std::int32_t mode) {
  Frame f;
  f.mode = mode;
  f.zoomDegrees = usableZoom(zoomDegrees);
  f.width = width;
  f.height = height;
  f.cx = width / 2;
  f.cy = height / 2;
  f.xmax = width - 1;
  f.ymax = height - 1;
  f.centreRaHours = centreRaHours;
  f.centreDecDegrees = centreDecDegrees;
  f.flipHorizontal = flipHorizontal ? 1 : 0;
  f.flipVertical = flipVertical ? 1 : 0;
  // A width of 800 and a zoom of 60 degrees give 45 x 800 / 60 = 600 pels per radian. The usable
  // zoom is the divisor, never the raw argument.
  f.scale = static_cast<float>(kScaleNumerator * width) / f.zoomDegrees;
  f.centreRaAngle = centreRaHours * kRadiansPerHour;
  const float dec0 = static_cast<float>(centreDecDegrees * kRadiansPerDegree);
  f.sinCentreDec = static_cast<float>(std::sin(static_cast<double>(dec0)));
  f.cosCentreDec = static_cast<float>(std::cos(static_cast<double>(dec0)));
  return f;
}

Frame takeFrame(const ViewState& view, const Frame& previous) {
  // Loaded once, so the branch below and the mode stored in the frame agree even if the view
  // changes meanwhile. The other fields are separate loads; plotThread calls this inside a
  // CriticalSection to get a matching centre.
  const std::int32_t mode = view.mode.load();
  float ra = previous.centreRaHours;
  float dec = previous.centreDecDegrees;
  if (mode == kModeManual || mode == kModeClocking) {
    ra = view.centreRaHours.load();
    dec = view.centreDecDegrees.load();
  } else if (mode == kModeTelescope) {
    ra = view.telescopeRaHours.load();
    dec = view.telescopeDecDegrees.load();
  }
  return makeFrame(view.zoomDegrees.load(), view.clientWidth.load(), view.clientHeight.load(), ra,
                   dec, view.flipHorizontal.load(), view.flipVertical.load(), mode);
}

bool projectObjectTo(const Frame& frame, float raHours, float decDegrees, Pel& out) {
  const float delta = raHours * kRadiansPerHour - frame.centreRaAngle;
  const Offsets o = stereographic(frame, delta, decDegrees);
  std::int32_t x = 0, y = 0;
  // The offset is subtracted before truncation, unlike in projectDottedTrig: with cx = 400 and u =
  // 0.5 this gives 399, the dotted path 400. No test of d is needed, since a division by zero
  // yields an infinity or NaN, which truncates refuses.
  if (!truncates(static_cast<float>(frame.cx) + -o.u, x)) return false;
  if (!truncates(static_cast<float>(frame.cy) + -o.v, y)) return false;
  // Mirroring is width - x, so 1 to xmax maps onto itself and 0 would land on width, outside the
  // chart.
  if (frame.flipHorizontal) x = frame.width - x;
  // Up to here y counts downward from the top; without the flip it is turned over to put the
  // origin at the bottom.
  if (!frame.flipVertical) y = frame.height - y;
  if (x < 1 || x > frame.xmax || y < 1 || y > frame.ymax) return false;
  out.x = x;
  out.y = y;
  return true;
}

std::optional<Pel> projectObject(const Frame& frame, float raHours, float decDegrees) {
  Pel p;
  if (!projectObjectTo(frame, raHours, decDegrees, p)) return std::nullopt;
  return p;
}

std::optional<Pel> projectDottedDelta(const Frame& frame, float deltaRadians, float decDegrees) {
  return projectDottedTrig(frame, trigOf(deltaRadians), decTrigOf(decDegrees));
}

std::optional<Pel> projectDottedTrig(const Frame& frame, AngleTrig delta, AngleTrig dec) {
  const Offsets o = stereographic(frame, delta, dec);
  // Only an exact zero is caught here; points close to the opposite one give huge offsets and fail
  // in truncates.
  if (o.d == 0.0f) return std::nullopt;
  std::int32_t tu = 0, tv = 0;
  if (!truncates(o.u, tu) || !truncates(o.v, tv)) return std::nullopt;
  Pel p{frame.cx - tu, frame.cy - tv};
  if (p.x < 0 || p.x > frame.xmax || p.y < 0 || p.y > frame.ymax) return std::nullopt;
  if (frame.flipHorizontal) p.x = frame.width - p.x;
  if (!frame.flipVertical) p.y = frame.height - p.y;
  return p;
}

std::optional<SkyPoint> skyPointAt(const Frame& frame, int x, int y) {
  // A default Frame has scale 0, which would divide by zero below; NaN is refused as well.
  if (!(frame.scale > 0.0f)) return std::nullopt;
  // Undo the flips, then the offsets from the centre: u toward the east, v toward the north.
  const int px = frame.flipHorizontal ? frame.width - x : x;
  const int rowFromTop = frame.flipVertical ? y : frame.height - y;
  const double u = static_cast<double>(frame.cx - px) / frame.scale;
  const double v = static_cast<double>(frame.cy - rowFromTop) / frame.scale;
  const double rho = std::hypot(u, v);
  const double dec0 = frame.centreDecDegrees * kRadiansPerDegree;
  SkyPoint p;
  // Handled apart because the formulas below divide by rho, or take atan2 of two zeros.
  if (rho == 0.0) {
    p.raHours = frame.centreRaHours;
    p.decDegrees = frame.centreDecDegrees;
    return p;
  }
  // Stereographic with 2R: rho = 2 tan(c / 2).
  const double c = 2.0 * std::atan(rho / 2.0);
  // c approaches pi as rho grows, and there every direction meets in one point. For comparison,
  // rho = 2 gives c = pi / 2, a quarter turn from the centre.
  if (!(c < 3.14159)) return std::nullopt;
  const double sinc = std::sin(c), cosc = std::cos(c);
  // Rounding can carry the sum slightly past 1, where asin would return NaN.
  const double dec = std::asin(std::clamp(cosc * std::sin(dec0) + v * sinc * std::cos(dec0) / rho, -1.0, 1.0));
  const double delta = std::atan2(u * sinc, rho * std::cos(dec0) * cosc - v * std::sin(dec0) * sinc);
  // Divides by the same constant the forward path multiplies by, so a projected position comes
  // back to its own hour. fmod keeps the sign, hence the step after it: -1.5 becomes 22.5.
  double ra = frame.centreRaHours + delta / kRadiansPerHour;
  ra = std::fmod(ra, 24.0);
  if (ra < 0.0) ra += 24.0;
  p.raHours = ra;
  p.decDegrees = dec / kRadiansPerDegree;
  if (!std::isfinite(p.raHours) || !std::isfinite(p.decDegrees)) return std::nullopt;
  return p;
}

std::optional<Pel> projectDotted(const Frame& frame, float raHours, float decDegrees) {
  // The difference may exceed half a turn, for instance across 0 h; sine and cosine are periodic,
  // so it needs no wrapping.
  return projectDottedDelta(frame, raHours * kRadiansPerHour - frame.centreRaAngle, decDegrees);
}

}  // namespace vyr::chart
