/*
 * Turns numbers into LX200 command texts and the mount's replies back into numbers. The readers
 * check shape and range before giving a value, and report through *high which precision the reply
 * had; the target builders take the same kind of flag to choose their form. The builders round to
 * the smallest unit sent before splitting it into fields, so no field can read 60. Nothing is kept
 * between calls.
 */
#include "scope/lx200protocol.h"

#include <cmath>
#include <cstdio>

namespace vyr::scope {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The two-digit number at text[at], or -1.
int twoDigits(std::string_view text, std::size_t at) {
  // The length is checked first, so a short reply gives -1 instead of a read past its end.
  if (at + 2 > text.size() || !isDigit(text[at]) || !isDigit(text[at + 1])) return -1;
  return (text[at] - '0') * 10 + (text[at + 1] - '0');
}

bool degreeMark(char c) { return c == '*' || c == ':' || c == '\xDF'; }

// The numbers are taken as long to match the %ld patterns; a pattern with two fields ignores c.
// Text beyond 39 characters would be cut.
std::string format(const char* pattern, long a, long b, long c = 0) {
  char text[40];
  std::snprintf(text, sizeof text, pattern, a, b, c);
  return text;
}

// Degrees and minutes of |value| rounded to the minute, the carry taken into the degrees.
void degreesMinutes(double value, long& degrees, long& minutes) {
  // Rounding the total first makes the carry work: 5.9999 gives 360 minutes, so 6 and 0, not 5 and
  // 60. The sign is lost here, so callers write it themselves.
  const long total = std::lround(std::fabs(value) * 60.0);
  degrees = total / 60;
  minutes = total % 60;
}

}  // namespace

std::optional<double> parseLx200Ra(std::string_view reply, bool* high) {
  const int hours = twoDigits(reply, 0);
  const int minutes = twoDigits(reply, 3);
  // Indexing reply[2] is in bounds because the tests before it have already proved at least five
  // characters.
  if (hours < 0 || minutes < 0 || reply[2] != ':' || hours > 23 || minutes > 59) return std::nullopt;
  if (reply.size() == 8 && reply[5] == ':') {
    const int seconds = twoDigits(reply, 6);
    if (seconds < 0 || seconds > 59) return std::nullopt;
    if (high) *high = true;
    return hours + minutes / 60.0 + seconds / 3600.0;
  }
  if (reply.size() == 7 && reply[5] == '.' && isDigit(reply[6])) {
    if (high) *high = false;
    // The digit after the point is tenths of a minute: "05:35.3" is 5 + 35.3 / 60 = 5.58833 h.
    return hours + (minutes + (reply[6] - '0') / 10.0) / 60.0;
  }
  return std::nullopt;
}

std::optional<double> parseLx200Dec(std::string_view reply, bool* high) {
  if (reply.empty()) return std::nullopt;
  double sign = 1.0;
  std::size_t at = 0;
  if (reply[0] == '+' || reply[0] == '-') {
    // The sign is kept apart from the degrees, since "-00*30" has zero degrees and must still
    // become -0.5.
    sign = reply[0] == '-' ? -1.0 : 1.0;
    at = 1;
  }
  const std::string_view rest = reply.substr(at);
  const int degrees = twoDigits(rest, 0);
  const int minutes = twoDigits(rest, 3);
  if (degrees < 0 || minutes < 0 || !degreeMark(rest[2]) || minutes > 59) return std::nullopt;
  double value = degrees + minutes / 60.0;
  bool precise = false;
  if (rest.size() == 8 && (rest[5] == ':' || rest[5] == '\'')) {
    const int seconds = twoDigits(rest, 6);
    if (seconds < 0 || seconds > 59) return std::nullopt;
    value += seconds / 3600.0;
    precise = true;
  } else if (rest.size() != 5) {
    return std::nullopt;
  }
  // Tested on the magnitude, so one test serves both poles: "+90*00" passes, "-90*01" does not.
  if (value > 90.0) return std::nullopt;
  if (high) *high = precise;
  return sign * value;
}

std::string lx200TargetRa(double hours, bool high) {
  if (high) {
    // The modulo wraps a time rounded up to midnight: 23.9999 h gives 86400 s, sent as 00:00:00.
    const long seconds = std::lround(hours * 3600.0) % 86400;
    return format(":Sr%02ld:%02ld:%02ld#", seconds / 3600, seconds / 60 % 60, seconds % 60);
  }
  const long tenths = std::lround(hours * 600.0) % (24 * 600);
  return format(":Sr%02ld:%02ld.%ld#", tenths / 600, tenths / 10 % 60, tenths % 10);
}

std::string lx200TargetDec(double degrees, bool high) {
  const char sign = degrees < 0.0 ? '-' : '+';
  std::string text = ":Sd";
  text += sign;
  if (high) {
    // The cap keeps rounding or a slight excess from passing the pole: 90.0002 would give 324001
    // arc seconds and is sent as 90*00:00.
    const long seconds = std::min(std::lround(std::fabs(degrees) * 3600.0), 90L * 3600);
    return text + format("%02ld*%02ld:%02ld#", seconds / 3600, seconds / 60 % 60, seconds % 60);
  }
  long d = 0;
  long m = 0;
  degreesMinutes(degrees, d, m);
  return text + format("%02ld*%02ld#", d, m);
}

std::string lx200Latitude(double degrees) {
  long d = 0;
  long m = 0;
  degreesMinutes(degrees, d, m);
  return std::string(":St") + (degrees < 0.0 ? '-' : '+') + format("%02ld*%02ld#", d, m);
}

std::string lx200Longitude(double westDegrees) {
  double west = std::fmod(westDegrees, 360.0);
  // fmod keeps the sign, so an eastern longitude is still negative here: -11.5 becomes 348.5, sent
  // as 348*30.
  if (west < 0.0) west += 360.0;
  long d = 0;
  long m = 0;
  degreesMinutes(west, d, m);
  // Rounding can reach the full circle again: 359.995 gives 360 degrees 0 minutes, which must go
  // out as 000*00.
  if (d >= 360) d -= 360;
  return format(":Sg%03ld*%02ld#", d, m);
}

std::string lx200UtcOffset() { return ":SG+00.0#"; }

std::string lx200Time(const UniversalTime& utc) {
  return format(":SL%02ld:%02ld:%02ld#", utc.hour, utc.minute, utc.second);
}

std::string lx200Date(const UniversalTime& utc) {
  return format(":SC%02ld/%02ld/%02ld#", utc.month, utc.day, utc.year % 100);
}

}  // namespace vyr::scope
