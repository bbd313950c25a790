// Coordinate texts. The rounding and carry rules are those the object table, the index file
// and the status line have always used; keep them bit for bit, single precision included.
#include "coord/coordtext.h"

#include <cmath>
#include <cstring>

namespace vyr::coord {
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

namespace {

// The parsers below give exactly the floats readNumber would, but without its per-digit
// double arithmetic: a group of up to three digits is an integer, and value * 10 + digit is
// exact in double for it, so the integer converted once is the same double. Only a group
// with a point in it can have a fraction; such a group goes to readNumber itself.
struct Group {
  double value;
  int whole;    // value as an integer, when exact is set
  bool exact;   // value is the integer whole (not a fraction, not minus zero)
};

template <std::size_t N>
inline Group readGroup(const char (&g)[N]) {
  std::size_t i = 0;
  while (i < N && g[i] == ' ') ++i;
  bool negative = false;
  if (i < N && (g[i] == '+' || g[i] == '-')) {
    negative = g[i] == '-';
    ++i;
  }
  int v = 0;
  bool anyDigit = false;
  while (i < N && static_cast<unsigned>(g[i] - '0') < 10u) {
    v = v * 10 + (g[i] - '0');
    anyDigit = true;
    ++i;
  }
  if (i < N && g[i] == '.') {
    const double value = readNumber(g, N);
    return {value, 0, false};
  }
  if (!anyDigit) return {0.0, 0, true};
  const double value = negative ? -static_cast<double>(v) : static_cast<double>(v);
  if (v == 0 && negative) return {value, 0, false};  // minus zero must stay minus zero
  return {value, negative ? -v : v, true};
}

// Quotients of the integers -Max..Max by a divisor, exactly as the division gives them.
template <int Max, int Divisor>
struct QuotientTable {
  double q[2 * Max + 1];
  constexpr QuotientTable() : q() {
    for (int i = -Max; i <= Max; ++i) q[i + Max] = static_cast<double>(i) / static_cast<double>(Divisor);
  }
  double operator()(const Group& g) const {
    if (g.exact) return q[g.whole + Max];
    return g.value / static_cast<double>(Divisor);
  }
};

// Three characters hold at most 999 (a digit in the sign column of a Dec text counts too).
constexpr QuotientTable<999, 60> kSixtieths{};
constexpr QuotientTable<999, 36000> kRaSeconds{};
constexpr QuotientTable<999, 3600> kDecSeconds{};

inline bool isDigit(char c) { return static_cast<unsigned>(c - '0') < 10u; }
inline int digit(char c) { return c - '0'; }

// The quotient of a group read with a sign: minus zero stays minus zero, as the division
// would leave it.
template <int Max, int Divisor>
inline double signedQuotient(const QuotientTable<Max, Divisor>& table, bool negative, int whole) {
  if (!negative) return table.q[whole + Max];
  return whole == 0 ? -0.0 : table.q[Max - whole];
}

}  // namespace

float parseRa(std::string_view text) {
  // The usual text, all seven digit columns digits: the groups are plain integers.
  if (text.size() >= kRaTextChars) {
    const char* t = text.data();
    if (isDigit(t[0]) && isDigit(t[1]) && isDigit(t[3]) && isDigit(t[4]) && isDigit(t[6]) && isDigit(t[7]) &&
        isDigit(t[9])) {
      float sum = static_cast<float>(digit(t[0]) * 10 + digit(t[1]));
      sum = static_cast<float>(sum + kSixtieths.q[digit(t[3]) * 10 + digit(t[4]) + 999]);
      sum = static_cast<float>(sum + kRaSeconds.q[digit(t[6]) * 100 + digit(t[7]) * 10 + digit(t[9]) + 999]);
      return sum;
    }
  }
  const char hours[2] = {column(text, 0), column(text, 1)};
  const char minutes[2] = {column(text, 3), column(text, 4)};
  const char tenths[3] = {column(text, 6), column(text, 7), column(text, 9)};
  float sum = static_cast<float>(readGroup(hours).value);
  sum = static_cast<float>(sum + kSixtieths(readGroup(minutes)));
  sum = static_cast<float>(sum + kRaSeconds(readGroup(tenths)));
  return sum;
}

float parseDec(std::string_view text) {
  // The usual text: a sign or blank, then six digit columns of digits.
  if (text.size() >= kDecTextChars) {
    const char* t = text.data();
    if ((t[0] == '+' || t[0] == '-' || t[0] == ' ') && isDigit(t[1]) && isDigit(t[2]) && isDigit(t[4]) &&
        isDigit(t[5]) && isDigit(t[7]) && isDigit(t[8])) {
      const bool negative = t[0] == '-';
      const double d = digit(t[1]) * 10 + digit(t[2]);
      float sum = static_cast<float>(negative ? -d : d);
      sum = static_cast<float>(sum + signedQuotient(kSixtieths, negative, digit(t[4]) * 10 + digit(t[5])));
      sum = static_cast<float>(sum + signedQuotient(kDecSeconds, negative, digit(t[7]) * 10 + digit(t[8])));
      return sum;
    }
  }
  const char sign = column(text, 0);
  const char degrees[3] = {sign, column(text, 1), column(text, 2)};
  const char minutes[3] = {sign, column(text, 4), column(text, 5)};
  const char seconds[3] = {sign, column(text, 7), column(text, 8)};
  float sum = static_cast<float>(readGroup(degrees).value);
  sum = static_cast<float>(sum + kSixtieths(readGroup(minutes)));
  sum = static_cast<float>(sum + kDecSeconds(readGroup(seconds)));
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

}  // namespace vyr::coord
