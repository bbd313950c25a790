// Where an object stands in the observer's sky: altitude and azimuth at the site for an
// instant, geometric or with the atmosphere's refraction, as the caller asks and says.
//
//   EphemerisContext context;
//   const HorizontalPlace h = objectHorizontal(context, "Sirius", 6.7525f, -16.716f, unixSeconds,
//                                              site, Refraction::kIncluded);
//   // h.altitudeDeg, h.azimuthDeg (north 0, east 90), h.aboveHorizon()
//
// A star's place is the catalogue's (mean equator and equinox of J2000.0): it is turned to
// the true equator and equinox of the instant (precession, nutation) with the annual
// aberration, good to a few arcseconds; a solar-system body is computed through the whole
// reduction of solarsystem.h to its apparent geocentric place, then corrected for the
// site's parallax and diurnal aberration. The hour angle comes from the apparent sidereal
// time. Refraction is the ephemeris' standard one (1010 mbar, 12 degrees Celsius).
//
// Thread: the thread that owns the context.
#pragma once

#include <string_view>

#include "ephem/site.h"
#include "ephem/solarsystem.h"

namespace vyr::ephem {

enum class Refraction { kLeftOut, kIncluded };

struct HorizontalPlace {
  double altitudeDeg = 0.0;  // above the horizon positive
  double azimuthDeg = 0.0;   // from north through east, 0 <= az < 360
  Refraction refraction = Refraction::kLeftOut;
  bool valid = false;        // finite values
  // Whether the object's centre is above the horizon (as the refraction chosen shows it).
  bool aboveHorizon() const { return valid && altitudeDeg > 0.0; }
};

// A direction of the true equator and equinox of date (radians) seen at local apparent
// sidereal time lastRad from a site at geodetic latitude latitudeDeg.
HorizontalPlace horizontalOfDate(double raRad, double decRad, double lastRad, double latitudeDeg,
                                 Refraction refraction);

// A catalogue object at UT instant unixSeconds (seconds since 1970): a solar-system body by
// its name (solarsystem.h's table), any other object from its J2000.0 place (hours, degrees).
HorizontalPlace objectHorizontal(EphemerisContext& context, std::string_view name, double raHours,
                                 double decDegrees, double unixSeconds, const SiteConstants& site,
                                 Refraction refraction);

}  // namespace vyr::ephem
