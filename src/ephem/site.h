// The observer's site as the topocentric corrections use it. The settings compute it once
// at start from the profile's latitude and longitude texts; the ephemeris only reads it.
#pragma once

#include <limits>

namespace vyr::ephem {

struct SiteConstants {
  double eastLongitudeDeg = 0.0;        // east positive (the profile's texts are west positive)
  double latitudeDeg = 0.0;             // geodetic, north positive
  double geocentricLatitudeDeg = 0.0;   // north positive
  double geocentricDistance = 1.0;      // in Earth equatorial radii

  // Sines and cosines of the two latitudes (as radians), which every topocentric place
  // needs. makeSiteConstants fills them; each pair records the latitude it belongs to, so a
  // record whose latitudes were set by hand has them worked out afresh (latitudeTrig).
  double trigLatitudeDeg = std::numeric_limits<double>::quiet_NaN();
  double sinLatitude = 0.0, cosLatitude = 1.0;
  double trigGeocentricLatitudeDeg = std::numeric_limits<double>::quiet_NaN();
  double sinGeocentricLatitude = 0.0, cosGeocentricLatitude = 1.0;
};

struct SineCosine {
  double sin, cos;
};

// sin and cos of the site's geodetic and geocentric latitudes, from the stored pairs when
// they belong to the record's latitudes.
SineCosine latitudeTrig(const SiteConstants& site);
SineCosine geocentricLatitudeTrig(const SiteConstants& site);

// The site constants of a geodetic latitude (degrees, north positive) and a longitude in
// the profile's sense (degrees, west positive), on the WGS 84 ellipsoid at sea level.
SiteConstants makeSiteConstants(double latitudeDeg, double westLongitudeDeg);

}  // namespace vyr::ephem
