// What the clock thread keeps of its last tick: the local and universal date and time texts,
// the universal calendar date and seconds of the day, and the local sidereal time. Later users
// (the default date and time of a new log entry, the telescope's start sequence) read a copy.
//
//   const vyr::app::ClockTime now = vyr::app::latestClockTime();
//   entry.obdate = now.localDate;   // "261221"
//
// Thread: published by ClockThread each tick; read by any thread. The record is copied whole
// under the process critical section, so a reader never sees one tick's date with the next
// one's time.
#pragma once

#include <cstdint>
#include <string>

namespace vyr::app {

struct ClockTime {
  // The system time in seconds. Kept 64 bits wide: a 32-bit count runs out in January 2038.
  std::int64_t clockTime = 0;
  std::string localDate;          // "%y%m%d" of local time: "261221"
  std::string localTime;          // "%H:%M %Z" of local time, at most 9 characters: "02:58 CST"
  std::string localDateTime;      // "Mon Dec 21 02:58:14 2026\n" of local time
  std::string universalDateTime;  // the same of universal time
  std::int32_t universalYear = 0;       // four digits
  std::int32_t universalMonth = 0;      // 1..12
  std::int32_t universalDay = 0;        // 1..31
  std::int32_t universalDayOfYear = 0;  // 0 for 1 January
  std::int32_t universalSecondsOfDay = 0;
  float siderealSeconds = 0.0f;  // local sidereal time, 0 <= s < 86400
  float siderealHours = 0.0f;    // the same / 3600

  bool operator==(const ClockTime&) const = default;
};

// ClockThread, each tick.
void publishClockTime(const ClockTime& time);
// The last published tick; a default record (empty texts) before the first.
ClockTime latestClockTime();
// Whether the clock has ticked at least once.
bool clockTimePublished();

}  // namespace vyr::app
