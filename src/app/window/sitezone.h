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

// The zone's standard time (without summer time) as seconds east of UT, now; 0 for a name
// the database does not know.
std::int32_t zoneStandardOffsetSeconds(const std::string& zoneName);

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

// A principal city of the time-zone database's own table (zone1970.tab): the city's name
// from its zone ("America/Argentina/Buenos_Aires" -> "Buenos Aires"), its zone, and its place
// in seconds of arc (latitude north positive, longitude west positive, as the profile keeps).
struct ZoneCity {
  std::string name;
  std::string zoneName;
  std::int64_t latitudeArcSeconds = 0;
  std::int64_t westLongitudeArcSeconds = 0;
};

// The table's cities sorted by name; empty when the system has no table.
std::vector<ZoneCity> zoneCities();

// The table's coordinates field: "+4230+00131" (DDMM and DDDMM) or "+404251-0740023" (with
// seconds), east positive as the table gives it; nothing for anything else. The longitude
// is returned west positive.
std::optional<ZoneCity> zoneCityCoordinates(const std::string& field);

}  // namespace vyr::app
