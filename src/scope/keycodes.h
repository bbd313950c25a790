// The telescope controller's key codes and the command sequences built from them: stop,
// start, time, date, site, align, confirm, shutdown and slew. Pure functions, no I/O.
//
//   const auto writes = vyr::scope::startSequence({1996, 4, 5, 3, 7, 9}, "+097:47:28", "+33:05:19");
//   const auto slew = vyr::scope::slewCommand(5.5783f, -22.5f);   // nullopt when out of range
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace vyr::scope {

using KeyCodes = std::vector<std::uint8_t>;

inline constexpr std::uint8_t kKeyEscape = 0;  // first byte of every command; alone it stops the motion
inline constexpr std::uint8_t kKeyEnter = 1;
inline constexpr std::uint8_t kKeySetTime = 2;
inline constexpr std::uint8_t kKeyShutdown = 4;  // the digit 1's key
inline constexpr std::uint8_t kKeyStart = 8;
inline constexpr std::uint8_t kKeyAlign = 10;
inline constexpr std::uint8_t kKeyMinus = 10;  // before the digits of a negative value
inline constexpr std::uint8_t kKeySlew = 12;   // the digit 6's key

// The key of each decimal digit 0..9.
inline constexpr std::array<std::uint8_t, 10> KeyCodeTable{3, 4, 5, 6, 7, 11, 12, 13, 14, 15};

// digit 0..9.
std::uint8_t digitCode(int digit);
// The digit whose key is code, or -1 for a key that is no digit.
int digitOfCode(std::uint8_t code);

KeyCodes stopCommand();      // 0
KeyCodes alignCommand();     // 0 10
KeyCodes confirmCommand();   // 1
KeyCodes shutdownCommand();  // 0 4 1

// A universal date and time as the clock's last tick gives it.
struct UniversalTime {
  int year = 0;    // four digits; the last two are sent
  int month = 0;   // 1..12
  int day = 0;     // 1..31
  int hour = 0;    // 0..23
  int minute = 0;  // 0..59
  int second = 0;  // 0..59
};

inline constexpr std::size_t kStartWrites = 5;
using StartSequence = std::array<KeyCodes, kStartWrites>;

// The start sequence's five writes: start; the time hhmmss and a 0; the date yyMMdd; the
// longitude's degrees and minutes (west positive, text "+DDD:MM:SS"); the latitude's
// (text "+DD:MM:SS"). A text beginning with "-" sends the minus key first; the seconds are not
// sent. Nothing when a text does not have digits where its degrees and minutes belong.
std::optional<StartSequence> startSequence(const UniversalTime& now, std::string_view longitudeText,
                                           std::string_view latitudeText);
// Whether the site texts can be sent (the condition startSequence refuses on).
bool longitudeTextSendable(std::string_view text);
bool latitudeTextSendable(std::string_view text);

// The slew to a place: right ascension to the nearest tenth of a minute, declination to the
// nearest minute, each rounding carried into the hours or degrees (05:59.96 h is sent as
// 06:00.0, 23:59.96 as 00:00.0). Nothing for a place outside 0..24 h or -90..+90 degrees.
std::optional<KeyCodes> slewCommand(float raHours, float decDegrees);

}  // namespace vyr::scope
