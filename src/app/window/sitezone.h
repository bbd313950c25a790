// The site's civil time. A site's zone is an IANA name from the system's time-zone database
// ("America/Chicago", "Europe/Berlin"), worked through QTimeZone so that summer time starts
// and ends on the right dates anywhere; a profile that still holds only the old three-group
// rule ("CST+06CDT") is read as before, through the C library's TZ of the process.
//
//   const vyr::app::SiteLocalTime t = vyr::app::siteLocalTime(unixSeconds, "Europe/Berlin");
//   // t.fields.tm_hour, t.abbreviation == "CEST"
//
// Thread: any (QTimeZone values are made per call; the TZ of the process is set only at start).
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

namespace vyr::app {

struct SiteLocalTime {
  std::tm fields{};          // the local calendar fields, tm_wday and tm_yday included
  std::string abbreviation;  // "CST", "CEST"; may be an offset such as "+03" where a zone has no name
  std::int32_t offsetSeconds = 0;  // local time minus UT
};

// Whether the system's time-zone database knows the name.
bool zoneNameKnown(const std::string& zoneName);

// Every zone name of the system's database, sorted.
std::vector<std::string> availableZoneNames();

// The local time at UT instant unixSeconds (seconds since 1970, fractions dropped): in the
// IANA zone when zoneName is one the database knows, else in the process's TZ rule.
SiteLocalTime siteLocalTime(double unixSeconds, const std::string& zoneName);

// The UT instant (seconds since 1970) of a local civil time at the site; nothing when that
// local time does not exist there (skipped at the start of summer time). Of a local time that
// occurs twice (the hour the clocks go back) the first is taken.
std::optional<std::int64_t> siteInstantOfLocal(int year, int month, int day, int hour, int minute,
                                               int second, const std::string& zoneName);

// The IANA zone an old three-group rule stands for, for the offer to convert it: the zone of
// the system's database with the same standard offset and, at `unixSeconds`, the rule's
// abbreviations, preferring the principal zone of a country (zone1970.tab); empty when none.
std::string zoneForOldRule(const std::string& ruleText);

}  // namespace vyr::app
