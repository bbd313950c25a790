// Coordinate texts. The rounding and carry rules are those the object table, the index file
// and the status line have always used; keep them bit for bit, single precision included.
#include "chart/coordtext.h"

#include <cmath>
#include <cstring>

namespace vyr::chart {
namespace {

// Reads a group of characters as a number: leading blanks, an optional sign, digits, an
// optional point and digits; stops at the first other character. No digits give 0.
double readNumber(const char* group, std::size_t length) {
  std::size_t i = 0;
  while (i < length && group[i] == ' ') ++i;
  bool negative = false;
  if (i < length && (group[i] == '+' || group[i] == '-')) {
    negative = group[i] == '-';
    ++i;
  }
  double value = 0.0;
  bool anyDigit = false;
  while (i < length && group[i] >= '0' && group[i] <= '9') {
    value = value * 10.0 + (group[i] - '0');
    anyDigit = true;
    ++i;
  }
  if (i < length && group[i] == '.') {
    ++i;
    double scale = 0.1;
    while (i < length && group[i] >= '0' && group[i] <= '9') {
      value += (group[i] - '0') * scale;
      scale *= 0.1;
      anyDigit = true;
      ++i;
    }
  }
  if (!anyDigit) return 0.0;
  return negative ? -value : value;
}

// The character at a column, a blank past the end of the text (or at an embedded NUL).
char column(std::string_view text, std::size_t index) {
  if (index >= text.size() || text[index] == '\0') return ' ';
  return text[index];
}

std::string digits(long value) { return std::to_string(value < 0 ? 0 : value); }

}  // namespace

void zeroPad(std::string_view text, std::size_t width, char* out) {
  std::memset(out, 0, width + 1);
  std::memset(out, '0', width);
  if (text.size() > width) text = text.substr(text.size() - width);
  std::memcpy(out + (width - text.size()), text.data(), text.size());
}

std::string zeroPad(std::string_view text, std::size_t width) {
  std::string out(width + 1, '\0');
  zeroPad(text, width, out.data());
  out.resize(width);
  return out;
}

void trimBlanks(char* text) {
  std::size_t n = std::strlen(text);
  while (n > 0 && text[n - 1] == ' ') text[--n] = '\0';
}

void trimBlanks(std::string& text) {
  std::size_t n = text.size();
  while (n > 0 && text[n - 1] == ' ') --n;
  text.resize(n);
}

float parseRa(std::string_view text) {
  const char hours[2] = {column(text, 0), column(text, 1)};
  const char minutes[2] = {column(text, 3), column(text, 4)};
  const char tenths[3] = {column(text, 6), column(text, 7), column(text, 9)};
  float sum = static_cast<float>(readNumber(hours, 2));
  sum = static_cast<float>(sum + readNumber(minutes, 2) / 60.0);
  sum = static_cast<float>(sum + readNumber(tenths, 3) / 36000.0);
  return sum;
}

float parseDec(std::string_view text) {
  const char sign = column(text, 0);
  const char degrees[3] = {sign, column(text, 1), column(text, 2)};
  const char minutes[3] = {sign, column(text, 4), column(text, 5)};
  const char seconds[3] = {sign, column(text, 7), column(text, 8)};
  float sum = static_cast<float>(readNumber(degrees, 3));
  sum = static_cast<float>(sum + readNumber(minutes, 3) / 60.0);
  sum = static_cast<float>(sum + readNumber(seconds, 3) / 3600.0);
  return sum;
}

void formatRa(float hours, char* out) {
  // The largest float below 100: a wider value would not fit the two hour digits.
  constexpr float kMaxHours = 99.99999f;
  float x = hours;
  if (!(x >= 0.0f)) x = 0.0f;  // NaN and negatives
  if (x > kMaxHours) x = kMaxHours;

  long h = static_cast<long>(x);
  const float f = (x - static_cast<float>(h)) * 60.0f;
  long m = static_cast<long>(f);
  long c = static_cast<long>((f - static_cast<float>(m)) * 6000.0f + 5.0f);
  if (c >= 6000) {  // the seconds round up to 60.0
    c -= 6000;
    m += 1;
  }
  if (m >= 60) {  // and that made a whole hour
    m -= 60;
    h += 1;
    if (h == 24 && x < 24.0f) h = 0;  // 23:59:59.96 is 00:00:00.0 of the next turn
    if (h > 99) {  // the widest text there is
      h = 99;
      m = 59;
      c = 5995;
    }
  }
  char cText[5];
  zeroPad(digits(c), 4, cText);
  char hText[3], mText[3];
  zeroPad(digits(h), 2, hText);
  zeroPad(digits(m), 2, mText);
  out[0] = hText[0];
  out[1] = hText[1];
  out[2] = ':';
  out[3] = mText[0];
  out[4] = mText[1];
  out[5] = ':';
  out[6] = cText[0];
  out[7] = cText[1];
  out[8] = '.';
  out[9] = cText[2];
  out[10] = '\0';
}

std::string formatRa(float hours) {
  char buffer[kRaTextSize];
  formatRa(hours, buffer);
  return buffer;
}

void formatDec(float degrees, char* out) {
  constexpr float kMaxDegrees = 99.99999f;
  float x = degrees;
  if (std::isnan(x)) x = 0.0f;
  if (x > kMaxDegrees) x = kMaxDegrees;
  if (x < -kMaxDegrees) x = -kMaxDegrees;

  const char sign = x >= 0.0f ? '+' : '-';
  const float v = x >= 0.0f ? x : -x;
  long d = static_cast<long>(v);
  const float f = (v - static_cast<float>(d)) * 60.0f;
  long m = static_cast<long>(f);
  long t = static_cast<long>((f - static_cast<float>(m)) * 600.0f + 5.0f);
  if (t > 590) {  // from 58.6 seconds on the text shows the next minute
    t = 0;
    m += 1;
  }
  if (m >= 60) {  // and that made a whole degree
    m -= 60;
    d += 1;
    if (d > 99) {  // the widest text there is
      d = 99;
      m = 59;
      t = 590;
    }
  }
  char tText[4], dText[3], mText[3];
  zeroPad(digits(t), 3, tText);
  zeroPad(digits(d), 2, dText);
  zeroPad(digits(m), 2, mText);
  out[0] = sign;
  out[1] = dText[0];
  out[2] = dText[1];
  out[3] = ':';
  out[4] = mText[0];
  out[5] = mText[1];
  out[6] = ':';
  out[7] = tText[0];
  out[8] = tText[1];
  out[9] = '\0';
}

std::string formatDec(float degrees) {
  char buffer[kDecTextSize];
  formatDec(degrees, buffer);
  return buffer;
}

}  // namespace vyr::chart
