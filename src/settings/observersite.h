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
#include <vector>

#include "ephem/site.h"

namespace vyr::settings {

using ephem::SiteConstants;

inline constexpr std::size_t kLatitudeChars = 9;    // +DD:MM:SS
inline constexpr std::size_t kLongitudeChars = 10;  // +DDD:MM:SS
inline constexpr std::size_t kTimeZoneChars = 9;    // three groups of three: CST+06CDT
// An IANA zone name ("America/Argentina/ComodRivadavia" is the longest of the database).
inline constexpr std::size_t kZoneNameChars = 64;
// A port is a short name ("COM1") or a device path ("/dev/ttyUSB0", a simulator's link),
// so it takes as many characters as a path.
inline constexpr std::size_t kPortChars = 80;
inline constexpr std::size_t kMountChars = 255;  // the "Mount" key's text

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
  std::string timeZoneText;   // "TZ", up to 9 characters: the old three-group rule
  // "Zone": the site's IANA zone name ("America/Chicago"); empty in a profile that has only
  // the old rule, which is then read as before.
  std::string zoneName;
  std::string telescopePort;  // up to 80 characters: COM1 or a device path
  SiteConstants constants;
};

// Latitude columns: sign and degrees 1-3, minutes 5-6, seconds 8-9 (counted from 1).
SiteAngle parseLatitudeText(const std::string& text);
// Longitude columns: sign and degrees 1-4, minutes 6-7, seconds 9-10.
SiteAngle parseLongitudeText(const std::string& text);

// East longitude, latitude, geocentric latitude (degrees) and geocentric distance (Earth
// equatorial radii) on the reference ellipsoid (a = 6378137 m, f = 1/298.257222) at height 0.
SiteConstants computeSiteConstants(const SiteAngle& latitude, const SiteAngle& longitude);

// Whether the next start reads a text as meant. Latitude: "+DD:MM:SS" or "-DD:MM:SS" with
// degrees 0-90, minutes and seconds 0-59. Longitude: "+DDD:MM:SS" with degrees 0-180.
// Time zone: a rule the C library takes, "CST+06CDT" or "EST+5": a zone name of at least
// three letters, the hours to GMT (up to 24, optionally :MM), then optionally a daylight-saving
// name with its own offset or a rule after a comma.
bool latitudeTextUnderstood(const std::string& text);
// The profile's site keys that a start reads otherwise than meant, one line each, naming the
// key, its text and what it is taken as ("Lat=30:16:00 has no sign: it is read as +30:00:00
// ..."); the old rule "TZ" only when there is no "Zone". Empty when every one reads as meant.
std::vector<std::string> siteMisreadings(const ObserverSite& site);
bool longitudeTextUnderstood(const std::string& text);
bool timeZoneTextUnderstood(const std::string& text);

}  // namespace vyr::settings
