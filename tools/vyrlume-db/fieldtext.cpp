#include "fieldtext.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "db/xbase/expr.h"

namespace vyr::dbtool {

namespace {

std::string_view trimmed(std::string_view s, bool leading) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  while (leading && !s.empty() && s.front() == ' ') s.remove_prefix(1);
  return s;
}

bool isNumber(std::string_view s) {
  size_t at = s.empty() || (s[0] != '+' && s[0] != '-') ? 0 : 1;
  size_t digits = 0;
  bool point = false;
  for (; at < s.size(); ++at) {
    if (std::isdigit(static_cast<unsigned char>(s[at]))) ++digits;
    else if (s[at] == '.' && !point) point = true;
    else return false;
  }
  return digits > 0;
}

}  // namespace

std::string exportValue(const xbase::FieldInfo& field, std::string_view stored, db::CodePage page) {
  // Leading blanks of a text are part of it (" X" is not "X"); those of a number, a date or
  // a logical only align it.
  return db::toUtf8(trimmed(stored, field.type != 'C'), page);
}

bool importValue(const xbase::FieldInfo& field, std::string_view value, db::CodePage page, std::string& stored,
                 std::string& why) {
  const size_t width = static_cast<size_t>(field.width);
  const auto quoted = [&] { return "\"" + std::string(value) + "\""; };
  std::string text;
  switch (field.type) {
    case 'N':
    case 'F': {
      const std::string_view v = trimmed(value, true);
      if (v.empty()) break;
      if (!isNumber(v)) {
        why = quoted() + " is not a number";
        return false;
      }
      char buf[64];
      std::snprintf(buf, sizeof buf, "%*.*f", field.width, field.decimals, std::strtod(std::string(v).c_str(), nullptr));
      text = buf;
      if (text.size() > width) {
        why = quoted() + " does not fit the field's " + std::to_string(field.width) + " characters with " +
              std::to_string(field.decimals) + " decimals";
        return false;
      }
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
      text = std::string(1, c);
      break;
    }
    default: {
      std::string bad;
      if (!db::fromUtf8(value, text, bad, page)) {
        why = quoted() + " holds " + bad + ", which " + db::codePageName(page) + " has no code for";
        if (bad.rfind("U+", 0) != 0) why = quoted() + " holds " + bad;
        return false;
      }
      if (text.size() > width) {
        why = quoted() + " has " + std::to_string(text.size()) + " characters, the field holds " + std::to_string(width);
        return false;
      }
    }
  }
  stored = text;
  stored.resize(width, ' ');
  return true;
}

}  // namespace vyr::dbtool
