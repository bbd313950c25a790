#include "settings/observersite.h"

#include <cstdio>
#include <cstdlib>

namespace vyr::settings {
namespace {

// The columns [first, first + count) of the text (counted from 0) as a decimal integer, the
// way the C library's atoi reads them: leading blanks, an optional sign, digits; anything
// else ends the number, and no digits give 0. Columns beyond the text are empty.
std::int32_t fieldValue(const std::string& text, std::size_t first, std::size_t count) {
  if (first >= text.size()) return 0;
  const std::string field = text.substr(first, count);
  std::size_t i = 0;
  while (i < field.size() && (field[i] == ' ' || field[i] == '\t')) ++i;
  bool minus = false;
  if (i < field.size() && (field[i] == '+' || field[i] == '-')) minus = field[i++] == '-';
  std::int32_t value = 0;
  // At most four columns, so no overflow.
  for (; i < field.size() && field[i] >= '0' && field[i] <= '9'; ++i) value = value * 10 + (field[i] - '0');
  return minus ? -value : value;
}

SiteAngle parseColumns(const std::string& text, std::size_t degreeWidth) {
  SiteAngle angle;
  angle.degrees = fieldValue(text, 0, degreeWidth);
  angle.minutes = fieldValue(text, degreeWidth + 1, 2);
  angle.seconds = fieldValue(text, degreeWidth + 4, 2);
  angle.negative = !text.empty() && text[0] == '-';
  return angle;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// "+DD:MM:SS" with degreeWidth digits of degrees, none above maxDegrees, and nothing past
// the maximum when the degrees are at it.
bool angleTextUnderstood(const std::string& text, std::size_t degreeWidth, int maxDegrees) {
  if (text.size() != degreeWidth + 7 || (text[0] != '+' && text[0] != '-')) return false;
  if (text[degreeWidth + 1] != ':' || text[degreeWidth + 4] != ':') return false;
  for (std::size_t i = 1; i < text.size(); ++i) {
    if (i != degreeWidth + 1 && i != degreeWidth + 4 && !isDigit(text[i])) return false;
  }
  const SiteAngle a = parseColumns(text, degreeWidth + 1);
  const int degrees = std::abs(a.degrees);
  if (degrees > maxDegrees || a.minutes > 59 || a.seconds > 59) return false;
  return degrees < maxDegrees || (a.minutes == 0 && a.seconds == 0);
}

// A zone name at text[i]: three or more letters. Moves i past it.
bool zoneName(const std::string& text, std::size_t& i) {
  const std::size_t start = i;
  while (i < text.size() && isLetter(text[i])) ++i;
  return i - start >= 3;
}

// An offset at text[i]: an optional sign, one or two digits of hours up to 24, then
// optionally ":MM" and ":SS". Moves i past it.
bool zoneOffset(const std::string& text, std::size_t& i) {
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  const std::size_t start = i;
  int hours = 0;
  while (i < text.size() && isDigit(text[i]) && i - start < 2) hours = hours * 10 + (text[i++] - '0');
  if (i == start || hours > 24) return false;
  for (int part = 0; part < 2 && i < text.size() && text[i] == ':'; ++part) {
    if (i + 2 >= text.size() || !isDigit(text[i + 1]) || !isDigit(text[i + 2])) return false;
    if ((text[i + 1] - '0') * 10 + (text[i + 2] - '0') > 59) return false;
    i += 3;
  }
  return true;
}

}  // namespace

double SiteAngle::signedDegrees() const {
  const double magnitude = std::abs(degrees) + minutes / 60.0 + seconds / 3600.0;
  return negative ? -magnitude : magnitude;
}

std::int64_t SiteAngle::signedArcSeconds() const {
  const std::int64_t magnitude =
      static_cast<std::int64_t>(std::abs(degrees)) * 3600 + std::int64_t{minutes} * 60 + seconds;
  return negative ? -magnitude : magnitude;
}

SiteAngle parseLatitudeText(const std::string& text) { return parseColumns(text, 3); }
SiteAngle parseLongitudeText(const std::string& text) { return parseColumns(text, 4); }

SiteConstants computeSiteConstants(const SiteAngle& latitude, const SiteAngle& longitude) {
  return ephem::makeSiteConstants(latitude.signedDegrees(), longitude.signedDegrees());
}

bool latitudeTextUnderstood(const std::string& text) { return angleTextUnderstood(text, 2, 90); }
bool longitudeTextUnderstood(const std::string& text) { return angleTextUnderstood(text, 3, 180); }

namespace {

std::string angleText(const SiteAngle& a, int degreeDigits) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%c%0*d:%02d:%02d", a.negative ? '-' : '+', degreeDigits, std::abs(a.degrees),
                a.minutes, a.seconds);
  return buffer;
}

}  // namespace

std::vector<std::string> siteMisreadings(const ObserverSite& site) {
  std::vector<std::string> lines;
  if (!latitudeTextUnderstood(site.latitudeText))
    lines.push_back("Lat=" + site.latitudeText + " is not in the form +DD:MM:SS: it is read as " +
                    angleText(site.latitude, 2) + " (north positive).");
  if (!longitudeTextUnderstood(site.longitudeText))
    lines.push_back("Lon=" + site.longitudeText + " is not in the form +DDD:MM:SS: it is read as " +
                    angleText(site.longitude, 3) + " (west positive).");
  if (site.zoneName.empty() && !timeZoneTextUnderstood(site.timeZoneText))
    lines.push_back("TZ=" + site.timeZoneText +
                    " is not a zone name with its hours to GMT (such as CST+06CDT): local times are then "
                    "shown as universal time.");
  return lines;
}

bool timeZoneTextUnderstood(const std::string& text) {
  std::size_t i = 0;
  if (!zoneName(text, i) || !zoneOffset(text, i)) return false;
  if (i == text.size()) return true;
  if (!zoneName(text, i)) return false;
  if (i < text.size() && text[i] != ',' && !zoneOffset(text, i)) return false;
  // What follows a comma is the change-over rule, which the library checks itself.
  return i == text.size() || text[i] == ',';
}

}  // namespace vyr::settings
