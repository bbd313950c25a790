/*
 * Converts between instants and a site's local time, finds a zone for an old rule such as
 * "CST+06CDT", and lists the cities of the system's zone table with their coordinates. Zone names
 * pass through ianaZone, and its empty result sends the two time conversions to the machine's own
 * zone. The search for an old rule parses it, tries the machine's zone, then tests the table's
 * zones against it. Nothing is cached: the table is read again on each call that needs it.
 */
#include "app/window/sitezone.h"

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QTimeZone>
#include <algorithm>
#include <cctype>
#include <cmath>

namespace vyr::app {
namespace {

// Without this file zoneCities gives an empty list, and zoneForOldRule can only answer with the
// machine's own zone.
constexpr const char* kZoneTablePath = "/usr/share/zoneinfo/zone1970.tab";

// The one gate for zone names. An empty name, one with a colon, and one that Qt does not list all
// give no zone, and each caller decides what that means.
std::optional<QTimeZone> ianaZone(const std::string& zoneName) {
  if (zoneName.empty() || zoneName.find(':') != std::string::npos) return std::nullopt;
  const QByteArray id = QByteArray::fromStdString(zoneName);
  if (!QTimeZone::isTimeZoneIdAvailable(id)) return std::nullopt;
  QTimeZone zone(id);
  if (!zone.isValid()) return std::nullopt;
  return zone;
}

// The rows of zone1970.tab in the file's order: the first country code and the zone name.
struct ZoneRow {
  std::string country;
  std::string zone;
};

std::vector<ZoneRow> principalZones() {
  std::vector<ZoneRow> rows;
  QFile file(QString::fromLatin1(kZoneTablePath));
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return rows;
  while (!file.atEnd()) {
    // Trimming takes off the line end, which would otherwise stay on the zone name in a row that
    // has only three fields.
    const QByteArray line = file.readLine().trimmed();
    if (line.isEmpty() || line.startsWith('#')) continue;
    const QList<QByteArray> fields = line.split('\t');
    // A row may list several countries, and the first one stands for it: "CH,DE" is counted under
    // CH.
    if (fields.size() >= 3) rows.push_back({fields[0].split(',').first().toStdString(), fields[2].toStdString()});
  }
  return rows;
}

// A rule's three groups: "CST+06CDT" -> "CST", -6 h, "CDT".
struct OldRule {
  std::string standardName;
  std::int32_t standardOffsetSeconds = 0;  // east positive, as QTimeZone counts
  std::string daylightName;
};

// Reads letters, an optional sign, one or two digits, then optional letters. "CST+06CDT" gives 6
// hours west, so -21600 seconds, with daylight name CDT; "CET-1CEST" gives +3600. A missing sign
// counts as plus, and a rule without a second name has no daylight time. Fewer than three leading
// letters or no digit gives nothing.
std::optional<OldRule> parseOldRule(const std::string& text) {
  OldRule r;
  std::size_t i = 0;
  while (i < text.size() && std::isalpha(static_cast<unsigned char>(text[i]))) ++i;
  if (i < 3) return std::nullopt;
  r.standardName = text.substr(0, i);
  int sign = 1;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) sign = text[i++] == '-' ? -1 : 1;
  int hours = 0, digits = 0;
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) && digits < 2) {
    hours = hours * 10 + (text[i++] - '0');
    ++digits;
  }
  if (digits == 0) return std::nullopt;
  // The rule counts hours west of Greenwich.
  r.standardOffsetSeconds = -sign * hours * 3600;
  const std::size_t d = i;
  while (i < text.size() && std::isalpha(static_cast<unsigned char>(text[i]))) ++i;
  r.daylightName = text.substr(d, i - d);
  return r;
}

// Compares offset, use of daylight time and abbreviations. One day in January and one in July are
// enough to meet daylight time in either hemisphere; the variable names are the northern ones, and
// in the south the January day is the daylight one.
bool zoneFitsRule(const QTimeZone& zone, const OldRule& rule) {
  const QDateTime winter(QDate(2027, 1, 15), QTime(12, 0), Qt::UTC);
  const QDateTime summer(QDate(2027, 7, 15), QTime(12, 0), Qt::UTC);
  if (zone.standardTimeOffset(winter) != rule.standardOffsetSeconds) return false;
  const bool daylight = zone.isDaylightTime(winter) || zone.isDaylightTime(summer);
  // A rule with a daylight name needs a zone that has daylight time, and a rule without one needs
  // a zone that has none.
  if (daylight != !rule.daylightName.empty()) return false;
  const QDateTime standardDay = zone.isDaylightTime(winter) ? summer : winter;
  if (zone.abbreviation(standardDay).toStdString() != rule.standardName) return false;
  if (daylight) {
    const QDateTime daylightDay = zone.isDaylightTime(winter) ? winter : summer;
    if (zone.abbreviation(daylightDay).toStdString() != rule.daylightName) return false;
  }
  return true;
}

}  // namespace

bool zoneNameKnown(const std::string& zoneName) { return ianaZone(zoneName).has_value(); }

// Daylight time is left out: New York gives -18000 in July too. An unknown name gives 0, the same
// as a zone on Greenwich time, so zoneNameKnown is needed to tell them apart.
std::int32_t zoneStandardOffsetSeconds(const std::string& zoneName) {
  const auto zone = ianaZone(zoneName);
  return zone ? zone->standardTimeOffset(QDateTime::currentDateTimeUtc()) : 0;
}

std::vector<std::string> availableZoneNames() {
  std::vector<std::string> names;
  for (const QByteArray& id : QTimeZone::availableTimeZoneIds()) names.push_back(id.toStdString());
  std::sort(names.begin(), names.end());
  return names;
}

SiteLocalTime siteLocalTime(double unixSeconds, const std::string& zoneName) {
  SiteLocalTime t;
  // Floor, because a cast alone rounds toward zero: -0.5 belongs to second -1, not to second 0.
  const auto seconds = static_cast<std::int64_t>(std::floor(unixSeconds));
  if (const auto zone = ianaZone(zoneName)) {
    const QDateTime local = QDateTime::fromSecsSinceEpoch(seconds, *zone);
    const QDate d = local.date();
    const QTime c = local.time();
    t.fields.tm_year = d.year() - 1900;
    t.fields.tm_mon = d.month() - 1;
    t.fields.tm_mday = d.day();
    t.fields.tm_hour = c.hour();
    t.fields.tm_min = c.minute();
    t.fields.tm_sec = c.second();
    // Qt counts Monday as 1 to Sunday as 7 and tm counts Sunday as 0, so the remainder turns 7
    // into 0 and keeps the rest.
    t.fields.tm_wday = d.dayOfWeek() % 7;
    t.fields.tm_yday = d.dayOfYear() - 1;
    t.fields.tm_isdst = zone->isDaylightTime(local) ? 1 : 0;
    t.offsetSeconds = local.offsetFromUtc();
    t.abbreviation = zone->abbreviation(local).toStdString();
    return t;
  }
  // Without a usable zone name the machine's own zone serves, and the offset and abbreviation come
  // from the fields that localtime_r fills in.
  const auto now = static_cast<std::time_t>(seconds);
  localtime_r(&now, &t.fields);
  t.offsetSeconds = static_cast<std::int32_t>(t.fields.tm_gmtoff);
  t.abbreviation = t.fields.tm_zone ? t.fields.tm_zone : "";
  return t;
}

std::optional<std::int64_t> siteInstantOfLocal(int year, int month, int day, int hour, int minute, int second,
                                               const std::string& zoneName) {
  const QDate date(year, month, day);
  const QTime time(hour, minute, second);
  // Dates such as 30 February stop here; mktime below would quietly turn them into a day in March.
  if (!date.isValid() || !time.isValid()) return std::nullopt;
  if (const auto zone = ianaZone(zoneName)) {
    const QDateTime local(date, time, *zone);
    // A local time in the gap of spring forward is moved by Qt; such a time does not exist.
    if (!local.isValid() || local.date() != date || local.time() != time) return std::nullopt;
    // Of a time that occurs twice Qt may give the later one; an earlier instant with the same
    // local fields (an hour, or half of one, before) is the first.
    const std::int64_t found = local.toSecsSinceEpoch();
    // For New York, 01:30 on 1 November 2026 occurs at 05:30 and 06:30 UTC. If Qt gives 06:30, the
    // instant 3600 seconds before has the same local fields, so 05:30 is returned. An ordinary
    // time reads differently an hour earlier and is kept.
    for (const std::int64_t back : {3600, 1800}) {
      const QDateTime earlier = QDateTime::fromSecsSinceEpoch(found - back, *zone);
      if (earlier.date() == date && earlier.time() == time) return found - back;
    }
    return found;
  }
  std::tm fields{};
  fields.tm_year = year - 1900;
  fields.tm_mon = month - 1;
  fields.tm_mday = day;
  fields.tm_hour = hour;
  fields.tm_min = minute;
  fields.tm_sec = second;
  // Leaves it to mktime to find out whether daylight time holds.
  fields.tm_isdst = -1;
  const std::tm asked = fields;
  const std::time_t t = mktime(&fields);
  // mktime moves a time that falls in the spring gap, so an hour or day that comes back changed
  // shows that the time asked for does not exist.
  if (t == static_cast<std::time_t>(-1) || fields.tm_hour != asked.tm_hour || fields.tm_mday != asked.tm_mday)
    return std::nullopt;
  return static_cast<std::int64_t>(t);
}

std::string zoneForOldRule(const std::string& ruleText) {
  const auto rule = parseOldRule(ruleText);
  if (!rule) return {};
  // The machine's own zone first: a site's profile is most often kept where it is observed.
  const QTimeZone system = QTimeZone::systemTimeZone();
  if (system.isValid() && zoneFitsRule(system, *rule)) return system.id().toStdString();
  // Else the country where the rule holds in the most regions (the rule's own country, as a
  // rule such as EST+05EDT is shared by neighbours), its first zone in the table's order,
  // which puts the most populous first.
  std::vector<ZoneRow> fitting;
  for (const ZoneRow& row : principalZones()) {
    if (const auto zone = ianaZone(row.zone); zone && zoneFitsRule(*zone, *rule)) fitting.push_back(row);
  }
  const ZoneRow* best = nullptr;
  long bestCount = 0;
  for (const ZoneRow& row : fitting) {
    const long count = std::count_if(fitting.begin(), fitting.end(),
                                     [&row](const ZoneRow& r) { return r.country == row.country; });
    // Only a greater count replaces the best, so on a tie the earlier row stays, and within a
    // country its first row. With US, US and CA fitting, US counts 2 and its first row wins.
    if (count > bestCount) {
      best = &row;
      bestCount = count;
    }
  }
  return best ? best->zone : std::string();
}

// Reads "+404251-0740023" as 40° 42' 51" north, 146571 arc seconds, and 74° 0' 23" west. The
// number of digits tells whether seconds are present: 4 or 6 for latitude, 5 or 7 for longitude.
// Both angles share the index i, which must end exactly at the end of the field.
std::optional<ZoneCity> zoneCityCoordinates(const std::string& field) {
  // sign, degrees (2 or 3 digits), minutes, optionally seconds; twice.
  auto angle = [&field](std::size_t& i, int degreeDigits, std::int64_t& out) {
    if (i >= field.size() || (field[i] != '+' && field[i] != '-')) return false;
    const bool negative = field[i++] == '-';
    std::size_t digits = 0;
    while (i + digits < field.size() && std::isdigit(static_cast<unsigned char>(field[i + digits]))) ++digits;
    if (digits != static_cast<std::size_t>(degreeDigits + 2) && digits != static_cast<std::size_t>(degreeDigits + 4))
      return false;
    const std::string d = field.substr(i, digits);
    i += digits;
    const int degrees = std::stoi(d.substr(0, degreeDigits));
    const int minutes = std::stoi(d.substr(degreeDigits, 2));
    const int seconds = digits > static_cast<std::size_t>(degreeDigits + 2) ? std::stoi(d.substr(degreeDigits + 2, 2)) : 0;
    if (minutes > 59 || seconds > 59) return false;
    const std::int64_t value = degrees * 3600LL + minutes * 60LL + seconds;
    out = negative ? -value : value;
    return true;
  };
  ZoneCity city;
  std::size_t i = 0;
  std::int64_t eastLongitude = 0;
  if (!angle(i, 2, city.latitudeArcSeconds) || !angle(i, 3, eastLongitude) || i != field.size())
    return std::nullopt;
  // The range is checked on the whole angle, so "+9030", 325800 arc seconds, is refused although
  // its degrees and minutes are each in range.
  if (std::llabs(city.latitudeArcSeconds) > 90 * 3600LL || std::llabs(eastLongitude) > 180 * 3600LL)
    return std::nullopt;
  // The table counts east as positive and ZoneCity counts west, so the sign turns: -266423 becomes
  // 266423.
  city.westLongitudeArcSeconds = -eastLongitude;
  return city;
}

std::vector<ZoneCity> zoneCities() {
  std::vector<ZoneCity> cities;
  QFile file(QString::fromLatin1(kZoneTablePath));
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return cities;
  while (!file.atEnd()) {
    const QByteArray line = file.readLine().trimmed();
    if (line.isEmpty() || line.startsWith('#')) continue;
    const QList<QByteArray> fields = line.split('\t');
    if (fields.size() < 3) continue;
    auto city = zoneCityCoordinates(fields[1].toStdString());
    if (!city) continue;
    city->zoneName = fields[2].toStdString();
    // Takes the part after the last slash, so "America/Argentina/Buenos_Aires" becomes "Buenos
    // Aires". Without a slash, npos + 1 wraps to 0 and the whole name is kept.
    std::string name = city->zoneName.substr(city->zoneName.rfind('/') + 1);
    std::replace(name.begin(), name.end(), '_', ' ');
    city->name = name;
    cities.push_back(*city);
  }
  std::sort(cities.begin(), cities.end(), [](const ZoneCity& a, const ZoneCity& b) { return a.name < b.name; });
  return cities;
}

}  // namespace vyr::app
