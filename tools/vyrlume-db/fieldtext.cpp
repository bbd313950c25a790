/*
 * Turns a table field's fixed-width bytes into the text of a CSV field and back, and quotes
 * offending values in messages. On the way in, the field's type picks a branch that checks the
 * value and builds its code page 437 form in a local string; all accepted values then meet at one
 * padding step. A refusal returns earlier with a reason, so the caller's output is written only on
 * success.
 */
#include "fieldtext.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "cp437.h"
#include "db/xbase/expr.h"

namespace vyr::dbtool {

namespace {

// Returns a view into the caller's bytes, so these must outlive it. Only spaces are cut, not tabs.
std::string_view trimmed(std::string_view s, bool leading) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  while (leading && !s.empty() && s.front() == ' ') s.remove_prefix(1);
  return s;
}

// A number as an import takes it: an optional sign, digits, and at most one decimal point.
struct Number {
  bool negative = false;
  std::string whole, fraction;  // digits, without leading zeros / trailing zeros
};

// Appends to `n`, so it must be passed in fresh.
bool parseNumber(std::string_view s, Number& n) {
  size_t at = 0;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    n.negative = s[0] == '-';
    at = 1;
  }
  size_t digits = 0;
  bool point = false;
  for (; at < s.size(); ++at) {
    if (std::isdigit(static_cast<unsigned char>(s[at]))) {
      (point ? n.fraction : n.whole) += s[at];
      ++digits;
    } else if (s[at] == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  while (!n.whole.empty() && n.whole.front() == '0') n.whole.erase(0, 1);
  while (!n.fraction.empty() && n.fraction.back() == '0') n.fraction.pop_back();
  // Digits are counted because zeros are stripped: "0.0" leaves both strings empty yet is a
  // number, while "-" and "." are not. "5." and ".5" pass.
  return digits > 0;
}

}  // namespace

std::string quotedValue(std::string_view value) {
  constexpr size_t kShown = 40;
  // Characters, not bytes: a UTF-8 sequence is never cut in two.
  size_t at = 0, characters = 0;
  for (; at < value.size(); ++characters) {
    if (characters == kShown) break;
    ++at;
    while (at < value.size() && (static_cast<unsigned char>(value[at]) & 0xC0) == 0x80) ++at;
  }
  // Counting goes on from the cut, skipping continuation bytes, so 41 characters show as the first
  // 40 and "(41 characters)".
  size_t total = characters;
  for (size_t i = at; i < value.size(); ++i)
    if ((static_cast<unsigned char>(value[i]) & 0xC0) != 0x80) ++total;
  if (at == value.size()) return "\"" + std::string(value) + "\"";
  return "\"" + std::string(value.substr(0, at)) + "...\" (" + std::to_string(total) + " characters)";
}

std::string exportValue(const xbase::FieldInfo& field, std::string_view stored) {
  // Leading blanks of a text are part of it (" X" is not "X"); those of a number, a date or
  // a logical only align it.
  return cp437ToUtf8(trimmed(stored, field.type != 'C'));
}

bool importValue(const xbase::FieldInfo& field, std::string_view value, std::string& stored, std::string& why) {
  const size_t width = static_cast<size_t>(field.width);
  const auto quoted = [&] { return quotedValue(value); };
  std::string text;
  switch (field.type) {
    case 'N':
    case 'F': {
      const std::string_view v = trimmed(value, true);
      if (v.empty()) break;
      Number n;
      // Trailing zeros no longer count after this: "1.500" fits a field with one decimal, "1.25"
      // does not.
      if (!parseNumber(v, n)) {
        why = quotedValue(value) + " is not a number";
        return false;
      }
      // Taken digit for digit, never through a floating-point value: what does not fit the
      // field's decimals is refused rather than rounded.
      if (n.fraction.size() > static_cast<size_t>(field.decimals)) {
        why = quotedValue(value) + " has " + std::to_string(n.fraction.size()) + " decimals, the field holds " +
              std::to_string(field.decimals);
        return false;
      }
      // With width 8 and 3 decimals, "-007.50" becomes "-7", then "-7.500", then gets two blanks
      // in front. A zero loses its sign, so "-0" is stored as "0".
      text = (n.negative && (!n.whole.empty() || !n.fraction.empty()) ? "-" : "") + (n.whole.empty() ? "0" : n.whole);
      if (field.decimals > 0) text += "." + n.fraction + std::string(static_cast<size_t>(field.decimals) - n.fraction.size(), '0');
      if (text.size() > width) {
        why = quotedValue(value) + " does not fit the field's " + std::to_string(field.width) + " characters with " +
              std::to_string(field.decimals) + " decimals";
        return false;
      }
      // The size check above keeps this subtraction from wrapping round.
      text.insert(0, width - text.size(), ' ');
      break;
    }
    case 'D': {
      const std::string_view v = trimmed(value, true);
      if (v.empty()) break;
      if (v.size() != 8 || xbase::julianDay(v) == 0) {
        why = quoted() + " is not a date (YYYYMMDD)";
        return false;
      }
      text = v;
      break;
    }
    case 'L': {
      const std::string_view v = trimmed(value, true);
      if (v.empty()) break;
      const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(v[0])));
      if (v.size() != 1 || std::string_view("TFYN?").find(c) == std::string_view::npos) {
        why = quoted() + " is not a logical (T, F, Y, N or ?)";
        return false;
      }
      // Stored in upper case, so "t" becomes "T".
      text = std::string(1, c);
      break;
    }
    default: {
      std::string bad;
      if (!utf8ToCp437(value, text, bad)) {
        why = quoted() + " holds " + bad + ", which code page 437 has no code for";
        // `bad` may be a phrase instead of a character, and then the code page ending would not
        // fit.
        if (bad.rfind("U+", 0) != 0) why = quoted() + " holds " + bad;
        return false;
      }
      // The text is now one byte per character, so its size is compared directly with the width:
      // "é" counts once, though UTF-8 takes two bytes.
      if (text.size() > width) {
        why = quoted() + " has " + std::to_string(text.size()) + " characters, the field holds " + std::to_string(width);
        return false;
      }
    }
  }
  // A blank number, date or logical arrives here with `text` empty and is stored as all blanks.
  stored = text;
  stored.resize(width, ' ');
  return true;
}

}  // namespace vyr::dbtool
