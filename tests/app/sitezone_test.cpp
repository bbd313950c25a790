// The site's civil time through the system's time-zone database: summer time on the right
// dates, local times that do not exist or occur twice, and the zone an old rule stands for.
#include "app/window/sitezone.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>

#include "app/window/clockthread.h"
#include "settings/settings.h"

namespace vyr::app {
namespace {

std::int64_t utc(int year, int month, int day, int hour, int minute, int second) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  return static_cast<std::int64_t>(timegm(&t));
}

TEST(SiteZone, SummerTimeStartsAndEndsOnTheZonesOwnDates) {
  const struct {
    const char* zone;
    std::int64_t lastBefore;  // UT: the last second before the change
    int offsetBefore, offsetAfter;
    const char *abbreviationBefore, *abbreviationAfter;
  } cases[] = {
      // Europe: the last Sunday of March and of October, at 01:00 UT.
      {"Europe/Berlin", utc(2027, 3, 28, 0, 59, 59), 3600, 7200, "CET", "CEST"},
      {"Europe/Berlin", utc(2027, 10, 31, 0, 59, 59), 7200, 3600, "CEST", "CET"},
      // The United States: the second Sunday of March and the first of November, 2:00 local.
      {"America/Chicago", utc(2027, 3, 14, 7, 59, 59), -21600, -18000, "CST", "CDT"},
      {"America/Chicago", utc(2027, 11, 7, 6, 59, 59), -18000, -21600, "CDT", "CST"},
  };
  for (const auto& c : cases) {
    const SiteLocalTime before = siteLocalTime(static_cast<double>(c.lastBefore), c.zone);
    const SiteLocalTime after = siteLocalTime(static_cast<double>(c.lastBefore + 1), c.zone);
    EXPECT_EQ(before.offsetSeconds, c.offsetBefore) << c.zone << " " << c.lastBefore;
    EXPECT_EQ(after.offsetSeconds, c.offsetAfter) << c.zone << " " << c.lastBefore;
    EXPECT_EQ(before.abbreviation, c.abbreviationBefore) << c.zone;
    EXPECT_EQ(after.abbreviation, c.abbreviationAfter) << c.zone;
    // A day earlier it was not yet changing.
    EXPECT_EQ(siteLocalTime(static_cast<double>(c.lastBefore - 86400), c.zone).offsetSeconds, c.offsetBefore);
  }
  // The fields: Berlin's first summer-time second is 03:00:00 on Sunday, day 86 of 2027.
  const SiteLocalTime t = siteLocalTime(static_cast<double>(utc(2027, 3, 28, 1, 0, 0)), "Europe/Berlin");
  EXPECT_EQ(t.fields.tm_year, 127);
  EXPECT_EQ(t.fields.tm_mon, 2);
  EXPECT_EQ(t.fields.tm_mday, 28);
  EXPECT_EQ(t.fields.tm_hour, 3);
  EXPECT_EQ(t.fields.tm_min, 0);
  EXPECT_EQ(t.fields.tm_wday, 0);
  EXPECT_EQ(t.fields.tm_yday, 86);
}

TEST(SiteZone, LocalTimesThatAreSkippedOrRepeated) {
  // Skipped: 02:30 on the morning summer time starts.
  EXPECT_FALSE(siteInstantOfLocal(2027, 3, 28, 2, 30, 0, "Europe/Berlin"));
  EXPECT_FALSE(siteInstantOfLocal(2027, 3, 14, 2, 30, 0, "America/Chicago"));
  // Repeated: 01:30 on the morning it ends is taken the first time, still in summer time.
  EXPECT_EQ(siteInstantOfLocal(2027, 11, 7, 1, 30, 0, "America/Chicago"), utc(2027, 11, 7, 6, 30, 0));
  EXPECT_EQ(siteInstantOfLocal(2027, 7, 1, 22, 0, 0, "Europe/Berlin"), utc(2027, 7, 1, 20, 0, 0));
  EXPECT_FALSE(siteInstantOfLocal(2027, 2, 30, 0, 0, 0, "Europe/Berlin"));  // no such day
}

TEST(SiteZone, AnOldRuleStandsForTheZoneOfItsCountry) {
  const struct {
    const char* rule;
    const char* zone;
  } cases[] = {{"CST+06CDT", "America/Chicago"}, {"EST+05EDT", "America/New_York"},
               {"GMT+00BST", "Europe/London"},   {"XYZ+13ABC", ""},
               {"junk", ""}};
  for (const auto& c : cases) EXPECT_EQ(zoneForOldRule(c.rule), c.zone) << c.rule;
  EXPECT_TRUE(zoneNameKnown("Europe/Berlin"));
  EXPECT_FALSE(zoneNameKnown("Mars/Olympus_Mons"));
  EXPECT_FALSE(zoneNameKnown(""));
}

TEST(SiteZone, TheZoneTablesCitiesAndTheirPlaces) {
  const struct {
    const char* field;
    bool read;
    std::int64_t lat, westLon;
  } cases[] = {{"+4230+00131", true, 42 * 3600 + 30 * 60, -(1 * 3600 + 31 * 60)},
               {"+404251-0740023", true, 40 * 3600 + 42 * 60 + 51, 74 * 3600 + 23},
               {"-3352+15113", true, -(33 * 3600 + 52 * 60), -(151 * 3600 + 13 * 60)},
               {"+4230", false, 0, 0},
               {"4230+00131", false, 0, 0},
               {"+4260+00131", false, 0, 0},
               {"+9130+00131", false, 0, 0},
               {"+4230+00131x", false, 0, 0}};
  for (const auto& c : cases) {
    const auto city = zoneCityCoordinates(c.field);
    EXPECT_EQ(city.has_value(), c.read) << c.field;
    if (!city) continue;
    EXPECT_EQ(city->latitudeArcSeconds, c.lat) << c.field;
    EXPECT_EQ(city->westLongitudeArcSeconds, c.westLon) << c.field;
  }
  const std::vector<ZoneCity> cities = zoneCities();
  ASSERT_GT(cities.size(), 200u);
  const auto buenosAires = std::find_if(cities.begin(), cities.end(), [](const ZoneCity& z) {
    return z.zoneName == "America/Argentina/Buenos_Aires";
  });
  ASSERT_NE(buenosAires, cities.end());
  EXPECT_EQ(buenosAires->name, "Buenos Aires");
  EXPECT_TRUE(std::is_sorted(cities.begin(), cities.end(), [](const ZoneCity& a, const ZoneCity& b) { return a.name < b.name; }));
}

TEST(SiteZone, TheClockShowsTheSitesTimeNotTheMachines) {
  settings::applyTimeZone("CST+06CDT");  // the process's rule says otherwise
  ClockTickInput in;
  in.now = static_cast<std::time_t>(utc(2027, 3, 28, 1, 0, 0));
  in.zoneName = "Europe/Berlin";
  const ClockTickResult r = computeClockTick(in);
  EXPECT_EQ(r.time.localDateTime, "Sun Mar 28 03:00:00 2027\n");
  EXPECT_EQ(r.time.localTime, "03:00 CES");  // the log's 9 characters
  EXPECT_EQ(r.time.localDate, "270328");
  EXPECT_EQ(r.time.universalDateTime, "Sun Mar 28 01:00:00 2027\n");
}

}  // namespace
}  // namespace vyr::app
