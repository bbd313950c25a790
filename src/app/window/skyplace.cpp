/*
 * Turns a place on the chart into text about where it stands in the observer's sky. Coordinates
 * come in as right ascension and declination, chartHorizontal works them into altitude and azimuth
 * for the chart's instant and the current site, and the text functions format the result to the
 * minute. The calls share one ephemeris context, made at first use.
 */
#include "app/window/skyplace.h"

#include <cmath>
#include <cstdio>
#include <memory>

#include "coord/coordtext.h"
#include "ephem/chartclock.h"
#include "settings/settings.h"

namespace vyr::app {
namespace {

// Rounds to whole minutes before splitting, so a carry reaches the degrees: 45.9999 gives 2760
// minutes and prints 46°00', not 45°60'.
std::string degreesMinutes(double degrees, bool sign, int degreeDigits) {
  const long minutes = std::lround(std::fabs(degrees) * 60.0);
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%s%0*ld\xC2\xB0%02ld'", sign ? (degrees < 0 ? "-" : "+") : "", degreeDigits,
                minutes / 60, minutes % 60);
  return buffer;
}

ephem::EphemerisContext& guiEphemeris() {
  static const std::unique_ptr<ephem::EphemerisContext> context = std::make_unique<ephem::EphemerisContext>();
  return *context;
}

}  // namespace

ephem::HorizontalPlace chartHorizontal(std::string_view name, double raHours, double decDegrees,
                                       ephem::Refraction refraction) {
  const ephem::SiteConstants site = settings::programSettings().site.constants;
  return ephem::objectHorizontal(guiEphemeris(), name, raHours, decDegrees, ephem::chartInstant(), site, refraction);
}

std::string altitudeText(double degrees) { return degreesMinutes(degrees, true, 2); }

std::string azimuthText(double degrees) {
  std::string text = degreesMinutes(degrees, false, 3);
  // The literal is in two pieces because a hex escape takes in every hex digit after it, and the
  // zeros would join \xB0.
  return text.rfind("360", 0) == 0 ? "000\xC2\xB0" "00'" : text;  // 359.999 rounds to north
}

std::string pointerReadout(const chart::Frame& frame, int x, int y) {
  const auto p = chart::skyPointAt(frame, x, y);
  if (!p) return {};
  const ephem::HorizontalPlace h = chartHorizontal("", p->raHours, p->decDegrees, ephem::Refraction::kIncluded);
  std::string text = "RA " + coord::formatRa(static_cast<float>(p->raHours)) + "  Dec " +
                     coord::formatDec(static_cast<float>(p->decDegrees));
  if (h.valid) {
    text += "  Alt " + altitudeText(h.altitudeDeg) + "  Az " + azimuthText(h.azimuthDeg) + " (with refraction)";
    if (!h.aboveHorizon()) text += ", below the horizon";
  }
  return text;
}

}  // namespace vyr::app
