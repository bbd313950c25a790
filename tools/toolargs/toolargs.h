// What the command-line tools share in reading their arguments: the instant text checked
// against the calendar, and the words of a refusal, so that every tool names the argument
// it refuses and says why in the same way ("vyrlume-ephem: bad --utc ...: no 30 February").
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vyr::tools {

// A date and time of day as the command line gives it (UT, or TDT where the tool says so).
struct CivilInstant {
  int year = 2000;  // astronomical numbering: 0 is 1 BC
  int month = 1;    // 1..12
  int day = 1;      // 1..days of the month
  int hour = 0, minute = 0;
  int second = 0;   // 0..60; 60 for a leap second
};

// The value read from an argument, or the reason it was refused.
template <typename T>
struct Parsed {
  std::optional<T> value;
  std::string reason;
};

// Days in `month` (1..12) of `year`, counted as the ephemeris counts dates: Gregorian from
// 1583 on, Julian before (1582 has no 29 February either way).
int daysInMonth(int year, int month);

// "YYYY-MM-DDTHH:MM:SS"; the year may carry a sign and have 4 to 7 digits (far dates for
// trials). A day the month does not have, an hour above 23, a minute above 59 or a second
// above 60 is refused, not carried into the next day.
Parsed<CivilInstant> parseInstant(std::string_view text);

// The instant as UT seconds since 1970 (the calendar's Gregorian fields, as timegm reads them).
double unixSecondsOf(const CivilInstant& t);

// A whole argument as a finite number; nothing for text around it, no digits, or inf and nan.
std::optional<double> parseNumber(const char* text);

// The words of a refusal, for "TOOL: WORDS" on standard error.
std::string badValue(std::string_view option, std::string_view value, std::string_view reason);
std::string missingValue(std::string_view option, std::string_view form);
std::string unknownOption(std::string_view argument);

// Whether the command line asks for the usage (--help or -h anywhere): the tool then prints
// it to standard output and ends with status 0, whatever else the line holds.
bool asksForHelp(int argc, char** argv);

}  // namespace vyr::tools
