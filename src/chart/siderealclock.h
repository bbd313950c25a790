// The local sidereal time that the meridian and the horizon follow. The clock thread
// computes it every tick with the program's low-precision formula and publishes it here;
// until it has, readers get the same formula applied to the system clock.
//
// Thread: any; the published value is an atomic.
#pragma once

#include <cstdint>
#include <ctime>

namespace vyr::chart {

// Local sidereal time in seconds (0 <= s < 86400) at the system time `now`, for a longitude
// in seconds of arc, west positive:
//   24099.2 + (day of year - 1) x 236.555 + (UT seconds / 86400) x 236.555 + local mean seconds
// with the day of year of universal time counted from 0, summed in single precision.
float siderealSecondsAt(std::time_t now, std::int64_t westLongitudeArcSeconds);

// Clock thread, each tick.
void publishSiderealSeconds(float seconds);
// Whether the clock has published a value yet.
bool siderealPublished();
// The published value, or siderealSecondsAt(the system clock) before the first tick.
float chartSiderealSeconds(std::int64_t westLongitudeArcSeconds);

}  // namespace vyr::chart
