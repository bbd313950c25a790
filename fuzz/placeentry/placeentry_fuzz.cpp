// Reads arbitrary bytes as a typed latitude and longitude and as a named site of the profile:
// whatever is typed, a reading is refused with a reason or gives an angle within range whose
// profile text reads back as the same angle.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "coord/placeentry.h"
#include "settings/namedsites.h"
#include "settings/observersite.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const vyr::coord::PlaceReading lat = vyr::coord::readLatitudeEntry(text);
  if (lat.arcSeconds) {
    if (std::llabs(*lat.arcSeconds) > 90 * 3600) std::abort();
    const std::string stored = vyr::coord::latitudeProfileText(*lat.arcSeconds);
    if (!vyr::settings::latitudeTextUnderstood(stored)) std::abort();
    if (vyr::settings::parseLatitudeText(stored).signedArcSeconds() != *lat.arcSeconds) std::abort();
  } else if (lat.reason.empty()) {
    std::abort();
  }
  const vyr::coord::PlaceReading lon = vyr::coord::readLongitudeEntry(text);
  if (lon.arcSeconds) {
    if (std::llabs(*lon.arcSeconds) > 180 * 3600) std::abort();
    const std::string stored = vyr::coord::longitudeProfileText(*lon.arcSeconds);
    if (!vyr::settings::longitudeTextUnderstood(stored)) std::abort();
    if (vyr::settings::parseLongitudeText(stored).signedArcSeconds() != *lon.arcSeconds) std::abort();
  } else if (lon.reason.empty()) {
    std::abort();
  }
  if (const auto site = vyr::settings::parseNamedSite(text)) {
    if (vyr::settings::parseNamedSite(vyr::settings::namedSiteText(*site)) != site) std::abort();
  }
  return 0;
}
