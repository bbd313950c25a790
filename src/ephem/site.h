// The observer's site as the topocentric corrections use it. The settings compute it once
// at start from the profile's latitude and longitude texts; the ephemeris only reads it.
#pragma once

namespace vyr::ephem {

struct SiteConstants {
  double eastLongitudeDeg = 0.0;        // east positive (the profile's texts are west positive)
  double latitudeDeg = 0.0;             // geodetic, north positive
  double geocentricLatitudeDeg = 0.0;   // north positive
  double geocentricDistance = 1.0;      // in Earth equatorial radii
};

// The site constants of a geodetic latitude (degrees, north positive) and a longitude in
// the profile's sense (degrees, west positive), on the WGS 84 ellipsoid at sea level.
SiteConstants MakeSiteConstants(double latitudeDeg, double westLongitudeDeg);

}  // namespace vyr::ephem
