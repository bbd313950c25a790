// The chart's moment: the instant of the chart's clock (ephem/chartclock.h) that the clock
// thread's last tick gave the chart, and the local sidereal time of that instant that the
// meridian and the horizon follow (the ephemeris' apparent sidereal time, the same one the
// bodies' hour angles use). The tick publishes both together with the centre it turned, so
// a drawing that takes them in one critical section sees one moment; until the first tick,
// readers get the chart clock's instant of now.
//
// Thread: any; the record is guarded by the process critical section.
#pragma once

#include <cstdint>

namespace vyr::chart {

// The local apparent sidereal time in seconds (0 <= s < 86400) at the instant `unixSeconds`
// (UT seconds since 1970 January 1, 0h) for a site at westLongitudeArcSeconds (seconds of
// arc, west positive): the ephemeris' sidereal time of that universal time and the site's
// east longitude, with the equation of the equinoxes of the instant's TDT.
float siderealSecondsAt(double unixSeconds, std::int64_t westLongitudeArcSeconds);

struct ChartMoment {
  double instantSeconds = 0.0;  // UT seconds since 1970
  float siderealSeconds = 0.0f;  // local apparent sidereal time of it, 0 <= s < 86400
};

// Clock thread, each tick, inside the process critical section.
void publishChartMoment(const ChartMoment& moment);
// The published moment, or the chart clock's instant now and its sidereal time for the
// given longitude before the first tick.
ChartMoment chartMoment(std::int64_t westLongitudeArcSeconds);

}  // namespace vyr::chart
