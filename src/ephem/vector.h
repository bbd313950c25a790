// The plain value types the ephemeris passes around: rectangular vectors, polar
// positions, the Earth's position and the place handed to the chart.
//
// Rectangular vectors: x toward the equinox, z toward the pole of the frame in use; in
// astronomical units for positions, unitless for directions. Every frame rotation takes
// the vector by reference and replaces it in place.
#pragma once

#include <cmath>

namespace vyr::ephem {

struct Vec3 {
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
};

inline Vec3 operator+(const Vec3& a, const Vec3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator-(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 operator*(double k, const Vec3& a) { return {k * a.x, k * a.y, k * a.z}; }
inline double dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline double norm(const Vec3& a) { return std::sqrt(dot(a, a)); }
inline bool isFinite(const Vec3& a) {
  return std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.z);
}

// A direction and distance: right ascension or longitude (radians), declination or
// latitude (radians), radius (au). Which frame and whether the longitude is reduced to
// 0..2pi is stated by the routine that fills it.
struct PolarPosition {
  double longitudeRad = 0.0;
  double latitudeRad = 0.0;
  double radiusAu = 0.0;
};

// The Earth's heliocentric position at the TDT of the body being reduced: rectangular in
// the mean equator and equinox of J2000.0 (au), and polar in the ecliptic of the Earth
// record's equinox. Set before every body by the chart update; the Sun's reduction and
// the annual aberration read it.
struct EarthPosition {
  Vec3 rect;
  PolarPosition polar;
};

// The result of one reduction, in the form the chart keeps: right ascension in hours
// (0 <= h < 24 after rounding to float), declination in degrees, visual magnitude.
// `valid` is false when the computation produced a value that is not a finite number
// (damaged orbital elements, dates far outside any theory's range): the chart must then
// leave its object where it was instead of drawing it at a wild place.
struct ChartPlace {
  float raHours = 0.0f;
  float decDegrees = 0.0f;
  float magnitude = 0.0f;
  bool valid = false;
};

}  // namespace vyr::ephem
