// The mounts' frame and the chart's: LX200 mounts and INDI's EQUATORIAL_EOD_COORD speak the
// true equator and equinox of date, the chart the mean equator and equinox of J2000.0. The
// turn is the ephemeris' own precession and nutation (ephem/apparent.h frameRotation), for
// the universal time jdUt (TDT from it by the ephemeris' Delta T).
//
//   ephem::EphemerisState state;
//   const SkyPlace ofDate = placeOfDate(m42, jdUt, state);
#pragma once

#include "ephem/ephemstate.h"
#include "scope/mount.h"

namespace vyr::scope {

// J2000.0 to the true equator and equinox of jdUt, and back. Hours in [0, 24), degrees.
SkyPlace placeOfDate(SkyPlace j2000, double jdUt, ephem::EphemerisState& state);
SkyPlace placeOfJ2000(SkyPlace ofDate, double jdUt, ephem::EphemerisState& state);

// The status line's text for a link's position: "RA 05:35:17 Dec -05:23:28  J2000.0  NAME".
std::string positionText(SkyPlace j2000, const std::string& linkName);

}  // namespace vyr::scope
