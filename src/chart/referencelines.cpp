#include "chart/referencelines.h"

#include <algorithm>
#include <cmath>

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

void dotAt(Canvas& canvas, const Frame& frame, float raHours, float decDegrees, QRgb colour) {
  if (auto p = projectDotted(frame, raHours, decDegrees)) canvas.dot(p->x, p->y, colour);
}

// Lines along a meridian or a parallel keep one coordinate, so its sine and cosine are
// worked out once per line rather than once per dot (the pels are the same).
void dotAt(Canvas& canvas, const Frame& frame, AngleTrig delta, AngleTrig dec, QRgb colour) {
  if (auto p = projectDottedTrig(frame, delta, dec)) canvas.dot(p->x, p->y, colour);
}

AngleTrig meridianTrig(const Frame& frame, float raHours) {
  return hourAngleTrig(raHours * kRadiansPerHour - frame.centreRaAngle);
}

}  // namespace

float gridStep(float zoomDegrees) { return std::max(zoomDegrees / 120.0f, kMinimumStep); }
float lineStep(float zoomDegrees) { return std::max(zoomDegrees / 360.0f, kMinimumStep); }

void drawGrid(Canvas& canvas, const Frame& frame) {
  const float s = gridStep(frame.zoomDegrees);
  // Parallels every 10 degrees; along them a runs in tenths of an hour.
  for (int dec = 80; dec > -90; dec -= 10) {
    const AngleTrig parallel = declinationTrig(static_cast<float>(dec));
    for (float a = 0.0f; a < 240.0f; a += s) {
      const float delta = a * kRadiansPerTenthHour - frame.centreRaAngle;
      dotAt(canvas, frame, hourAngleTrig(delta), parallel, CLR_BLUE);
    }
  }
  // Meridians every hour, from +80 down to just above -80.
  for (int ra = 0; ra < 24; ++ra) {
    const AngleTrig meridian = meridianTrig(frame, static_cast<float>(ra));
    for (float dec = 80.0f; dec > -80.0f; dec -= s)
      dotAt(canvas, frame, meridian, declinationTrig(dec), CLR_BLUE);
  }
}

void drawFigureSegment(Canvas& canvas, const Frame& frame, float ra1Hours, float dec1Degrees,
                       float ra2Hours, float dec2Degrees) {
  const auto a = projectObject(frame, ra1Hours, dec1Degrees);
  if (!a) return;
  const auto b = projectObject(frame, ra2Hours, dec2Degrees);
  if (!b) return;
  canvas.line(a->x, a->y, b->x, b->y, CLR_DARKRED);
}

void drawBoundarySegment(Canvas& canvas, const Frame& frame, float ra1Hours, float dec1Degrees,
                         float ra2Hours, float dec2Degrees) {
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
    for (int k = 0;; ++k) {
      const float dec = lowDec + static_cast<float>(k) * e;
      if (!(dec <= end)) break;
      dotAt(canvas, frame, meridian, declinationTrig(dec), CLR_GREEN);
    }
  }
  if (dec1Degrees == dec2Degrees) {
    const AngleTrig parallel = declinationTrig(lowDec);
    const float step = e / 15.0f;
    const float end = highRa + step * kEndSlack;
    for (int k = 0;; ++k) {
      const float ra = lowRa + static_cast<float>(k) * step;
      if (!(ra <= end)) break;
      dotAt(canvas, frame, meridianTrig(frame, ra), parallel, CLR_GREEN);
    }
  }
}

void drawEcliptic(Canvas& canvas, const Frame& frame) {
  const float e = lineStep(frame.zoomDegrees);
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
    dotAt(canvas, frame, static_cast<float>(alpha / 15.0), static_cast<float>(delta), CLR_YELLOW);
  }
}

void drawGreatCircle(Canvas& canvas, const Frame& frame, double poleRaHours, double poleDecDegrees,
                     QRgb colour) {
  const float e = lineStep(frame.zoomDegrees);
  const double phi = poleDecDegrees / kDegrees;
  for (float t = 0.0f; t < 360.0f; t += e) {
    const double tr = t / kDegrees;
    const double a = std::atan2(std::sin(tr), std::sin(phi) * std::cos(tr));
    const double h = a * 12.0 / kPi;
    double alpha = poleRaHours - h;
    if (alpha > 24.0) alpha -= 24.0;
    if (alpha < 0.0) alpha += 24.0;
    const double delta = std::asin(-std::cos(phi) * std::cos(tr)) * kDegrees;
    dotAt(canvas, frame, static_cast<float>(alpha), static_cast<float>(delta), colour);
  }
}

void drawGalacticPlane(Canvas& canvas, const Frame& frame) {
  drawGreatCircle(canvas, frame, kGalacticPoleRaHours, kGalacticPoleDecDegrees, CLR_GREEN);
}

void drawMeridian(Canvas& canvas, const Frame& frame, float siderealSeconds) {
  const float e = lineStep(frame.zoomDegrees);
  const AngleTrig meridian = meridianTrig(frame, siderealSeconds / 3600.0f);
  for (float dec = 90.0f; dec >= -90.0f; dec -= e)
    dotAt(canvas, frame, meridian, declinationTrig(dec), CLR_RED);
}

void drawHorizon(Canvas& canvas, const Frame& frame, float siderealSeconds, double latitudeDegrees) {
  drawGreatCircle(canvas, frame, siderealSeconds / 3600.0f, latitudeDegrees, CLR_YELLOW);
}

std::optional<Pel> constellationLabelPel(const Frame& frame, float raHours, float decDegrees,
                                         float mirroredRaHours, float mirroredDecDegrees) {
  return frame.flipHorizontal ? projectObject(frame, mirroredRaHours, mirroredDecDegrees)
                              : projectObject(frame, raHours, decDegrees);
}

void drawConstellationLabel(Canvas& canvas, const Frame& frame, std::string_view name,
                            float raHours, float decDegrees, float mirroredRaHours,
                            float mirroredDecDegrees) {
  const auto p = constellationLabelPel(frame, raHours, decDegrees, mirroredRaHours, mirroredDecDegrees);
  if (p) canvas.text(p->x, p->y, name, kConstellationLabelColour);
}

}  // namespace vyr::chart
