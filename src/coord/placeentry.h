// A site's latitude and longitude in the forms people type them, read into the profile's
// form. Accepted: "+30:16:02" (the profile's own form), "30.2672", "30 16 02 N",
// "30°16'02\"N", "30 16.5", and for longitude "97.7431 W", "-97.7431", "97°44'35\"W".
//
// Latitude is north positive; "S" makes it south. Longitude follows the profile, west
// positive, except where the text says otherwise: a letter "E" or "W" says it outright, and
// a single signed number of degrees ("-97.7431", "+13.4") is counted east positive, as maps
// and satellite receivers give it. The result is whole seconds of arc, as the profile keeps.
//
//   const vyr::coord::PlaceReading r = vyr::coord::readLongitudeEntry("97.7431 W");
//   if (r.arcSeconds) text = vyr::coord::longitudeProfileText(*r.arcSeconds);   // "+097:44:35"
//
// Thread: any; pure functions.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vyr::coord {

struct PlaceReading {
  // Latitude: north positive. Longitude: west positive, as the profile keeps it.
  std::optional<std::int64_t> arcSeconds;
  std::string reason;  // why it could not be read, when it could not
};

PlaceReading readLatitudeEntry(std::string_view text);
PlaceReading readLongitudeEntry(std::string_view text);

// The profile's texts: "+DD:MM:SS" and "+DDD:MM:SS" (sign, then degrees, minutes, seconds).
std::string latitudeProfileText(std::int64_t arcSeconds);
std::string longitudeProfileText(std::int64_t westArcSeconds);

}  // namespace vyr::coord
