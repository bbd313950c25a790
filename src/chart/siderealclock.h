// The local sidereal time that the meridian and the horizon follow. The clock thread
// computes it every tick with the program's low-precision formula and publishes it here;
// until it has, readers get the same formula applied to the system clock.
//
// Thread: any; the published value is an atomic.
#pragma once

#include <cstdint>
#include <ctime>

namespace vyr::chart {

// The program's low-precision local sidereal time in seconds (0 <= s < 86400):
//   24099.2 + (day of year - 1) x 236.555 + (UT seconds / 86400) x 236.555 + local mean seconds
// with the day of year of universal time counted from 0 for 1 January, and the local mean
// seconds = UT seconds - longitude / 15 (seconds of arc, west positive, quotient truncated
// toward zero), plus 86400 when negative. Summed in single precision in that order: the third
// term first, then the first three, then the local mean seconds.
float siderealSecondsOf(std::int32_t utDayOfYear, std::int32_t utSecondsOfDay,
                        std::int64_t westLongitudeArcSeconds);

// The same at the system time `now` (its universal date and time).
float siderealSecondsAt(std::time_t now, std::int64_t westLongitudeArcSeconds);

// Clock thread, each tick.
void publishSiderealSeconds(float seconds);
// Whether the clock has published a value yet.
bool siderealPublished();
// The published value, or siderealSecondsAt(the system clock) before the first tick.
float chartSiderealSeconds(std::int64_t westLongitudeArcSeconds);

}  // namespace vyr::chart
