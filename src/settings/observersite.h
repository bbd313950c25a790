// The observer's site as the profile holds it: latitude and longitude texts in fixed
// columns, the integers parsed from them, the time-zone text and the telescope port, and the
// constants derived for the topocentric corrections.
//
// The sign written in front of an angle belongs to the whole angle: "-33:05:19" is
// -(33 + 5/60 + 19/3600) degrees, and "-00:30:00" is half a degree south although its
// degree integer is 0. Consumers therefore combine the parts with signedDegrees() or
// signedArcSeconds(), never from the degree integer's sign.
#pragma once

#include <cstdint>
#include <string>

#include "ephem/site.h"

namespace vyr::settings {

using ephem::SiteConstants;

inline constexpr std::size_t kLatitudeChars = 9;    // +DD:MM:SS
inline constexpr std::size_t kLongitudeChars = 10;  // +DDD:MM:SS
inline constexpr std::size_t kTimeZoneChars = 9;    // three groups of three: CST+06CDT
inline constexpr std::size_t kPortChars = 4;        // COM1

// One angle parsed from its fixed columns.
struct SiteAngle {
  std::int32_t degrees = 0;  // as written, with the sign ("-33" gives -33, "-00" gives 0)
  std::int32_t minutes = 0;
  std::int32_t seconds = 0;
  bool negative = false;     // the text's first character is '-'

  // sign x (|degrees| + minutes/60 + seconds/3600)
  double signedDegrees() const;
  // sign x (|degrees| x 3600 + minutes x 60 + seconds)
  std::int64_t signedArcSeconds() const;
};

struct ObserverSite {
  std::string latitudeText;   // up to 9 characters, north positive
  std::string longitudeText;  // up to 10 characters, west positive
  SiteAngle latitude;
  SiteAngle longitude;
  std::string timeZoneText;   // up to 9 characters
  std::string telescopePort;  // up to 4 characters
  SiteConstants constants;
};

// Latitude columns: sign and degrees 1-3, minutes 5-6, seconds 8-9 (counted from 1).
SiteAngle parseLatitudeText(const std::string& text);
// Longitude columns: sign and degrees 1-4, minutes 6-7, seconds 9-10.
SiteAngle parseLongitudeText(const std::string& text);

// East longitude, latitude, geocentric latitude (degrees) and geocentric distance (Earth
// equatorial radii) on the reference ellipsoid (a = 6378137 m, f = 1/298.257222) at height 0.
SiteConstants computeSiteConstants(const SiteAngle& latitude, const SiteAngle& longitude);

}  // namespace vyr::settings
