#include "chart/referencelines.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "chart/colours.h"

namespace vyr::chart {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDegrees = 180.0 / kPi;
constexpr float kMinimumStep = 0.1f;
// Longer than any boundary on the sphere in either coordinate.
constexpr float kLongestSegment = 400.0f;
// A fraction of a step by which a segment's far end may be overshot and still be dotted.
constexpr float kEndSlack = 1.0e-3f;

// Lines along a meridian or a parallel keep one coordinate, so its sine and cosine are
// worked out once per line rather than once per dot (the pels are the same).
void dotAt(Canvas& canvas, const Frame& frame, AngleTrig delta, AngleTrig dec, QRgb colour) {
  if (auto p = projectDottedTrig(frame, delta, dec)) canvas.dot(p->x, p->y, colour);
}

AngleTrig meridianTrig(const Frame& frame, float raHours) {
  return hourAngleTrig(raHours * kRadiansPerHour - frame.centreRaAngle);
}

// One line drawn sample by sample in a pattern. Dotted: each sample's pel, as the lines have
// always been drawn. Otherwise neighbouring samples are joined, in whole or in dashes counted
// in samples (the step keeps them a pel or two apart at every zoom); samples further apart
// than a jump (the line leaving the chart and coming back) are not joined.
class Stroke {
 public:
  Stroke(Canvas& canvas, const LineStyle& style) : canvas_(canvas), style_(style) {}

  void at(std::optional<Pel> p) {
    const int k = count_++;
    if (!p) {
      hasLast_ = false;
      return;
    }
    bool on = true;
    bool join = true;
    switch (style_.pattern) {
      case LinePattern::kDotted: join = false; break;
      case LinePattern::kSolid: break;
      case LinePattern::kDashed: on = k % 8 < 5; break;
      case LinePattern::kDashDot:
        on = k % 10 < 5 || k % 10 == 7;
        join = k % 10 < 5;
        break;
    }
    if (on) {
      if (join && hasLast_ && lastOn_ && std::abs(p->x - last_.x) <= kJump && std::abs(p->y - last_.y) <= kJump) {
        canvas_.dotLine(last_.x, last_.y, p->x, p->y, style_.colour);
      } else {
        canvas_.dot(p->x, p->y, style_.colour);
      }
    }
    last_ = *p;
    hasLast_ = true;
    lastOn_ = on && join;
  }

 private:
  static constexpr int kJump = 24;
  Canvas& canvas_;
  LineStyle style_;
  Pel last_;
  bool hasLast_ = false;
  bool lastOn_ = false;
  int count_ = 0;
};

}  // namespace

float gridStep(float zoomDegrees) { return std::max(zoomDegrees / 120.0f, kMinimumStep); }
float lineStep(float zoomDegrees) { return std::max(zoomDegrees / 360.0f, kMinimumStep); }

void drawGrid(Canvas& canvas, const Frame& frame, const Palette& palette) {
  const float s = gridStep(frame.zoomDegrees);
  const QRgb colour = palette.grid.colour;
  // Parallels every 10 degrees; along them a runs in tenths of an hour.
  for (int dec = 80; dec > -90; dec -= 10) {
    const AngleTrig parallel = declinationTrig(static_cast<float>(dec));
    for (float a = 0.0f; a < 240.0f; a += s) {
      const float delta = a * kRadiansPerTenthHour - frame.centreRaAngle;
      dotAt(canvas, frame, hourAngleTrig(delta), parallel, colour);
    }
  }
  // Meridians every hour, from +80 down to just above -80.
  for (int ra = 0; ra < 24; ++ra) {
    const AngleTrig meridian = meridianTrig(frame, static_cast<float>(ra));
    for (float dec = 80.0f; dec > -80.0f; dec -= s)
      dotAt(canvas, frame, meridian, declinationTrig(dec), colour);
  }
}

namespace {

// Where a run of samples crosses a line x = c (or y = c): the other coordinate there.
struct Crossing {
  int along;
  bool found;
};

// A label is written only where it overlaps none written before it.
bool freeOf(const std::vector<PelBox>& boxes, const PelBox& box) {
  for (const PelBox& b : boxes)
    if (b.intersects(box)) return false;
  return true;
}

// The texts of the time strip stand on row H - 15; the hour labels one text lower.
constexpr int kHourLabelDepth = 30;
constexpr int kDegreeLabelX = 3;

}  // namespace

std::vector<PelBox> drawGridLabels(Canvas& canvas, const Frame& frame, const Palette& palette,
                                   const std::vector<PelBox>& keepClear) {
  std::vector<PelBox> written;
  const float s = std::max(gridStep(frame.zoomDegrees) / 4.0f, 0.02f);
  const int row = frame.height - kHourLabelDepth;
  auto write = [&](int x, int y, const std::string& text) {
    const PelBox box = canvas.textBox(x, y, text);
    if (box.left < 0 || box.right >= frame.width || box.bottom < 0 || box.top >= frame.height) return;
    if (!freeOf(written, box) || !freeOf(keepClear, box)) return;
    canvas.text(x, y, text, palette.gridLabel);
    written.push_back(box);
  };
  // Hours: where each meridian crosses the row, the label centred on the crossing.
  for (int ra = 0; ra < 24; ++ra) {
    std::optional<Pel> last;
    const AngleTrig meridian = meridianTrig(frame, static_cast<float>(ra));
    for (float dec = 80.0f; dec > -80.0f; dec -= s) {
      const auto p = projectDottedTrig(frame, meridian, declinationTrig(dec));
      if (p && last && std::abs(p->x - last->x) < 40 && (p->y - row) * (last->y - row) <= 0 && p->y != last->y) {
        const int x = last->x + (p->x - last->x) * (row - last->y) / (p->y - last->y);
        const std::string text = std::to_string(ra) + "h";
        const PelBox box = canvas.textBox(0, 0, text);
        write(x - (box.right - box.left) / 2, row + 3, text);
      }
      last = p;
    }
  }
  // Degrees: where each parallel crosses the left edge's column, the label just above it.
  for (int dec = 80; dec > -90; dec -= 10) {
    std::optional<Pel> last;
    const AngleTrig parallel = declinationTrig(static_cast<float>(dec));
    for (float a = 0.0f; a <= 240.0f; a += s) {
      const float delta = a * kRadiansPerTenthHour - frame.centreRaAngle;
      const auto p = projectDottedTrig(frame, hourAngleTrig(delta), parallel);
      if (p && last && std::abs(p->y - last->y) < 40 && (p->x - kDegreeLabelX) * (last->x - kDegreeLabelX) <= 0 &&
          p->x != last->x) {
        const int y = last->y + (p->y - last->y) * (kDegreeLabelX - last->x) / (p->x - last->x);
        const std::string text = (dec > 0 ? "+" : "") + std::to_string(dec) + "\xb0";
        write(kDegreeLabelX, y + 3, text);
      }
      last = p;
    }
  }
  return written;
}

PelBox drawCompass(Canvas& canvas, const Frame& frame, const Palette& palette) {
  // The directions at the centre, from two points a little north and east of it.
  const float d = std::max(frame.zoomDegrees / 50.0f, 0.01f);
  const float ra = frame.centreRaHours, dec = std::clamp(frame.centreDecDegrees, -89.0f, 89.0f);
  const auto c = projectDotted(frame, ra, dec);
  const auto n = projectDotted(frame, ra, dec + d);
  const auto e = projectDotted(frame, ra + d / 15.0f / std::max(std::cos(dec * static_cast<float>(kRadiansPerDegree)), 0.05f), dec);
  constexpr int kArm = 16;
  const Pel origin{34, 44};
  PelBox box{origin.x, origin.y, origin.x, origin.y};
  auto arm = [&](std::optional<Pel> to, float fallbackX, float fallbackY, const char* letter) {
    float vx = fallbackX, vy = fallbackY;
    if (c && to && (to->x != c->x || to->y != c->y)) {
      vx = static_cast<float>(to->x - c->x);
      vy = static_cast<float>(to->y - c->y);
    }
    const float len = std::hypot(vx, vy);
    const Pel tip{origin.x + static_cast<int>(std::lround(vx / len * kArm)),
                  origin.y + static_cast<int>(std::lround(vy / len * kArm))};
    canvas.line(origin.x, origin.y, tip.x, tip.y, palette.mark);
    const Pel at{origin.x + static_cast<int>(std::lround(vx / len * (kArm + 8))) - 4,
                 origin.y + static_cast<int>(std::lround(vy / len * (kArm + 8))) - 4};
    canvas.text(at.x, at.y, letter, palette.mark);
    const PelBox t = canvas.textBox(at.x, at.y, letter);
    box = {std::min({box.left, tip.x, t.left}), std::min({box.bottom, tip.y, t.bottom}),
           std::max({box.right, tip.x, t.right}), std::max({box.top, tip.y, t.top})};
  };
  arm(n, 0.0f, frame.flipVertical ? -1.0f : 1.0f, "N");
  arm(e, frame.flipHorizontal ? 1.0f : -1.0f, 0.0f, "E");
  return box;
}

void drawFigureSegment(Canvas& canvas, const Frame& frame, float ra1Hours, float dec1Degrees,
                       float ra2Hours, float dec2Degrees, const Palette& palette) {
  const auto a = projectObject(frame, ra1Hours, dec1Degrees);
  if (!a) return;
  const auto b = projectObject(frame, ra2Hours, dec2Degrees);
  if (!b) return;
  canvas.line(a->x, a->y, b->x, b->y, palette.figure.colour);
}

void drawBoundarySegment(Canvas& canvas, const Frame& frame, float ra1Hours, float dec1Degrees,
                         float ra2Hours, float dec2Degrees, const Palette& palette) {
  const float e = lineStep(frame.zoomDegrees);
  const float lowRa = std::min(ra1Hours, ra2Hours), highRa = std::max(ra1Hours, ra2Hours);
  const float lowDec = std::min(dec1Degrees, dec2Degrees), highDec = std::max(dec1Degrees, dec2Degrees);
  // A damaged segment (NaN ends, absurd lengths) draws nothing rather than looping for long.
  if (!(highRa - lowRa <= kLongestSegment) || !(highDec - lowDec <= kLongestSegment)) return;
  // Each sample is formed from its index rather than by repeated addition, and the far end
  // is allowed a rounding's worth of slack, so that both ends of a segment get their dot.
  if (ra1Hours == ra2Hours) {
    const AngleTrig meridian = meridianTrig(frame, lowRa);
    const float end = highDec + e * kEndSlack;
    Stroke stroke(canvas, palette.boundary);
    for (int k = 0;; ++k) {
      const float dec = lowDec + static_cast<float>(k) * e;
      if (!(dec <= end)) break;
      stroke.at(projectDottedTrig(frame, meridian, declinationTrig(dec)));
    }
  }
  if (dec1Degrees == dec2Degrees) {
    const AngleTrig parallel = declinationTrig(lowDec);
    const float step = e / 15.0f;
    const float end = highRa + step * kEndSlack;
    Stroke stroke(canvas, palette.boundary);
    for (int k = 0;; ++k) {
      const float ra = lowRa + static_cast<float>(k) * step;
      if (!(ra <= end)) break;
      stroke.at(projectDottedTrig(frame, meridianTrig(frame, ra), parallel));
    }
  }
}

void drawEcliptic(Canvas& canvas, const Frame& frame, const Palette& palette) {
  const float e = lineStep(frame.zoomDegrees);
  Stroke stroke(canvas, palette.ecliptic);
  const double eps = kEclipticObliquityDegrees / kDegrees;
  for (float n = 0.0f; n < 365.25f; n += e) {
    const double jd = 2451544.5 + n;
    const double t = (jd - 2451545.0) / 36525.0;
    double l0 = 280.46645 + 36000.76983 * t + 0.0003032 * t * t;
    while (l0 < 0.0) l0 += 360.0;
    double m = 357.5291 + 35999.0503 * t - 0.0001559 * t * t + 0.00000048 * t * t * t;
    while (m < 0.0) m += 360.0;
    const double mr = m / kDegrees;
    const double c = (1.9146 - 0.004817 * t + 0.000014 * t * t) * std::sin(mr) +
                     (0.019993 - 0.000101 * t) * std::sin(2.0 * mr) + 0.00029 * std::sin(3.0 * mr);
    const double lambda = (l0 + c) / kDegrees;
    double alpha = std::atan2(std::sin(lambda) * std::cos(eps), std::cos(lambda)) * kDegrees;
    while (alpha < 0.0) alpha += 360.0;
    const double delta = std::asin(std::sin(eps) * std::sin(lambda)) * kDegrees;
    stroke.at(projectDotted(frame, static_cast<float>(alpha / 15.0), static_cast<float>(delta)));
  }
}

void drawGreatCircle(Canvas& canvas, const Frame& frame, double poleRaHours, double poleDecDegrees,
                     LineStyle style) {
  const float e = lineStep(frame.zoomDegrees);
  Stroke stroke(canvas, style);
  const double phi = poleDecDegrees / kDegrees;
  for (float t = 0.0f; t < 360.0f; t += e) {
    const double tr = t / kDegrees;
    const double a = std::atan2(std::sin(tr), std::sin(phi) * std::cos(tr));
    const double h = a * 12.0 / kPi;
    double alpha = poleRaHours - h;
    if (alpha > 24.0) alpha -= 24.0;
    if (alpha < 0.0) alpha += 24.0;
    const double delta = std::asin(-std::cos(phi) * std::cos(tr)) * kDegrees;
    stroke.at(projectDotted(frame, static_cast<float>(alpha), static_cast<float>(delta)));
  }
}

void drawGalacticPlane(Canvas& canvas, const Frame& frame, const Palette& palette) {
  drawGreatCircle(canvas, frame, kGalacticPoleRaHours, kGalacticPoleDecDegrees, palette.galactic);
}

void drawMeridian(Canvas& canvas, const Frame& frame, float siderealSeconds, const Palette& palette) {
  const float e = lineStep(frame.zoomDegrees);
  const AngleTrig meridian = meridianTrig(frame, siderealSeconds / 3600.0f);
  Stroke stroke(canvas, palette.meridian);
  for (float dec = 90.0f; dec >= -90.0f; dec -= e) stroke.at(projectDottedTrig(frame, meridian, declinationTrig(dec)));
}

void drawHorizon(Canvas& canvas, const Frame& frame, float siderealSeconds, double latitudeDegrees,
                 const Palette& palette) {
  drawGreatCircle(canvas, frame, siderealSeconds / 3600.0f, latitudeDegrees, palette.horizon);
}

std::optional<Pel> constellationLabelPel(const Frame& frame, float raHours, float decDegrees,
                                         float mirroredRaHours, float mirroredDecDegrees) {
  return frame.flipHorizontal ? projectObject(frame, mirroredRaHours, mirroredDecDegrees)
                              : projectObject(frame, raHours, decDegrees);
}

void drawConstellationLabel(Canvas& canvas, const Frame& frame, std::string_view name,
                            float raHours, float decDegrees, float mirroredRaHours,
                            float mirroredDecDegrees, const Palette& palette) {
  const auto p = constellationLabelPel(frame, raHours, decDegrees, mirroredRaHours, mirroredDecDegrees);
  if (p) canvas.text(p->x, p->y, name, palette.constellationName);
}

}  // namespace vyr::chart
