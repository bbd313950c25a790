#include "settings/observersite.h"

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

}  // namespace vyr::settings
