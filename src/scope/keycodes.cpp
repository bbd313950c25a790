/*
 * Turns numbers and site texts into the controller's key codes. Values are first reduced to whole
 * non-negative digits, then appended digit by digit through one code table; signs travel
 * separately as a minus key. Input is checked before a sequence is built, so a refused start or
 * slew yields nothing rather than part of a command.
 */
#include "scope/keycodes.h"

#include <cassert>
#include <cmath>
#include <span>

namespace vyr::scope {
namespace {

// Pads with leading zeros and keeps only the lowest digits: 7 in two digits gives 0 and 7, and 347
// in three gives 3, 4, 7.
void appendDigits(KeyCodes& codes, int value, int digits) {
  assert(value >= 0);
  int divisor = 1;
  for (int i = 1; i < digits; ++i) divisor *= 10;
  for (; divisor > 0; divisor /= 10) codes.push_back(digitCode(value / divisor % 10));
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The site texts are sent column by column: the sign decides the minus key, and only the
// degree and minute columns are sent.
bool columnsAreDigits(std::string_view text, std::span<const std::size_t> columns) {
  for (std::size_t column : columns) {
    if (column >= text.size() || !isDigit(text[column])) return false;
  }
  return true;
}

constexpr std::array<std::size_t, 5> kLongitudeDigits{1, 2, 3, 5, 6};  // +DDD:MM:SS
constexpr std::array<std::size_t, 4> kLatitudeDigits{1, 2, 4, 5};      // +DD:MM:SS

// The text must have passed columnsAreDigits with the same columns, since nothing here checks its
// length or digits. "+097:47:28" sends the digits 0 9 7 4 7 and enter.
KeyCodes siteCommand(std::string_view text, std::span<const std::size_t> columns) {
  KeyCodes codes;
  if (text.front() == '-') codes.push_back(kKeyMinus);
  for (std::size_t column : columns) codes.push_back(digitCode(text[column] - '0'));
  codes.push_back(kKeyEnter);
  return codes;
}

}  // namespace

std::uint8_t digitCode(int digit) {
  assert(digit >= 0 && digit <= 9);
  return KeyCodeTable[static_cast<std::size_t>(digit)];
}

// The answer depends on the code alone: 4 gives 1 even though shutdown uses that key too, and 10
// gives -1.
int digitOfCode(std::uint8_t code) {
  for (std::size_t digit = 0; digit < KeyCodeTable.size(); ++digit) {
    if (KeyCodeTable[digit] == code) return static_cast<int>(digit);
  }
  return -1;
}

KeyCodes stopCommand() { return {kKeyEscape}; }
KeyCodes alignCommand() { return {kKeyEscape, kKeyAlign}; }
KeyCodes confirmCommand() { return {kKeyEnter}; }
KeyCodes shutdownCommand() { return {kKeyEscape, kKeyShutdown, kKeyEnter}; }

bool longitudeTextSendable(std::string_view text) { return columnsAreDigits(text, kLongitudeDigits); }
bool latitudeTextSendable(std::string_view text) { return columnsAreDigits(text, kLatitudeDigits); }

std::optional<StartSequence> startSequence(const UniversalTime& now, std::string_view longitudeText,
                                           std::string_view latitudeText) {
  if (!longitudeTextSendable(longitudeText) || !latitudeTextSendable(latitudeText)) return std::nullopt;
  StartSequence writes;
  writes[0] = {kKeyEscape, kKeyStart, digitCode(0), kKeyEnter};

  KeyCodes& time = writes[1];
  time = {kKeyEscape, kKeySetTime};
  appendDigits(time, now.hour, 2);
  appendDigits(time, now.minute, 2);
  appendDigits(time, now.second, 2);
  time.push_back(digitCode(0));
  time.push_back(kKeyEnter);

  KeyCodes& date = writes[2];
  appendDigits(date, now.year % 100, 2);
  appendDigits(date, now.month, 2);
  appendDigits(date, now.day, 2);
  date.push_back(kKeyEnter);

  writes[3] = siteCommand(longitudeText, kLongitudeDigits);
  writes[4] = siteCommand(latitudeText, kLatitudeDigits);
  return writes;
}

std::optional<KeyCodes> slewCommand(float raHours, float decDegrees) {
  // Written so that NaN fails too.
  if (!(raHours >= 0.0f && raHours <= 24.0f) || !(decDegrees >= -90.0f && decDegrees <= 90.0f)) {
    return std::nullopt;
  }
  const double ra = raHours;
  int hours = static_cast<int>(ra);
  // Hundredths of a minute plus half a tenth; its first three digits are the minutes and
  // the tenth, rounded.
  const int hundredths = static_cast<int>((ra - hours) * 6000.0 + 5.0);
  // 5.5783 h leaves 0.5783 h, which gives 3474 and so 347 tenths, sent as 34.7 minutes.
  int tenths = hundredths / 10;
  if (tenths >= 600) {
    tenths -= 600;
    ++hours;
  }
  // Catches both an input of exactly 24 h and a carry: 23.9993 h rounds to 600 tenths, which
  // becomes hour 24 and then 0.
  if (hours >= 24) hours -= 24;

  const double dec = std::fabs(static_cast<double>(decDegrees));
  int degrees = static_cast<int>(dec);
  // Tenths of a minute plus half a minute; its first two digits are the rounded minutes.
  int minutes = static_cast<int>((dec - degrees) * 600.0 + 5.0) / 10;
  if (minutes >= 60) {
    minutes -= 60;
    ++degrees;
  }

  KeyCodes codes{kKeyEscape, kKeySlew, digitCode(0)};
  appendDigits(codes, hours, 2);
  appendDigits(codes, tenths, 3);
  codes.push_back(kKeyEnter);
  // The sign comes from the input because the whole degrees can lose it: -0.5 is sent as minus,
  // 00, 30.
  if (decDegrees < 0.0f) codes.push_back(kKeyMinus);
  appendDigits(codes, degrees, 2);
  appendDigits(codes, minutes, 2);
  codes.push_back(kKeyEnter);
  return codes;
}

}  // namespace vyr::scope
