// A chart's date and time: the UT calendar date and the UT seconds of the day that the
// ephemeris turns into a Julian date before each solar-system body. Each drawing carries its
// own (chartclock.h makes it from the chart's instant); nothing here is program-wide.
#pragma once

#include <cstdint>

namespace vyr::ephem {

struct ChartTime {
  std::int32_t year = 2000;
  std::int32_t month = 1;  // 1..12
  std::int32_t day = 1;    // day of month
  std::int32_t utSeconds = 0;  // seconds since 0h UT of that date
  bool operator==(const ChartTime&) const = default;
};

// Julian date (UT) of a chart time: the calendar date plus utSeconds/86400.
double chartTimeJulianDateUt(const ChartTime& time);

}  // namespace vyr::ephem
