// Named sites (home, a dark site) as the profile keeps them: keys "Site1" to "Site20", each
// "name|zone|latitude|longitude" with the zone an IANA name and the angles in the profile's
// forms (+DD:MM:SS north positive, +DDD:MM:SS west positive); an empty value is no site. The
// current site is the Location keys themselves; choosing a named site copies it there.
//
//   const auto site = vyr::settings::parseNamedSite("Dark site|America/Denver|+38:30:00|+105:00:00");
//
// Thread: any; pure functions.
#pragma once

#include <optional>
#include <string>

namespace vyr::settings {

inline constexpr int kNamedSiteCount = 20;
inline constexpr std::size_t kNamedSiteChars = 160;  // one key's text
inline constexpr std::size_t kSiteNameChars = 40;

struct NamedSite {
  std::string name;
  std::string zoneName;
  std::string latitudeText;
  std::string longitudeText;
  bool operator==(const NamedSite&) const = default;
};

// "Site1" ... "Site20".
std::string namedSiteKey(int index);  // index 0 .. kNamedSiteCount - 1

// The key's text, or nothing when it is empty or not four fields with a name.
std::optional<NamedSite> parseNamedSite(const std::string& text);
std::string namedSiteText(const NamedSite& site);

// Whether a name can be kept: 1 to 40 characters, none of them "|" or a control character.
bool siteNameAccepted(const std::string& name);

}  // namespace vyr::settings
