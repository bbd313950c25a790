// The local sidereal time that the meridian and the horizon follow. The clock thread
// computes it every tick from the ephemeris' apparent sidereal time, the same one the
// bodies' hour angles use, and publishes it here; until it has, readers get the same value
// for the system clock.
//
// Thread: any; the published value is an atomic.
#pragma once

#include <cstdint>
#include <ctime>

namespace vyr::chart {

// The local apparent sidereal time in seconds (0 <= s < 86400) at the system time `now`
// (seconds since 1970 January 1, 0h UT) for a site at westLongitudeArcSeconds (seconds of
// arc, west positive): the ephemeris' sidereal time of that universal time and the site's
// east longitude, with the equation of the equinoxes of the instant's TDT.
float siderealSecondsAt(std::time_t now, std::int64_t westLongitudeArcSeconds);

// Clock thread, each tick.
void publishSiderealSeconds(float seconds);
// Whether the clock has published a value yet.
bool siderealPublished();
// The published value, or siderealSecondsAt(the system clock) before the first tick.
float chartSiderealSeconds(std::int64_t westLongitudeArcSeconds);

}  // namespace vyr::chart
