/*
 * Turns command-line text into checked values and builds the wording used when an argument is
 * refused. An instant is checked for its shape first and then field by field against the calendar,
 * so the caller gets either a complete set of fields or a reason that badValue can wrap with the
 * option and its text. The conversion to seconds does no checking of its own and relies on fields
 * that have already passed. No state is kept between calls.
 */
#include "toolargs.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <cstddef>

namespace vyr::tools {

namespace {

constexpr const char* kMonthNames[] = {"January", "February", "March",     "April",
                                       "May",     "June",     "July",      "August",
                                       "September", "October", "November", "December"};

// Reads exactly `count` decimal digits at text[pos].
std::optional<int> digits(std::string_view text, std::size_t pos, std::size_t count) {
  // The callers' positions are trusted only after this bound check, since text is a view with no
  // terminator to stop at.
  if (pos + count > text.size()) return std::nullopt;
  int value = 0;
  for (std::size_t i = pos; i < pos + count; ++i) {
    // The cast matters because isdigit is undefined for negative char values, which non-ASCII
    // bytes can give.
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return std::nullopt;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

bool leapYear(int year) {
  // The century rule applies only from 1583: 1700 has no 29 February, while 1500 has one.
  if (year > 1582) return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return year % 4 == 0;  // also right for years before 0: -4 % 4 is 0
}

}  // namespace

int daysInMonth(int year, int month) {
  constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month indexes the table unchecked, so callers must have confirmed 1 to 12 first.
  return month == 2 && leapYear(year) ? 29 : kDays[month - 1];
}

Parsed<CivilInstant> parseInstant(std::string_view text) {
  const Parsed<CivilInstant> malformed{std::nullopt, "not YYYY-MM-DDTHH:MM:SS"};
  std::size_t pos = (!text.empty() && (text[0] == '-' || text[0] == '+')) ? 1 : 0;
  const bool negative = pos == 1 && text[0] == '-';
  const std::size_t yearStart = pos;
  while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos]))) ++pos;
  const std::size_t yearDigits = pos - yearStart;
  // The 15 characters after the year are exactly "-MM-DDTHH:MM:SS", which makes the fixed offsets
  // into rest valid; seven year digits at most keep the value within int.
  if (yearDigits < 4 || yearDigits > 7 || text.size() - pos != 15) return malformed;
  const std::string_view rest = text.substr(pos);
  if (rest[0] != '-' || rest[3] != '-' || rest[6] != 'T' || rest[9] != ':' || rest[12] != ':')
    return malformed;
  const auto year = digits(text, yearStart, yearDigits);
  const auto month = digits(rest, 1, 2), day = digits(rest, 4, 2);
  const auto hour = digits(rest, 7, 2), minute = digits(rest, 10, 2), second = digits(rest, 13, 2);
  if (!year || !month || !day || !hour || !minute || !second) return malformed;

  CivilInstant t{negative ? -*year : *year, *month, *day, *hour, *minute, *second};
  // This must come before daysInMonth and kMonthNames, which both index by month - 1.
  if (t.month < 1 || t.month > 12) return {std::nullopt, "no month " + std::to_string(t.month)};
  const int days = daysInMonth(t.year, t.month);
  // For 1900-02-29, days is 28, so the reason reads "no 29 February in 1900 (it has 28 days)".
  if (t.day < 1 || t.day > days) {
    return {std::nullopt, "no " + std::to_string(t.day) + " " + kMonthNames[t.month - 1] + " in " +
                              std::to_string(t.year) + " (it has " + std::to_string(days) +
                              " days)"};
  }
  if (t.hour > 23) return {std::nullopt, "no hour " + std::to_string(t.hour) + " (0 to 23)"};
  if (t.minute > 59) return {std::nullopt, "no minute " + std::to_string(t.minute) + " (0 to 59)"};
  if (t.second > 60)
    return {std::nullopt, "no second " + std::to_string(t.second) + " (0 to 60, 60 for a leap second)"};
  return {t, {}};
}

std::string badValue(std::string_view option, std::string_view value, std::string_view reason) {
  return "bad " + std::string(option) + " " + std::string(value) + ": " + std::string(reason);
}

std::string missingValue(std::string_view option, std::string_view form) {
  return std::string(option) + " needs " + std::string(form);
}

std::string unknownOption(std::string_view argument) {
  return "unknown option " + std::string(argument);
}

bool asksForHelp(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    if (a == "--help" || a == "-h") return true;
  }
  return false;
}

double unixSecondsOf(const CivilInstant& t) {
  std::tm tm{};
  tm.tm_year = t.year - 1900;
  tm.tm_mon = t.month - 1;
  tm.tm_mday = t.day;
  tm.tm_hour = t.hour;
  tm.tm_min = t.minute;
  tm.tm_sec = t.second;
  // timegm normalises a leap second, so 23:59:60 gives the same count as 00:00:00 the next day.
  return static_cast<double>(timegm(&tm));
}

std::optional<double> parseNumber(const char* text) {
  char* end = nullptr;
  const double v = std::strtod(text, &end);
  // The three tests refuse text with no number, a tail as in "12x", and inf, nan or an overflow
  // such as 1e999.
  if (end == text || *end != '\0' || !std::isfinite(v)) return std::nullopt;
  return v;
}

}  // namespace vyr::tools
