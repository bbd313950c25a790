// The chart's date and time: the UT calendar date and the UT seconds of the day that the
// clock thread publishes every tick and the ephemeris turns into Julian dates before each
// solar-system body. The record is program-wide; every access holds the process critical
// section (vyr::CriticalSection), so a reader never sees a date from one tick and the
// seconds from the next.
#pragma once

#include <cstdint>

namespace vyr::ephem {

struct ChartTime {
  std::int32_t year = 2000;
  std::int32_t month = 1;  // 1..12
  std::int32_t day = 1;    // day of month
  std::int32_t utSeconds = 0;  // seconds since 0h UT of that date
};

// Clock thread, each tick: replaces the record under the critical section.
void writeChartTime(const ChartTime& time);

// Any thread (the plot thread before each body): a copy taken under the critical section.
ChartTime readChartTime();

// Julian date (UT) of a chart time: the calendar date plus utSeconds/86400.
double chartTimeJulianDateUt(const ChartTime& time);

}  // namespace vyr::ephem
