/*
 * Reads a typed latitude or longitude into whole seconds of arc, and writes such a count back as
 * profile text. Both readers share one routine that strips the text down in steps: marks become
 * blanks, a hemisphere letter and then a sign come off, and one to three plain numbers must
 * remain. The order matters, as the letter and sign tests look only at the ends of trimmed text. A
 * refusal carries no value, just a reason worded without its subject.
 */
#include "coord/placeentry.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace vyr::coord {
namespace {

enum class Axis { Latitude, Longitude };

PlaceReading refused(std::string reason) { return {std::nullopt, std::move(reason)}; }

// The marks people put between degrees, minutes and seconds, read as blanks.
std::string withMarksAsBlanks(std::string_view text) {
  static constexpr std::string_view kMarks[] = {"\xC2\xB0", "\xC2\xBA", "\xE2\x80\xB2", "\xE2\x80\xB3",
                                                ":",        "'",        "\"",           "\t"};
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    bool mark = false;
    // Whole byte sequences are compared, so a mark of two or three bytes becomes one blank.
    for (std::string_view m : kMarks) {
      if (text.substr(i, m.size()) == m) {
        out += ' ';
        i += m.size();
        mark = true;
        break;
      }
    }
    if (!mark) out += text[i++];
  }
  return out;
}

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

PlaceReading readEntry(std::string_view raw, Axis axis) {
  const bool latitude = axis == Axis::Latitude;
  std::string text = withMarksAsBlanks(raw);
  auto trim = [&text] {
    while (!text.empty() && text.front() == ' ') text.erase(text.begin());
    while (!text.empty() && text.back() == ' ') text.pop_back();
  };
  trim();
  // Also guards the back() and front() calls below, which need at least one character.
  if (text.empty()) return refused("is empty");

  // A hemisphere letter at either end.
  char letter = 0;
  auto takeLetter = [&](char c) {
    const char u = upper(c);
    if (u == 'N' || u == 'S' || u == 'E' || u == 'W') {
      letter = u;
      return true;
    }
    return false;
  };
  // Only one letter comes off, the last character being tried first; a second one, as in "N 30 N",
  // stays and is refused by the number loop.
  if (takeLetter(text.back())) {
    text.pop_back();
  } else if (takeLetter(text.front())) {
    text.erase(text.begin());
  }
  trim();
  if (letter && latitude && letter != 'N' && letter != 'S') return refused("takes N or S, not E or W");
  if (letter && !latitude && letter != 'E' && letter != 'W') return refused("takes E or W, not N or S");

  bool sign = false, negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    sign = true;
    negative = text.front() == '-';
    text.erase(text.begin());
    trim();
  }
  if (sign && letter) return refused("has both a sign and a letter: give one of them");

  // One to three numbers: degrees, minutes, seconds; only the last may have a fraction.
  std::vector<double> parts;
  bool fraction = false;
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] == ' ') {
      ++i;
      continue;
    }
    // Reached only when another number follows one with a point, so "30 16.5" passes and "30.5 16"
    // does not.
    if (fraction) return refused("has a fraction before its last number");
    const std::size_t start = i;
    int dots = 0;
    while (i < text.size() && ((text[i] >= '0' && text[i] <= '9') || text[i] == '.')) dots += text[i++] == '.';
    // Refuses a character that is neither digit nor point, a second point, and a point standing
    // alone.
    if (i == start || dots > 1 || (i - start == 1 && dots == 1)) return refused("cannot be read as degrees, minutes and seconds");
    if (i < text.size() && text[i] != ' ') return refused("cannot be read as degrees, minutes and seconds");
    parts.push_back(std::strtod(text.substr(start, i - start).c_str(), nullptr));
    fraction = dots == 1;
  }
  if (parts.empty() || parts.size() > 3) return refused("cannot be read as degrees, minutes and seconds");
  if (parts.size() >= 2 && parts[1] >= 60.0) return refused("has minutes of 60 or more");
  if (parts.size() == 3 && parts[2] >= 60.0) return refused("has seconds of 60 or more");

  double seconds = parts[0] * 3600.0;
  if (parts.size() >= 2) seconds += parts[1] * 60.0;
  if (parts.size() == 3) seconds += parts[2];
  // Range first: a number of many digits is out of range, not rounded past the integers.
  const std::int64_t limit = (latitude ? 90 : 180) * 3600LL;
  // The half second matches the rounding below: 90 degrees and 0.4 seconds is 324000.4 and becomes
  // 324000, while 324000.5 would round past the limit and is refused.
  if (!(seconds < static_cast<double>(limit) + 0.5))
    return refused(latitude ? "is beyond 90 degrees" : "is beyond 180 degrees");
  const auto whole = static_cast<std::int64_t>(std::llround(seconds));

  if (latitude) {
    const bool south = negative || letter == 'S';
    return {south ? -whole : whole, {}};
  }
  // Longitude, west positive as stored.
  bool west;
  if (letter) {
    west = letter == 'W';
  } else if (sign && parts.size() == 1) {
    // "-97.7431" is west and gives +351875; "+13.4" is east and gives -48240.
    west = negative;  // a signed number of degrees counts east positive
  } else {
    // With minutes given, or no sign at all, plus or nothing means west: "+097:44:35" gives
    // +351875, "-97 44 35" gives -351875.
    west = !negative;  // the profile's own form
  }
  return {west ? whole : -whole, {}};
}

// The sign is written apart from the magnitude, so a value under one degree keeps its minus.
// 351875 splits into 97, 44 and 35, and with three degree digits reads "+097:44:35".
std::string profileText(std::int64_t arcSeconds, int degreeDigits) {
  const std::int64_t a = std::llabs(arcSeconds);
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%c%0*lld:%02lld:%02lld", arcSeconds < 0 ? '-' : '+', degreeDigits,
                static_cast<long long>(a / 3600), static_cast<long long>(a / 60 % 60),
                static_cast<long long>(a % 60));
  return buffer;
}

}  // namespace

PlaceReading readLatitudeEntry(std::string_view text) { return readEntry(text, Axis::Latitude); }
PlaceReading readLongitudeEntry(std::string_view text) { return readEntry(text, Axis::Longitude); }

std::string latitudeProfileText(std::int64_t arcSeconds) { return profileText(arcSeconds, 2); }
std::string longitudeProfileText(std::int64_t westArcSeconds) { return profileText(westArcSeconds, 3); }

}  // namespace vyr::coord
