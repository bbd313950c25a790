/*
 * Packs a site into one text of four fields joined by '|' and splits it back.
 */
#include "settings/namedsites.h"

#include <vector>

namespace vyr::settings {

// Index 0 gives Site1.
std::string namedSiteKey(int index) { return "Site" + std::to_string(index + 1); }

std::optional<NamedSite> parseNamedSite(const std::string& text) {
  std::vector<std::string> fields(1);
  for (const char c : text) {
    if (c == '|') {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  // Empty fields count: "A|||" has four and passes, "A||" has three and fails.
  if (fields.size() != 4 || !siteNameAccepted(fields[0])) return std::nullopt;
  return NamedSite{fields[0], fields[1], fields[2], fields[3]};
}

std::string namedSiteText(const NamedSite& s) {
  return s.name + "|" + s.zoneName + "|" + s.latitudeText + "|" + s.longitudeText;
}

bool siteNameAccepted(const std::string& name) {
  if (name.empty() || name.size() > kSiteNameChars) return false;
  for (const char c : name) {
    // Without the cast, bytes above 127 could be negative and fail as control characters.
    if (c == '|' || static_cast<unsigned char>(c) < 32) return false;
  }
  return true;
}

}  // namespace vyr::settings
