#include "db/objectfilter.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

#include "coord/coordtext.h"

namespace vyr::db {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Up to maxChars characters of the text, then trailing blanks removed.
std::string readEntry(const std::string& text, std::size_t maxChars) {
  std::string s = text.substr(0, std::min(text.size(), maxChars));
  coord::trimBlanks(s);
  return s;
}

template <std::size_t N>
void setText(char (&field)[N], const std::string& text) {
  std::memset(field, 0, N);
  std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

std::int16_t toInt16(long value) {
  // The record holds 16 bits; a larger typed number keeps its low bits, as stored
  // records always have. Nothing here is range-checked on purpose.
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<unsigned long>(value) & 0xffffu));
}


// The type group of every character, worked out once: the test runs for every object of the
// catalogue at each load and each chart.
struct TypeGroupTable {
  std::array<std::int8_t, 256> group{};
  constexpr TypeGroupTable() {
    for (auto& g : group) g = -1;
    for (char c = '0'; c <= '9'; ++c) group[static_cast<unsigned char>(c)] = settings::kGroupStars;
    constexpr std::pair<char, int> kLetters[] = {{'*', settings::kGroupSolarSystem}, {'A', settings::kGroupA}, {'B', settings::kGroupB},
                                                 {'C', settings::kGroupC},           {'D', settings::kGroupD}, {'G', settings::kGroupG},
                                                 {'O', settings::kGroupO},           {'P', settings::kGroupP}, {'Q', settings::kGroupQ},
                                                 {'X', settings::kGroupX}};
    for (const auto& [c, g] : kLetters) group[static_cast<unsigned char>(c)] = static_cast<std::int8_t>(g);
  }
};
constexpr TypeGroupTable kTypeGroups;

// The object's constellation (cut at its first NUL) is exactly the filter's text.
bool sameConstellation(const char (&wanted)[4], std::string_view constellation) {
  std::size_t w = 0;
  while (w < sizeof wanted && wanted[w] != '\0') ++w;
  // The wanted text holds no NUL, so a match of its w characters puts the object's first NUL
  // at w or later: the texts are equal when it is at w or the object's text ends there.
  if (constellation.size() < w) return false;
  for (std::size_t i = 0; i < w; ++i) {
    if (constellation[i] != wanted[i]) return false;
  }
  return constellation.size() == w || constellation[w] == '\0';
}

}  // namespace

int typeGroupOf(char displayType) { return kTypeGroups.group[static_cast<unsigned char>(displayType)]; }

bool passesFilter(const ObjectFilter& f, std::string_view constellation, float raHours,
                  float decDegrees, float magnitude, char displayType) {
  // Compared as floating point, ends included; a low hour above the high one rejects all.
  if (!(static_cast<float>(f.raLowHours) <= raHours && raHours <= static_cast<float>(f.raHighHours)))
    return false;
  if (!(static_cast<float>(f.decLowDegrees) <= decDegrees &&
        decDegrees <= static_cast<float>(f.decHighDegrees)))
    return false;
  if (f.constellation[0] != '\0' && !sameConstellation(f.constellation, constellation)) return false;
  if (f.magText[0] != '\0' && magnitude > f.magLimit) return false;
  const int g = kTypeGroups.group[static_cast<unsigned char>(displayType)];
  if (g < 0) return false;
  const TypeGroup& group = f.groups[static_cast<std::size_t>(g)];
  if (group.on == 0) return false;
  if (group.magText[0] != '\0' && magnitude > group.magLimit) return false;
  return true;
}

long leadingInteger(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && isBlank(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long value = 0;
  constexpr long kMax = std::numeric_limits<long>::max() / 10 - 10;
  for (; i < text.size() && isDigit(text[i]); ++i) {
    if (value < kMax) value = value * 10 + (text[i] - '0');
  }
  return negative ? -value : value;
}

double leadingDecimal(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && isBlank(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  // Digits are gathered as one integer and scaled once at the end, so short texts such as
  // "6.6" come out correctly rounded (the same value the magnitude texts of the table give).
  std::uint64_t mantissa = 0;
  int scale10 = 0;  // the value is mantissa * 10^scale10
  bool anyDigit = false;
  constexpr std::uint64_t kMantissaMax = 100000000000000000ull;  // 10^17
  for (; i < text.size() && isDigit(text[i]); ++i) {
    anyDigit = true;
    if (mantissa < kMantissaMax) mantissa = mantissa * 10 + static_cast<unsigned>(text[i] - '0');
    else ++scale10;
  }
  if (i < text.size() && text[i] == '.') {
    ++i;
    for (; i < text.size() && isDigit(text[i]); ++i) {
      anyDigit = true;
      if (mantissa < kMantissaMax) {
        mantissa = mantissa * 10 + static_cast<unsigned>(text[i] - '0');
        --scale10;
      }
    }
  }
  if (!anyDigit) return 0.0;
  // An exponent counts only when digits follow it ("1e" reads as 1).
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    std::size_t j = i + 1;
    bool expNegative = false;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) expNegative = text[j++] == '-';
    if (j < text.size() && isDigit(text[j])) {
      int exponent = 0;
      for (; j < text.size() && isDigit(text[j]); ++j) {
        if (exponent < 10000) exponent = exponent * 10 + (text[j] - '0');
      }
      scale10 += expNegative ? -exponent : exponent;
    }
  }
  static constexpr double kPowers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11,
                                       1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  auto power = [](int n) { return n < 23 ? kPowers[n] : std::pow(10.0, n); };
  double value = static_cast<double>(mantissa);
  if (scale10 < 0) value /= power(-scale10);
  else if (scale10 > 0) value *= power(scale10);
  return negative ? -value : value;
}

FilterEntries filterEntriesFrom(const ObjectFilter& f) {
  FilterEntries e;
  auto text = [](const char* s, std::size_t n) { return std::string(s, strnlen(s, n)); };
  e.raLow = text(f.raLowText, sizeof f.raLowText);
  e.raHigh = text(f.raHighText, sizeof f.raHighText);
  e.decLow = text(f.decLowText, sizeof f.decLowText);
  e.decHigh = text(f.decHighText, sizeof f.decHighText);
  e.constellation = text(f.constellation, sizeof f.constellation);
  coord::trimBlanks(e.constellation);
  e.magnitude = text(f.magText, sizeof f.magText);
  for (std::size_t g = 0; g < kTypeGroupCount; ++g) {
    e.groupOn[g] = f.groups[g].on != 0;
    e.groupMag[g] = text(f.groups[g].magText, settings::typeGroupTextBytes(static_cast<int>(g)));
  }
  return e;
}

ObjectFilter filterFromEntries(const FilterEntries& e) {
  ObjectFilter f;
  const std::string raLow = readEntry(e.raLow, 2);
  setText(f.raLowText, raLow);
  f.raLowHours = raLow.empty() ? 0 : toInt16(leadingInteger(raLow));
  const std::string raHigh = readEntry(e.raHigh, 2);
  setText(f.raHighText, raHigh);
  f.raHighHours = raHigh.empty() ? 24 : toInt16(leadingInteger(raHigh));
  const std::string decLow = readEntry(e.decLow, 3);
  setText(f.decLowText, decLow);
  f.decLowDegrees = decLow.empty() ? -90 : toInt16(leadingInteger(decLow));
  const std::string decHigh = readEntry(e.decHigh, 3);
  setText(f.decHighText, decHigh);
  f.decHighDegrees = decHigh.empty() ? 90 : toInt16(leadingInteger(decHigh));
  setText(f.constellation, readEntry(e.constellation, 3));
  const std::string mag = readEntry(e.magnitude, 4);
  setText(f.magText, mag);
  f.magLimit = mag.empty() ? settings::kNoMagnitudeLimit : static_cast<float>(leadingDecimal(mag));
  for (std::size_t g = 0; g < kTypeGroupCount; ++g) {
    TypeGroup& group = f.groups[g];
    group.on = e.groupOn[g] ? 1 : 0;
    const std::string text = readEntry(e.groupMag[g], settings::typeGroupTextChars(static_cast<int>(g)));
    std::memset(group.magText, 0, sizeof group.magText);
    std::memcpy(group.magText, text.data(), text.size());
    group.magLimit = text.empty() ? settings::kNoMagnitudeLimit : static_cast<float>(leadingDecimal(text));
  }
  return f;
}

}  // namespace vyr::db
