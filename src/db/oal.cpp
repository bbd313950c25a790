/*
 * Carries the observing log to an OAL 2.1 XML document and back. Export reads both tables into
 * memory, turns each entry's local date and time into an instant, groups the instants into
 * sessions and targets, and builds the document as one string. Import has two stages: readOal
 * checks and parses the text without touching a table, then applyOalImport matches its
 * observations to the object table, builds all the records in memory, and appends them at the end.
 * Both directions take their time conversion from an OalClock. Table fields are read from the
 * current record, so a d4go must come before fieldText.
 */
#include "db/oal.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlschemas.h>
#include <libxml/xmlwriter.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <set>

#include <pwd.h>
#include <unistd.h>

#include "coord/coordtext.h"
#include "db/codepage.h"
#include "db/fieldchecks.h"
#include "db/tabletags.h"
#include "db/fieldchecks.h"
#include "settings/settings.h"
#include "db/xbase/mdx.h"
#include "db/xbase/xbase.h"

namespace vyr::db {
namespace {

using xbase::Table;

// The first width limits a target's name and an alias stored as DNAME2 on import; the other two
// limit the notes to what OBLINE1, OBLINE2 and OBLINE3 take.
constexpr std::size_t kNameWidth = 18;
constexpr std::size_t kLineWidth = 50;
constexpr int kLines = 3;

// Cuts blanks only; tabs, carriage returns and line breaks stay. A text of nothing but blanks
// moves begin up to end and gives an empty string.
std::string trimmed(std::string_view text) {
  std::size_t begin = 0, end = text.size();
  while (begin < end && text[begin] == ' ') ++begin;
  while (end > begin && text[end - 1] == ' ') --end;
  return std::string(text.substr(begin, end - begin));
}

// A field of the table's record buffer as UTF-8 without its padding.
std::string fieldText(Table& t, const char* name) {
  // A table without the column reads as if the field were blank, so callers need no check of their
  // own for it.
  xbase::Field* f = xbase::d4field(t, name);
  if (!f) return {};
  // The padding is cut from the table's own bytes first and the rest is then converted to UTF-8.
  return toUtf8(trimmed(xbase::f4str(*f)), codePageOf(t));
}

// Seconds are the finest step written. The literal Z is right because gmtime_r breaks the instant
// down in UTC whatever the process's zone is; parseDateTime reads this form back.
std::string isoUtc(std::time_t t) {
  std::tm tm{};
  gmtime_r(&t, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return text;
}

// xsd:dateTime as an instant: "YYYY-MM-DDTHH:MM:SS[.fff](Z|+HH:MM|-HH:MM)?" (no zone: UTC).
std::optional<std::time_t> parseDateTime(const std::string& text) {
  int y, mo, d, h, mi;
  double s;
  int used = 0;
  // %n stores how many characters were used and is not counted in the result, so a full match is
  // 6. The count tells where the zone begins, since the fraction of a second may have any length.
  if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%lf%n", &y, &mo, &d, &h, &mi, &s, &used) != 6) return std::nullopt;
  // Hour 24 is let through because xsd:dateTime writes the end of a day that way: timegm carries
  // 2024-05-01T24:00:00 over to 2024-05-02T00:00:00. Seconds below 61 leave room for a leap
  // second.
  if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 24 || mi > 59 || s < 0 || s >= 61) return std::nullopt;
  std::tm tm{};
  tm.tm_year = y - 1900;
  tm.tm_mon = mo - 1;
  tm.tm_mday = d;
  tm.tm_hour = h;
  tm.tm_min = mi;
  // The fraction is dropped, not rounded, so 59.9 seconds stays within its minute.
  tm.tm_sec = static_cast<int>(s);
  std::time_t t = timegm(&tm);
  const char* zone = text.c_str() + used;
  if (*zone == 'Z') {
    ++zone;
  } else if (*zone == '+' || *zone == '-') {
    int zh = 0, zm = 0;
    if (std::sscanf(zone + 1, "%2d:%2d", &zh, &zm) != 2) return std::nullopt;
    const long offset = (zh * 60L + zm) * 60L;
    // A zone east of Greenwich is ahead of UTC, so its offset is taken away: 20:00:00+02:00 is
    // 18:00:00Z, and 20:00:00-07:00 is 03:00:00Z of the next day.
    t -= *zone == '+' ? offset : -offset;
    zone += 6;
  }
  if (*zone != '\0') return std::nullopt;
  return t;
}

// The OAL target type of a display type, and back.
const char* oalTypeOf(char displayType, const std::string& name) {
  switch (displayType) {
    case 'A': return "oal:deepSkyAS";
    case 'B': return "oal:deepSkyGN";
    case 'C': return "oal:deepSkyGC";
    case 'D': return "oal:deepSkyDN";
    case 'G': return "oal:deepSkyGX";
    case 'O': return "oal:deepSkyOC";
    case 'P': return "oal:deepSkyPN";
    case 'Q': return "oal:deepSkyQS";
    // One display character covers the Sun, the Moon, comets and planets, so the name has to
    // decide. Sun and Moon must match exactly, a comet is known by a name that begins with
    // "Comet", and the rest count as planets.
    case '*':
      if (name == "Sun") return "oal:SunTargetType";
      if (name == "Moon") return "oal:MoonTargetType";
      if (name.rfind("Comet", 0) == 0) return "oal:CometTargetType";
      return "oal:PlanetTargetType";
    default:
      // Digits are stars: displayTypeOf makes the digit from the magnitude, so all ten mean the
      // same OAL type.
      if (displayType >= '0' && displayType <= '9') return "oal:starTargetType";
      return nullptr;  // a plain target
  }
}

// What a new object gets in DDSPLY and DTYPE. The text points at string literals, so nothing has
// to be freed or kept alive.
struct TypeOf {
  char display;
  const char* text;
};
// The way back is not one to one: deepSkyCG becomes a galaxy just as deepSkyGX does, and four star
// types share the digits. A type without a case here, such as a planet's or an empty one, gives
// 'X' with a blank DTYPE.
TypeOf displayTypeOf(const std::string& oalType, std::optional<double> magnitude) {
  // Drops the namespace prefix, whatever it is called: "oal:deepSkyGX" and "deepSkyGX" compare
  // alike.
  const std::string t = oalType.substr(oalType.find(':') == std::string::npos ? 0 : oalType.find(':') + 1);
  if (t == "deepSkyAS") return {'A', "ASTER"};
  if (t == "deepSkyGN") return {'B', "BRTNB"};
  if (t == "deepSkyGC") return {'C', "GLOCL"};
  if (t == "deepSkyDN") return {'D', "DRKNB"};
  if (t == "deepSkyGX" || t == "deepSkyCG") return {'G', "GALXY"};
  if (t == "deepSkyOC" || t == "deepSkySC") return {'O', "OPNCL"};
  if (t == "deepSkyPN") return {'P', "PLNNB"};
  if (t == "deepSkyQS") return {'Q', "QUASR"};
  if (t == "starTargetType" || t == "deepSkyDS" || t == "deepSkyMS" || t == "variableStarTargetType") {
    // The class is the whole magnitude held to one digit: 4.7 gives '4', -1.4 goes down to -2 and
    // is raised to '0', 12.3 is lowered to '9'. A star of unknown magnitude is put with the
    // faintest.
    const int cls = magnitude ? std::clamp(static_cast<int>(std::floor(*magnitude)), 0, 9) : 9;
    return {static_cast<char>('0' + cls), t == "starTargetType" ? "STAR" : t == "deepSkyDS" ? "DSTAR" : "MSTAR"};
  }
  return {'X', ""};
}

// The Messier number of a name such as "M 42" or "M42", or 0.
int messierNumber(const std::string& name) {
  if (name.size() < 2 || (name[0] != 'M' && name[0] != 'm')) return 0;
  std::size_t i = 1;
  while (i < name.size() && name[i] == ' ') ++i;
  int n = 0;
  std::size_t digits = 0;
  // Stopping after four digits keeps n from overflowing. A fifth digit leaves i short of the end,
  // so the test below refuses the name.
  for (; i < name.size() && std::isdigit(static_cast<unsigned char>(name[i])) && digits < 4; ++i, ++digits)
    n = n * 10 + (name[i] - '0');
  // The number must be the last thing in the name: "M 42" gives 42, while "M 42 A", "M" and "M
  // 111" give 0.
  return (digits > 0 && i == name.size() && n >= 1 && n <= 110) ? n : 0;
}

// An RAII holder for libxml2's objects.
template <typename T, void (*Free)(T*)>
struct XmlPtr {
  T* p = nullptr;
  explicit XmlPtr(T* v) : p(v) {}
  ~XmlPtr() {
    // A null pointer is a valid state: it is what a failed libxml2 call leaves, and what exportOal
    // sets after it has released the writer early.
    if (p) Free(p);
  }
  // A copy would release the same libxml2 object twice.
  XmlPtr(const XmlPtr&) = delete;
  XmlPtr& operator=(const XmlPtr&) = delete;
};

// XmlPtr takes its release function as a template argument of the form void (*)(T*); these six
// supply one for each libxml2 type held here.
void freeWriter(xmlTextWriter* w) { xmlFreeTextWriter(w); }
void freeBuffer(xmlBuffer* b) { xmlBufferFree(b); }
void freeDoc(xmlDoc* d) { xmlFreeDoc(d); }
void freeSchemaParser(xmlSchemaParserCtxt* c) { xmlSchemaFreeParserCtxt(c); }
void freeSchema(xmlSchema* s) { xmlSchemaFree(s); }
void freeValid(xmlSchemaValidCtxt* c) { xmlSchemaFreeValidCtxt(c); }

// Only the pointer's type changes. libxml2 takes the bytes as UTF-8, so the text must already be
// in that encoding.
const xmlChar* X(const char* s) { return reinterpret_cast<const xmlChar*>(s); }

// Gathers the results of its libxml2 calls in one flag, so that exportOal can write the document
// straight through and ask ok() once at the end; a failure is not forgotten by later successes.
// The xmlTextWriter is borrowed: its XmlPtr holder releases it.
class Writer {
 public:
  explicit Writer(xmlTextWriter* w) : w_(w) {}
  void open(const char* name) { ok_ &= xmlTextWriterStartElement(w_, X(name)) >= 0; }
  void close() { ok_ &= xmlTextWriterEndElement(w_) >= 0; }
  // Has to come right after open(), before any text or child element, because the writer accepts
  // attributes only while the start tag is still open.
  void attribute(const char* name, const std::string& value) {
    ok_ &= xmlTextWriterWriteAttribute(w_, X(name), X(value.c_str())) >= 0;
  }
  void element(const char* name, const std::string& text) {
    ok_ &= xmlTextWriterWriteElement(w_, X(name), X(text.c_str())) >= 0;
  }
  // Six decimals of a degree are steps of 0.0036 arcseconds. The unit is written first, as an
  // attribute must precede the element's text.
  void angle(const char* name, double degrees) {
    open(name);
    attribute("unit", "deg");
    char text[32];
    std::snprintf(text, sizeof text, "%.6f", degrees);
    ok_ &= xmlTextWriterWriteString(w_, X(text)) >= 0;
    close();
  }
  bool ok() const { return ok_; }

 private:
  xmlTextWriter* w_;
  bool ok_ = true;
};

// The default format keeps six significant digits and no trailing zeros, so 8.40 comes out as
// "8.4". Output that outgrows the buffer is cut by snprintf.
std::string number(double v, const char* format = "%g") {
  char text[40];
  std::snprintf(text, sizeof text, format, v);
  return text;
}

std::optional<double> parseNumber(const std::string& text) {
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  // The whole text has to be a number: "8x" is refused, and so is a number followed by a blank,
  // which is why callers trim first. strtod also reads "inf" and "nan"; isfinite keeps those out.
  if (end == text.c_str() || *end != '\0' || !std::isfinite(v)) return std::nullopt;
  return v;
}

// One object record taken out of the table. ra is in hours and dec in degrees; an optional without
// a value means that the field was blank or could not be read.
struct ObjectRecord {
  std::string name, name2, common, type, con;
  char display = 'X';
  std::optional<double> ra, dec, mag;
};

// VyrData's objects by DNAME1, the first record of each name.
std::map<std::string, ObjectRecord> objectsByName(Table& objects) {
  std::map<std::string, ObjectRecord> out;
  const long count = xbase::d4recCount(objects);
  for (long r = 1; r <= count; ++r) {
    if (xbase::d4go(objects, r) != 0) break;
    // Deleted records still count in the table and keep their numbers, so they have to be passed
    // over one by one.
    if (xbase::d4deleted(objects)) continue;
    ObjectRecord o;
    o.name = fieldText(objects, "DNAME1");
    // Tested before the other fields are read: a record without a name cannot be looked up, and a
    // repeated name would be dropped by the map anyway.
    if (o.name.empty() || out.count(o.name)) continue;
    o.name2 = fieldText(objects, "DNAME2");
    o.common = fieldText(objects, "DCOMON");
    o.type = fieldText(objects, "DTYPE");
    o.con = fieldText(objects, "DCON");
    const std::string d = fieldText(objects, "DDSPLY");
    o.display = d.empty() ? 'X' : d[0];
    const std::string ra = fieldText(objects, "DRA"), dec = fieldText(objects, "DDEC");
    if (!ra.empty()) o.ra = coord::parseRa(ra);
    if (!dec.empty()) o.dec = coord::parseDec(dec);
    o.mag = parseNumber(fieldText(objects, "DMAG1"));
    // The key is copied from o.name before the value takes the strings over, because a pair builds
    // its first member first.
    out.emplace(o.name, std::move(o));
  }
  return out;
}

// A name as a key that other programs' spellings meet: letters and digits only, upper case
// ("NGC7000", "ngc 7000" and "NGC_7000" are one key).
std::string nameKey(const std::string& name) {
  // A name without letters or digits gives an empty key. Several such names would meet under it,
  // so knownName does not accept a match on an empty key.
  std::string key;
  for (unsigned char c : name)
    if (std::isalnum(c)) key += static_cast<char>(std::toupper(c));
  return key;
}

// Every name of every object (DNAME1, DNAME2, DCOMON) as a key, to the object's DNAME1; the
// first object with a key keeps it.
std::map<std::string, std::string> nameKeys(const std::map<std::string, ObjectRecord>& objects) {
  std::map<std::string, std::string> keys;
  // The passes go over all DNAME1 names, then all DNAME2, then all DCOMON, and emplace leaves an
  // existing key alone. So an object's main name wins over another object's second or common name
  // with the same key, wherever the two stand in the table.
  for (int pass = 0; pass < 3; ++pass)
    for (const auto& [name, o] : objects) {
      const std::string& text = pass == 0 ? o.name : pass == 1 ? o.name2 : o.common;
      if (!text.empty()) keys.emplace(nameKey(text), name);
    }
  return keys;
}

// The DNAME1 of the object an observation's target is, by its name or an alias; empty when
// the table has none.
std::string knownName(const OalObservation& o, const std::map<std::string, ObjectRecord>& objects,
                      const std::map<std::string, std::string>& keys) {
  // An exact DNAME1 comes first, so that two table names which differ only in blanks or
  // punctuation, and so share a key, can still be told apart.
  if (objects.count(o.targetName)) return o.targetName;
  // The document's own name is tried before its aliases, and the aliases in document order; the
  // first hit decides.
  std::vector<std::string> names{o.targetName};
  names.insert(names.end(), o.aliases.begin(), o.aliases.end());
  for (const std::string& n : names) {
    const auto it = keys.find(nameKey(n));
    if (it != keys.end() && !it->first.empty()) return it->second;
  }
  return {};
}

// One log record as trimmed UTF-8 text, copied because the table holds a single current record.
// herschel joins three columns, since the export only asks whether they are empty; record is the
// number shown in notes.
struct Entry {
  std::string object, date, time, seeing, size, power, scope, image, herschel;
  std::vector<std::string> lines;
  long record = 0;
};

}  // namespace

// Takes "960323" and "21:30 MST" apart without converting anything: the fields are the clock
// reading as written, and the zone's name is passed on for the caller to interpret.
std::optional<OalEntryTime> readEntryTime(const std::string& date, const std::string& time) {
  int yy, mm, dd, h, mi;
  char name[16] = "";
  if (date.size() != 6 || std::sscanf(date.c_str(), "%2d%2d%2d", &yy, &mm, &dd) != 3) return std::nullopt;
  // The zone word may be missing: "21:30" matches two fields and leaves name empty. The width of
  // 15 leaves room for the terminator in name.
  const int fields = std::sscanf(time.c_str(), "%2d:%2d %15s", &h, &mi, name);
  if (fields < 2 || mm < 1 || mm > 12 || dd < 1 || dd > 31 || h < 0 || h > 23 || mi < 0 || mi > 59) return std::nullopt;
  OalEntryTime t;
  // windowYear settles which century the two digits belong to. std::tm counts years from 1900 and
  // months from 0, hence the two subtractions.
  t.fields.tm_year = windowYear(yy) - 1900;
  t.fields.tm_mon = mm - 1;
  t.fields.tm_mday = dd;
  t.fields.tm_hour = h;
  t.fields.tm_min = mi;
  t.zone = name;
  return t;
}

// Entries with one of these names are UTC as they stand, so both clocks read them alike whatever
// zone is set.
bool isUniversalZoneName(const std::string& zone) {
  return zone == "UT" || zone == "UTC" || zone == "GMT" || zone == "Z";
}

// The text goes to a second file beside the target, which then takes the target's name in one
// step. Until that rename succeeds, a document already at path keeps its content.
bool writeOalDocument(const std::string& path, const std::string& xml) {
  const std::string temp = path + ".new";
  std::FILE* f = std::fopen(temp.c_str(), "wb");
  if (!f) return false;
  // The order matters: fflush hands the C library's buffer to the system, then fsync puts the data
  // on the disk, and the rename comes after both. Otherwise a crash could leave the new name on a
  // file whose data never arrived.
  bool ok = std::fwrite(xml.data(), 1, xml.size(), f) == xml.size() && std::fflush(f) == 0 && fsync(fileno(f)) == 0;
  // fclose stands first in the condition so that the file is closed even when a write has failed.
  ok = std::fclose(f) == 0 && ok;
  if (ok && std::rename(temp.c_str(), path.c_str()) == 0) return true;
  // remove may change errno, so the value is put back for a caller that wants to report why the
  // write failed.
  const int saved = errno;
  std::remove(temp.c_str());
  errno = saved;
  return false;
}

// Takes a time-zone text such as "MST7MDT" apart into the standard name MST, 7 hours and the
// summer name MDT. The hours count west of Greenwich, so "CET-1CEST" gives -1. The functions in
// the clock hold copies of the parts and do not depend on zone afterwards.
OalClock oalClockForZone(const std::string& zone) {
  std::string standard, summer;
  int hours = 0;
  {
    std::size_t i = 0;
    while (i < zone.size() && std::isalpha(static_cast<unsigned char>(zone[i]))) standard += zone[i++];
    const std::size_t start = i;
    if (i < zone.size() && (zone[i] == '+' || zone[i] == '-')) ++i;
    while (i < zone.size() && std::isdigit(static_cast<unsigned char>(zone[i]))) ++i;
    // Without an offset in the text, as in "UTC", hours stays 0.
    if (i > start) hours = std::atoi(zone.substr(start, i - start).c_str());
    while (i < zone.size() && std::isalpha(static_cast<unsigned char>(zone[i]))) summer += zone[i++];
  }
  OalClock clock;
  clock.toUtc = [standard, summer, hours](const std::string& date, const std::string& time) -> std::optional<std::time_t> {
    const auto entry = readEntryTime(date, time);
    if (!entry) return std::nullopt;
    std::tm tm = entry->fields;
    // timegm reads the clock time as if it were UTC; adding the hours west then gives the real
    // instant.
    const std::time_t local = timegm(&tm);
    const std::string& z = entry->zone;
    // The zone name written in the entry decides about summer time, not the date. Under "MST7MDT",
    // "21:30 MST" is 04:30 UTC of the next day (7 hours) and "21:30 MDT" is 03:30 UTC (6 hours).
    long west = 0;
    if (isUniversalZoneName(z)) west = 0;
    else if (!summer.empty() && z == summer) west = (hours - 1) * 3600L;
    else west = hours * 3600L;  // the standard zone, and a name the profile does not know
    return local + west;
  };
  // Back with the same offsets: the C library (TZ set from the same text) says only whether
  // summer time is in force; the zone's names and hours come from the text itself, so a time
  // read back gives the instant it was written from.
  clock.toLocal = [standard, summer, hours](std::time_t utc) {
    std::tm probe{};
    localtime_r(&utc, &probe);
    // A zone text without a summer name has no summer offset to use, so the standard hours then
    // apply even if the C library reports summer time.
    const bool summerTime = probe.tm_isdst > 0 && !summer.empty();
    // The reverse of toUtc: the offset is taken off and gmtime_r then shows the shifted instant as
    // local clock time.
    const std::time_t local = utc - (summerTime ? hours - 1 : hours) * 3600L;
    std::tm tm{};
    gmtime_r(&local, &tm);
    char date[16], time[16];
    std::strftime(date, sizeof date, "%y%m%d", &tm);
    std::strftime(time, sizeof time, "%H:%M ", &tm);
    const std::string name = summerTime ? summer : standard.empty() ? std::string("UTC") : standard;
    return std::make_pair(std::string(date), (std::string(time) + name).substr(0, 9));
  };
  return clock;
}

// Leaves the offsets to the C library and the process's zone in both directions, where
// oalClockForZone takes them from a text.
OalClock oalClockForProcessZone() {
  OalClock clock;
  clock.toUtc = [](const std::string& date, const std::string& time) -> std::optional<std::time_t> {
    const auto entry = readEntryTime(date, time);
    if (!entry) return std::nullopt;
    std::tm tm = entry->fields;
    const std::string& z = entry->zone;
    if (isUniversalZoneName(z)) return timegm(&tm);
    // tzname is filled in from TZ by tzset, so this has to run before the names are compared.
    tzset();
    // The zone name settles the hour that comes twice when summer time ends: the summer name asks
    // for the first pass, the standard name for the second. With any other name, -1 leaves the
    // choice to mktime.
    tm.tm_isdst = z == tzname[1] ? 1 : z == tzname[0] ? 0 : -1;
    const std::time_t t = mktime(&tm);
    if (t == static_cast<std::time_t>(-1)) return std::nullopt;
    return t;
  };
  clock.toLocal = [](std::time_t utc) {
    std::tm tm{};
    localtime_r(&utc, &tm);
    char date[16], time[32];
    std::strftime(date, sizeof date, "%y%m%d", &tm);
    std::strftime(time, sizeof time, "%H:%M %Z", &tm);
    return std::make_pair(std::string(date), std::string(time).substr(0, 9));
  };
  return clock;
}

// Builds the document in memory and writes no file. An entry that cannot be placed is left out
// with a note; a log record that cannot be read ends the export with an error and no xml.
OalExport exportOal(Table& objects, Table& log, const OalExportOptions& options) {
  OalExport out;
  const std::map<std::string, ObjectRecord> known = objectsByName(objects);

  // The entries, in record order.
  std::vector<Entry> entries;
  const long count = xbase::d4recCount(log);
  for (long r = 1; r <= count; ++r) {
    if (xbase::d4go(log, r) != 0) {
      out.error = "the observing log cannot be read at entry " + std::to_string(r);
      return out;
    }
    if (xbase::d4deleted(log)) continue;
    Entry e;
    e.record = r;
    e.object = fieldText(log, "OBINDX");
    e.date = fieldText(log, "OBDATE");
    e.time = fieldText(log, "OBTIME");
    e.seeing = fieldText(log, "OBSEE");
    e.size = fieldText(log, "OBSIZE");
    e.power = fieldText(log, "OBPOWER");
    e.scope = fieldText(log, "OBSCOPE");
    e.image = fieldText(log, "OBIMAGE");
    e.herschel = fieldText(log, "OBG") + fieldText(log, "OBHER") + fieldText(log, "OBT");
    // Blank lines at the end are dropped, while one between two filled lines stays, so the notes
    // keep the shape they have in the log.
    for (const char* f : {"OBLINE1", "OBLINE2", "OBLINE3"}) e.lines.push_back(fieldText(log, f));
    while (!e.lines.empty() && e.lines.back().empty()) e.lines.pop_back();
    entries.push_back(std::move(e));
  }

  // Points into entries, which must therefore not grow or move from here on.
  struct Placed {
    const Entry* entry;
    std::time_t utc;
  };
  std::vector<Placed> placed;
  for (const Entry& e : entries) {
    const std::string what = "entry " + std::to_string(e.record) + " (" + e.object + ")";
    if (e.object.empty()) {
      out.notes.push_back(what + ": no object: left out");
      continue;
    }
    // Calling an empty std::function would throw, so a clock without toUtc counts as an unreadable
    // time: the entries are noted and left out.
    const auto utc = options.clock.toUtc ? options.clock.toUtc(e.date, e.time) : std::nullopt;
    if (!utc) {
      out.notes.push_back(what + ": the date \"" + e.date + "\" and time \"" + e.time + "\" cannot be read: left out");
      continue;
    }
    if (!e.herschel.empty()) out.notes.push_back(what + ": the Herschel columns have no place in OAL: left out");
    placed.push_back({&e, *utc});
  }

  // Sessions: the observations of one local night (an evening and the morning after) share one.
  std::vector<std::pair<std::time_t, std::time_t>> sessions;
  // Runs parallel to placed: sessionOf[i] is the index in sessions for placed[i].
  std::vector<int> sessionOf(placed.size());
  {
    // A night is numbered by its days from noon to noon. With a zone of -420 minutes, 04:30 UTC on
    // the 2nd is 21:30 on the 1st, and 12:00 UTC is 05:00 on the 2nd; twelve hours earlier both
    // fall on the 1st, so they share a session. floor rounds the same way before 1970, where the
    // numbers are negative.
    std::map<long, int> byNight;
    // Indexes are sorted instead of placed itself: the sessions get numbers that rise with time,
    // while the observations stay in the log's record order.
    std::vector<std::size_t> order(placed.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return placed[a].utc < placed[b].utc; });
    for (std::size_t i : order) {
      // Noon to noon in the site's standard time.
      const long night = static_cast<long>(std::floor((placed[i].utc + options.site.timezoneMinutes * 60.0 - 12 * 3600.0) / 86400.0));
      // The index offered is the one the push_back below will fill. When the night is already
      // known, emplace keeps the earlier index and fresh is false.
      auto [it, fresh] = byNight.emplace(night, static_cast<int>(sessions.size()));
      if (fresh) sessions.push_back({placed[i].utc, placed[i].utc});
      auto& s = sessions[static_cast<std::size_t>(it->second)];
      s.first = std::min(s.first, placed[i].utc);
      s.second = std::max(s.second, placed[i].utc);
      sessionOf[i] = it->second;
    }
  }

  // Targets in the order of their first observation.
  std::vector<std::string> targets;
  // Ids start at 1 and follow the order of targets, so targets[i] has the id i + 1. The targets
  // section and the observations' references both rest on that.
  std::map<std::string, int> targetId;
  for (const Placed& p : placed)
    if (targetId.emplace(p.entry->object, static_cast<int>(targets.size()) + 1).second) targets.push_back(p.entry->object);

  // The writer writes into the buffer, so the buffer is declared first: destruction runs in
  // reverse order and releases the writer before it.
  XmlPtr<xmlBuffer, freeBuffer> buffer(xmlBufferCreate());
  XmlPtr<xmlTextWriter, freeWriter> writer(buffer.p ? xmlNewTextWriterMemory(buffer.p, 0) : nullptr);
  if (!writer.p) {
    out.error = "out of memory";
    return out;
  }
  xmlTextWriterSetIndent(writer.p, 1);
  xmlTextWriterSetIndentString(writer.p, X("  "));
  Writer w(writer.p);
  xmlTextWriterStartDocument(writer.p, nullptr, "UTF-8", nullptr);
  xmlTextWriterStartElementNS(writer.p, X("oal"), X("observations"), X(kOalNamespace));
  w.attribute("version", "2.1");
  // Binds the xsi prefix on the root by hand, because the later calls that write xsi attributes
  // pass no namespace and so declare none themselves.
  xmlTextWriterWriteAttributeNS(writer.p, X("xmlns"), X("xsi"), nullptr, X("http://www.w3.org/2001/XMLSchema-instance"));
  xmlTextWriterWriteAttributeNS(writer.p, X("xsi"), X("schemaLocation"), nullptr,
                                X("http://groups.google.com/group/openastronomylog oal21.xsd"));

  w.open("observers");
  w.open("observer");
  // The observations refer to observer_1 and site_1 by these exact texts, so an id changed here
  // has to change there too.
  w.attribute("id", "observer_1");
  w.element("name", options.observerName);
  w.element("surname", options.observerSurname);
  w.close();
  w.close();

  w.open("sites");
  w.open("site");
  w.attribute("id", "site_1");
  w.element("name", options.site.name.empty() ? std::string("Home") : options.site.name);
  w.angle("longitude", options.site.longitudeEastDegrees);
  w.angle("latitude", options.site.latitudeDegrees);
  w.element("timezone", std::to_string(options.site.timezoneMinutes));
  w.close();
  w.close();

  w.open("sessions");
  for (std::size_t s = 0; s < sessions.size(); ++s) {
    w.open("session");
    w.attribute("id", "session_" + std::to_string(s + 1));
    w.element("begin", isoUtc(sessions[s].first));
    // The log has one time per entry, so a session ends at the start of its last observation; with
    // a single observation, begin and end are equal.
    w.element("end", isoUtc(sessions[s].second));
    w.element("site", "site_1");
    w.close();
  }
  w.close();

  w.open("targets");
  for (std::size_t i = 0; i < targets.size(); ++i) {
    const std::string& name = targets[i];
    // Needs the entry's OBINDX to equal a DNAME1 exactly; second and common names are not tried
    // here.
    const auto it = known.find(name);
    const ObjectRecord* o = it == known.end() ? nullptr : &it->second;
    if (!o) out.notes.push_back("target " + name + ": not in the object table: written with its name only");
    w.open("target");
    const char* type = o ? oalTypeOf(o->display, name) : nullptr;
    // Without a type the attribute is left off and the target is a plain one. It has to be written
    // before the first child element closes the start tag.
    if (type) xmlTextWriterWriteAttributeNS(writer.p, X("xsi"), X("type"), nullptr, X(type));
    w.attribute("id", "target_" + std::to_string(i + 1));
    w.element("datasource", "Vyrlume object table");
    w.element("name", name);
    if (o) {
      std::set<std::string> aliases;
      // An alias equal to the name, or to the alias before it, is not repeated.
      for (const std::string* a : {&o->name2, &o->common})
        if (!a->empty() && *a != name && aliases.insert(*a).second) w.element("alias", *a);
      // The Sun, the Moon, planets and comets move, so no fixed position is written for them.
      if (o->ra && o->dec && o->display != '*') {
        w.open("position");
        // The table's right ascension is in hours and OAL wants an angle: 5.5 hours become 82.5
        // degrees.
        w.angle("ra", *o->ra * 15.0);
        w.angle("dec", *o->dec);
        w.close();
      }
      if (!o->con.empty()) w.element("constellation", o->con);
      // The magnitude goes under a different element name for stars than for deep-sky types;
      // targets of other types are written without one. The 11 is the length of "oal:deepSky".
      const bool star = type && std::strcmp(type, "oal:starTargetType") == 0;
      const bool deepSky = type && std::strncmp(type, "oal:deepSky", 11) == 0;
      if (star && o->mag) w.element("apparentMag", number(*o->mag));
      if (deepSky && o->mag) w.element("visMag", number(*o->mag));
    }
    w.close();
  }
  w.close();
  // The log describes its equipment as free text, which goes into each observation's accessories,
  // so these lists stay empty.
  for (const char* empty : {"scopes", "eyepieces", "lenses", "filters", "imagers"}) {
    w.open(empty);
    w.close();
  }

  for (std::size_t i = 0; i < placed.size(); ++i) {
    const Entry& e = *placed[i].entry;
    w.open("observation");
    w.attribute("id", "observation_" + std::to_string(i + 1));
    w.element("observer", "observer_1");
    w.element("site", "site_1");
    w.element("session", "session_" + std::to_string(sessionOf[i] + 1));
    w.element("target", "target_" + std::to_string(targetId[e.object]));
    w.element("begin", isoUtc(placed[i].utc));
    std::vector<std::string> description = e.lines;
    // The seeing element is kept for a single digit from 1 to 5. Any other text goes into the
    // description behind "Seeing: ", where splitDescription finds it again on import; size and an
    // unusable power travel the same way.
    const bool seeingScale = e.seeing.size() == 1 && e.seeing[0] >= '1' && e.seeing[0] <= '5';
    if (seeingScale) w.element("seeing", e.seeing);
    else if (!e.seeing.empty()) description.push_back("Seeing: " + e.seeing);
    if (!e.size.empty()) description.push_back("Size: " + e.size);
    if (!e.scope.empty()) w.element("accessories", e.scope);
    const auto power = parseNumber(e.power);
    // A power that is no number, or is below 1, is not written as a magnification but kept as
    // text.
    if (power && *power >= 1.0) w.element("magnification", number(*power));
    else if (!e.power.empty()) description.push_back("Power: " + e.power);
    std::string text;
    for (std::size_t k = 0; k < description.size(); ++k) text += (k ? "\n" : "") + description[k];
    w.open("result");
    w.element("description", text);
    w.close();
    if (!e.image.empty()) w.element("image", e.image);
    w.close();
  }
  xmlTextWriterEndElement(writer.p);
  xmlTextWriterEndDocument(writer.p);
  // Releasing the writer flushes what it still holds into the buffer, so this must come before the
  // buffer is read. Setting p to null keeps the holder from releasing it again; w may only be
  // asked for ok() from here on.
  writer.p = (xmlFreeTextWriter(writer.p), nullptr);
  if (!w.ok()) {
    out.error = "the document could not be written (a text the XML writer refused)";
    return out;
  }
  out.xml.assign(reinterpret_cast<const char*>(xmlBufferContent(buffer.p)),
                 static_cast<std::size_t>(xmlBufferLength(buffer.p)));
  out.observations = static_cast<int>(placed.size());
  return out;
}

namespace {

// xmlNodeGetContent returns its own copy of the text of the node and everything below it, which
// has to be released here. A null node gives an empty string, so nodeText(child(...)) also works
// for a missing element.
std::string nodeText(xmlNode* n) {
  xmlChar* c = xmlNodeGetContent(n);
  std::string s = c ? reinterpret_cast<const char*>(c) : "";
  xmlFree(c);
  return s;
}

// Compares the name without its prefix and does not look at the namespace, so elements match
// whether the document prefixes them or not. A null node is no match.
bool named(xmlNode* n, const char* name) {
  return n && n->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char*>(n->name), name) == 0;
}

// Looks at direct children only and returns the first match. A null parent gives null, which lets
// calls be nested, as for the equinox inside a position's frame.
xmlNode* child(xmlNode* n, const char* name) {
  for (xmlNode* c = n ? n->children : nullptr; c; c = c->next)
    if (named(c, name)) return c;
  return nullptr;
}

// An attribute with a namespace, such as xsi:type, needs the ns argument. A missing attribute and
// an empty one both come back as an empty string.
std::string attribute(xmlNode* n, const char* name, const char* ns = nullptr) {
  xmlChar* v = ns ? xmlGetNsProp(n, X(name), X(ns)) : xmlGetProp(n, X(name));
  std::string s = v ? reinterpret_cast<const char*>(v) : "";
  xmlFree(v);
  return s;
}

// An angle element in degrees.
std::optional<double> angleDegrees(xmlNode* n) {
  if (!n) return std::nullopt;
  const auto v = parseNumber(trimmed(nodeText(n)));
  if (!v) return std::nullopt;
  // The unit decides the factor: 30 arcmin and 1800 arcsec both give 0.5. A missing or unknown
  // unit gives no value, as the number alone could mean anything.
  const std::string unit = attribute(n, "unit");
  if (unit == "deg") return *v;
  if (unit == "rad") return *v * 180.0 / 3.14159265358979323846;
  if (unit == "arcmin") return *v / 60.0;
  if (unit == "arcsec") return *v / 3600.0;
  return std::nullopt;
}

std::string cut(const std::string& text, std::size_t width) {
  if (text.size() <= width) return text;
  return text.substr(0, width);
}

// The description's text as up to three lines of 50 characters, broken at blanks; the
// "Seeing: ", "Size: " and "Power: " lines go to their fields.
void splitDescription(const std::string& text, OalObservation& o, std::vector<std::string>& notes) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // The last line has no break after it: end becomes the text's size, start moves one past it and
  // the loop stops. An empty text still makes one pass, and its empty line is dropped.
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = trimmed(text.substr(start, end - start));
    // Texts with CR LF line ends keep the CR after the split at LF; it is taken off here.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // A labelled line fills its field only while that is empty, so a seeing or power already read
    // from its own element wins, and the line is then kept as a note. readOal therefore has to set
    // those two before it calls this.
    if (line.rfind("Seeing: ", 0) == 0 && o.seeing.empty()) o.seeing = line.substr(8);
    else if (line.rfind("Size: ", 0) == 0 && o.size.empty()) o.size = line.substr(6);
    else if (line.rfind("Power: ", 0) == 0 && o.power.empty()) o.power = line.substr(7);
    else if (!line.empty()) lines.push_back(line);
    start = end + 1;
  }
  // Each line as it is when it fits; a longer one is folded at blanks.
  std::vector<std::string> folded;
  for (const std::string& line : lines) {
    std::string rest = line;
    while (rest.size() > kLineWidth) {
      // The search starts at index 50, one past the last column, so a word that ends exactly in
      // column 50 stays whole. Without a usable blank the line is broken after 50.
      std::size_t at = rest.rfind(' ', kLineWidth);
      if (at == std::string::npos || at == 0) at = kLineWidth;
      folded.push_back(trimmed(rest.substr(0, at)));
      // at is 1 or more here, so rest gets shorter on each pass and the loop ends.
      rest = trimmed(rest.substr(at));
    }
    if (!rest.empty()) folded.push_back(rest);
  }
  if (folded.size() > static_cast<std::size_t>(kLines)) {
    notes.push_back(o.context + ": the notes are longer than the log's three lines of 50 characters: cut after the third");
    folded.resize(kLines);
  }
  o.lines = folded;
}

}  // namespace

// The checks run from the text itself through well-formedness, root and version to the schema, and
// the first failure sets in.error and returns. Callers must look at error before the observations,
// since a bad start time can stop the reading after some have been gathered.
OalImport readOal(const std::string& text, const std::string& schemaPath) {
  OalImport in;
  // No document type, so no entities: a document that declares them is refused before it is
  // parsed, whatever they would expand to.
  if (text.find("<!DOCTYPE") != std::string::npos || text.find("<!ENTITY") != std::string::npos) {
    in.error = "the document declares a document type or entities, which an observing log never needs: refused";
    return in;
  }
  // The limit also keeps the size within the int that xmlReadMemory takes.
  if (text.size() > 256u * 1024 * 1024) {
    in.error = "the document is larger than 256 MB: refused";
    return in;
  }
  // The options forbid network access and keep libxml2 from printing its messages; the reason for
  // a failure is fetched from xmlGetLastError instead.
  XmlPtr<xmlDoc, freeDoc> doc(xmlReadMemory(text.data(), static_cast<int>(text.size()), "log.xml", nullptr,
                                            XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
  if (!doc.p) {
    const xmlError* e = xmlGetLastError();
    in.error = "the document is not well-formed XML" +
               (e ? " (line " + std::to_string(e->line) + ": " + trimmed(e->message ? e->message : "") + ")" : std::string());
    while (!in.error.empty() && (in.error.back() == '\n' || in.error.back() == ' ')) in.error.pop_back();
    return in;
  }
  xmlNode* root = xmlDocGetRootElement(doc.p);
  // Looks at the parsed tree as well, because the byte search above cannot find a declaration in a
  // text encoded as UTF-16.
  if (doc.p->intSubset || doc.p->extSubset) {
    in.error = "the document has a document type: refused";
    return in;
  }
  if (!root || !named(root, "observations") || !root->ns ||
      std::strcmp(reinterpret_cast<const char*>(root->ns->href), kOalNamespace) != 0) {
    in.error = std::string("the document is not an OAL observing log (its root must be observations in the namespace ") +
               kOalNamespace + ")";
    return in;
  }
  const std::string version = attribute(root, "version");
  if (version.rfind("2.", 0) != 0) {
    in.error = "the document is OAL version \"" + version + "\": only 2.0 and 2.1 are read";
    return in;
  }

  // Against the schema: unknown elements, missing ones, wrong types.
  XmlPtr<xmlSchemaParserCtxt, freeSchemaParser> parser(xmlSchemaNewParserCtxt(schemaPath.c_str()));
  XmlPtr<xmlSchema, freeSchema> schema(parser.p ? xmlSchemaParse(parser.p) : nullptr);
  if (!schema.p) {
    in.error = "the OAL schema " + schemaPath + " cannot be read, so nothing can be checked or imported";
    return in;
  }
  XmlPtr<xmlSchemaValidCtxt, freeValid> valid(xmlSchemaNewValidCtxt(schema.p));
  // Holds the first message of the validation. libxml2 takes a plain function pointer, so the
  // lambda cannot capture and gets this through its data argument; later errors are often
  // consequences of the first and are ignored.
  struct Errors {
    std::string first;
  } errors;
  xmlSchemaSetValidStructuredErrors(
      valid.p,
      [](void* data, xmlError* e) {
        auto* errs = static_cast<Errors*>(data);
        if (errs->first.empty() && e)
          errs->first = "line " + std::to_string(e->line) + ": " + trimmed(e->message ? e->message : "");
      },
      &errors);
  // A positive result means an invalid document and a negative one a failure of the check itself;
  // either refuses the import.
  if (xmlSchemaValidateDoc(valid.p, doc.p) != 0) {
    while (!errors.first.empty() && (errors.first.back() == '\n' || errors.first.back() == ' ')) errors.first.pop_back();
    in.error = "the document does not follow the OAL schema (" + (errors.first.empty() ? std::string("invalid") : errors.first) + ")";
    return in;
  }

  // Targets by id.
  std::map<std::string, xmlNode*> targets;
  // The tree also holds the white space between elements as nodes, so the siblings are filtered by
  // name. The pointers belong to doc and last as long as it does.
  for (xmlNode* t = child(child(root, "targets"), "target"); t; t = t->next)
    if (named(t, "target")) targets[attribute(t, "id")] = t;
  for (const char* list : {"scopes", "eyepieces", "lenses", "filters", "imagers"}) {
    int n = 0;
    for (xmlNode* c = child(root, list) ? child(root, list)->children : nullptr; c; c = c->next)
      if (c->type == XML_ELEMENT_NODE) ++n;
    if (n) in.notes.push_back(std::to_string(n) + " " + list + ": the log has no place for them: left out");
  }

  int ordinal = 0;
  for (xmlNode* ob = root->children; ob; ob = ob->next) {
    if (!named(ob, "observation")) continue;
    ++ordinal;
    OalObservation o;
    // An id without a target makes operator[] insert a null pointer; the helpers and the tests on
    // target below accept it and give empty values.
    xmlNode* target = targets[trimmed(nodeText(child(ob, "target")))];
    const std::string name = trimmed(nodeText(child(target, "name")));
    // Set before anything else can go wrong, because the notes and errors for this observation
    // begin with it.
    o.context = "observation " + std::to_string(ordinal) + " (" + name + ")";
    if (name.size() > kNameWidth) in.notes.push_back(o.context + ": the name is longer than 18 characters: cut");
    o.targetName = cut(name, kNameWidth);
    for (xmlNode* a = target ? target->children : nullptr; a; a = a->next)
      if (named(a, "alias")) o.aliases.push_back(trimmed(nodeText(a)));
    if (xmlNode* pos = child(target, "position")) {
      const auto ra = angleDegrees(child(pos, "ra"));
      const auto dec = angleDegrees(child(pos, "dec"));
      const std::string equinox = trimmed(nodeText(child(child(pos, "frame"), "equinox")));
      // A position without an equinox is taken as J2000. Both coordinates are set together or not
      // at all.
      if (ra && dec && (equinox.empty() || equinox == "J2000")) {
        // Degrees become hours and a full circle wraps to the start: 82.5 gives 5.5, and 360 gives
        // 0.
        o.raHours = std::fmod(*ra / 15.0, 24.0);
        o.decDegrees = *dec;
      } else if (ra && dec) {
        in.notes.push_back(o.context + ": the place is given for " + equinox + ", not J2000.0: left out");
      }
    }
    // Abbreviations as the table writes them ("CYG" and "cyg" are Cyg).
    o.constellation = trimmed(nodeText(child(target, "constellation")));
    for (std::size_t k = 0; k < o.constellation.size(); ++k)
      o.constellation[k] = static_cast<char>(k ? std::tolower(static_cast<unsigned char>(o.constellation[k]))
                                               : std::toupper(static_cast<unsigned char>(o.constellation[k])));
    // When both are present visMag wins, as it is read last. The magnitude has to be known before
    // displayTypeOf is called, which sorts stars into classes by it.
    for (const char* m : {"apparentMag", "visMag"})
      if (xmlNode* mag = child(target, m)) o.magnitude = parseNumber(trimmed(nodeText(mag)));
    const TypeOf type = displayTypeOf(target ? attribute(target, "type", "http://www.w3.org/2001/XMLSchema-instance") : "", o.magnitude);
    o.displayType = type.display;
    o.typeText = type.text;
    const auto begin = parseDateTime(trimmed(nodeText(child(ob, "begin"))));
    if (!begin) {
      in.error = o.context + ": the time \"" + trimmed(nodeText(child(ob, "begin"))) + "\" cannot be read";
      return in;
    }
    o.beginUtc = *begin;
    if (xmlNode* s = child(ob, "seeing")) o.seeing = trimmed(nodeText(s));
    if (xmlNode* m = child(ob, "magnification")) {
      const auto v = parseNumber(trimmed(nodeText(m)));
      // Rounded to a whole number, so 133.3 becomes "133"; the log keeps three characters.
      if (v) o.power = number(*v, "%.0f");
    }
    if (xmlNode* a = child(ob, "accessories")) o.scope = trimmed(nodeText(a));
    std::string description;
    int results = 0;
    for (xmlNode* r = ob->children; r; r = r->next)
      if (named(r, "result")) {
        // Several results become one description, with a break between them so that each starts on
        // its own line and a label at its start is still recognised.
        if (results++) description += "\n";
        description += nodeText(child(r, "description"));
      }
    splitDescription(description, o, in.notes);
    for (xmlNode* im = ob->children; im; im = im->next)
      if (named(im, "image") && o.image.empty()) o.image = trimmed(nodeText(im));
    if (child(ob, "end")) in.notes.push_back(o.context + ": the end time has no place in the log: left out");
    for (const char* f : {"scope", "eyepiece", "lens", "filter", "imager", "faintestStar", "sky-quality"})
      if (child(ob, f)) in.notes.push_back(o.context + ": " + f + " has no place in the log: left out");
    in.observations.push_back(std::move(o));
  }
  return in;
}

// Lists the names an import with addNewObjects could add, each once, and changes nothing. Targets
// without a place are left out because applyOalImport skips them; raHours alone is tested since
// readOal sets it together with decDegrees.
std::vector<std::string> oalNewTargets(Table& objects, const OalImport& in) {
  const auto known = objectsByName(objects);
  const auto keys = nameKeys(known);
  std::vector<std::string> out;
  std::set<std::string> seen;
  for (const OalObservation& o : in.observations)
    if (knownName(o, known, keys).empty() && o.raHours && seen.insert(o.targetName).second) out.push_back(o.targetName);
  return out;
}

namespace {

// A record of the table with its fields set from UTF-8 texts; false with why when a text
// cannot be stored (a character without a code, or longer than its field).
bool makeRecord(Table& t, const std::vector<std::pair<const char*, std::string>>& values, std::string& record,
                std::string& why) {
  // Starting from all blanks means that fields not named in values are stored as empty, and that
  // shorter texts are already padded.
  record.assign(static_cast<std::size_t>(t.recordLength()), ' ');
  const CodePage page = codePageOf(t);
  for (const auto& [name, text] : values) {
    const xbase::FieldInfo* info = nullptr;
    for (const auto& f : t.fields())
      if (f->info.name == name) info = &f->info;
    if (!info) {
      why = std::string("the table has no field ") + name;
      return false;
    }
    std::string bytes, bad;
    if (!fromUtf8(text, bytes, bad, page)) {
      why = std::string(name) + " \"" + cut(text, 40) + "\" holds " + bad + ", which " + codePageName(page) + " has no code for";
      return false;
    }
    // The width counts bytes in the table's code page, so the text is measured after the
    // conversion. One that is too long is cut to the width, and the call still succeeds.
    if (bytes.size() > static_cast<std::size_t>(info->width)) bytes.resize(static_cast<std::size_t>(info->width));
    record.replace(static_cast<std::size_t>(info->offset), bytes.size(), bytes);
  }
  return true;
}

}  // namespace

// Works in two phases: the loop builds and checks the records in memory, and only after it are the
// tables written. That is why an error inside the loop can return at once with nothing imported. A
// problem with one observation goes to skipped instead.
OalApplied applyOalImport(Table& objects, Table& log, const OalImport& in, const OalApplyOptions& options) {
  OalApplied result;
  if (!in.error.empty()) {
    result.error = in.error;
    return result;
  }
  const auto known = objectsByName(objects);
  const auto keys = nameKeys(known);
  std::vector<std::string> newObjects, entries;
  // Names queued as new objects in this run. known is not refreshed, so this set is what keeps two
  // observations of the same new target from adding it twice.
  std::set<std::string> added;
  for (const OalObservation& o : in.observations) {
    const std::string matched = knownName(o, known, keys);
    const bool isKnown = !matched.empty();
    if (!isKnown && !options.addNewObjects) {
      result.skipped.push_back(o.context + ": the object is not in the object table: skipped");
      continue;
    }
    if (!isKnown && (!o.raHours || !o.decDegrees)) {
      result.skipped.push_back(o.context + ": the object is not in the object table, and the document gives no place "
                               "in J2000.0 to add it with: skipped");
      continue;
    }
    // The log keeps two-digit years read as 1950-2049: a date outside would come back a
    // century off. The local date's year is the UTC year or one either side.
    const auto [date, time] = options.clock.toLocal ? options.clock.toLocal(o.beginUtc)
                                                     : std::make_pair(std::string(), std::string());
    {
      std::tm utc{};
      gmtime_r(&o.beginUtc, &utc);
      // Without a usable local date this is -1, which matches no year, and the UTC year then
      // stands.
      const int twoDigits = date.size() == 6 ? std::atoi(date.substr(0, 2).c_str()) : -1;
      int localYear = utc.tm_year + 1900;
      // Near New Year the local year can differ from the UTC year. With a zone 7 hours west,
      // 1950-01-01 03:00 UTC is the local date "491231": 49 fits 1949, which lies before the
      // window, so it is skipped instead of coming back as 2049. The double remainder keeps the
      // result in 0 to 99.
      for (int y : {localYear - 1, localYear + 1})
        if (((y % 100) + 100) % 100 == twoDigits) localYear = y;
      if (localYear < kFirstWindowYear || localYear > kFirstWindowYear + 99) {
        result.skipped.push_back(o.context + ": its date lies outside the years the log keeps (" +
                                 std::to_string(kFirstWindowYear) + " to " + std::to_string(kFirstWindowYear + 99) +
                                 "): skipped");
        continue;
      }
    }
    // A known object is logged under the table's DNAME1, not the document's spelling, so that the
    // entry's OBINDX finds it.
    const std::string objectName = isKnown ? matched : o.targetName;
    std::string why, record;
    if (!isKnown && added.insert(o.targetName).second) {
      std::string dname2, dcomon;
      // The first alias of up to 18 bytes becomes DNAME2 and the next one that fits 25 becomes
      // DCOMON. An alias too long for DNAME2 may still be the common name; the rest are not
      // stored.
      for (const std::string& a : o.aliases) {
        if (dname2.empty() && a.size() <= kNameWidth) dname2 = a;
        else if (dcomon.empty() && a.size() <= 25) dcomon = a;
      }
      std::string mag;
      // One decimal within four characters: 12.34 is stored as "12.3".
      if (o.magnitude) mag = cut(number(*o.magnitude, "%.1f"), 4);
      if (!makeRecord(objects,
                      {{"DNAME1", o.targetName},
                       {"DNAME2", dname2},
                       {"DCOMON", dcomon},
                       {"DDSPLY", std::string(1, o.displayType)},
                       {"DTYPE", o.typeText},
                       {"DCON", o.constellation},
                       {"DRA", coord::formatRa(static_cast<float>(*o.raHours))},
                       {"DDEC", coord::formatDec(static_cast<float>(*o.decDegrees))},
                       {"DMAG1", mag},
                       {"DDESCR", "Imported from an OAL observing log"}},
                      record, why)) {
        // A character the table's code page lacks ends the whole import, before either table has
        // been changed.
        result.error = o.context + ": " + why + "; nothing was imported";
        return result;
      }
      // The checks the object detail applies: a constellation the table does not know is left
      // blank; anything else that would not read back keeps the observation out.
      auto problems = storedRecordProblems(objects, TableKind::Objects, record.data());
      const std::size_t con = static_cast<std::size_t>(objectField("DCON"));
      // Only when the constellation is the sole problem is it blanked and the object kept. The
      // message still goes to the skipped list, though the observation itself is imported.
      if (!problems.empty() && problems.front().field == con && problems.size() == 1) {
        result.skipped.push_back(o.context + ": " + problems.front().message + ": the new object's constellation is left blank");
        const auto& info = objects.fields()[con]->info;
        record.replace(static_cast<std::size_t>(info.offset), static_cast<std::size_t>(info.width),
                       static_cast<std::size_t>(info.width), ' ');
        problems.clear();
      }
      if (!problems.empty()) {
        result.skipped.push_back(o.context + ": " + problems.front().message + ": skipped");
        // Takes the name back, so that a later observation of the same target tries again to add
        // the object and is not logged against one that was never queued.
        added.erase(o.targetName);
        continue;
      }
      newObjects.push_back(record);
    }
    // The table's name is asked first, as the document may use another: a target matched to "M 42"
    // gets its number even when it was written "NGC 1976". The document's name and then its
    // aliases follow.
    const int messier = messierNumber(objectName) ? messierNumber(objectName) : messierNumber(o.targetName);
    int aliasMessier = 0;
    for (const std::string& a : o.aliases) aliasMessier = aliasMessier ? aliasMessier : messierNumber(a);
    char mes[8] = "";
    // Three digits with leading zeros, so 42 becomes "042"; an object without a Messier number
    // leaves OBMES blank.
    if (messier || aliasMessier) std::snprintf(mes, sizeof mes, "%03d", messier ? messier : aliasMessier);
    std::vector<std::pair<const char*, std::string>> values = {
        {"OBINDX", objectName}, {"OBDATE", date},   {"OBTIME", time},        {"OBSEE", cut(o.seeing, 5)},
        {"OBSIZE", cut(o.size, 4)}, {"OBPOWER", cut(o.power, 3)}, {"OBSCOPE", cut(o.scope, 15)},
        {"OBIMAGE", cut(o.image, 12)}, {"OBMES", mes}};
    const char* lineFields[] = {"OBLINE1", "OBLINE2", "OBLINE3"};
    for (std::size_t k = 0; k < o.lines.size() && k < 3; ++k) values.push_back({lineFields[k], o.lines[k]});
    if (!makeRecord(log, values, record, why)) {
      result.error = o.context + ": " + why + "; nothing was imported";
      return result;
    }
    if (const auto problems = storedRecordProblems(log, TableKind::Log, record.data()); !problems.empty()) {
      result.skipped.push_back(o.context + ": " + problems.front().message + ": skipped");
      continue;
    }
    if (o.image.size() > 12)
      result.skipped.push_back(o.context + ": the image name \"" + cut(o.image, 40) +
                               "\" is longer than the log's 12 characters: kept as \"" + cut(o.image, 12) + "\"");
    entries.push_back(record);
  }
  // The objects first: an entry whose object failed to be added would point at nothing.
  const long objectsBefore = xbase::d4recCount(objects);
  if (!newObjects.empty() && xbase::d4appendAll(objects, newObjects) != 0) {
    result.error = "the new objects could not be added to the object table; nothing was imported";
    return result;
  }
  if (!entries.empty() && xbase::d4appendAll(log, entries) != 0) {
    // Take the objects back out, so the import leaves nothing behind.
    for (long r = objectsBefore + 1; r <= xbase::d4recCount(objects); ++r)
      if (xbase::d4go(objects, r) == 0) {
        // Deletion marks a record, which objectsByName then passes over, and the numbers of the
        // others do not shift, so r can simply count on.
        xbase::d4delete(objects);
        xbase::d4flush(objects);
      }
    result.error = "the observations could not be added to the observing log; nothing was imported";
    return result;
  }
  result.entriesAdded = static_cast<int>(entries.size());
  result.objectsAdded = static_cast<int>(newObjects.size());
  return result;
}

OalExportOptions oalOptionsFromSettings(const settings::Settings& settings) {
  OalExportOptions o;
  o.site.name = "Home";
  o.site.latitudeDegrees = settings.site.latitude.signedDegrees();
  // The settings count longitude positive to the west and OAL to the east, so the sign is turned:
  // 105 degrees west becomes -105.
  o.site.longitudeEastDegrees = -settings.site.longitude.signedDegrees();
  o.clock = oalClockForZone(settings.site.timeZoneText);
  // The standard zone's hours west of Greenwich, as the time-zone text has them.
  const std::string& zone = settings.site.timeZoneText;
  std::size_t i = 0;
  while (i < zone.size() && std::isalpha(static_cast<unsigned char>(zone[i]))) ++i;
  // atoi stops at the summer name, and the zone text counts hours west while OAL wants minutes
  // east: "MST7MDT" gives -420 and "CET-1CEST" gives 60.
  o.site.timezoneMinutes = -std::atoi(zone.c_str() + i) * 60;
  // The account's full name, split at its last blank into name and surname.
  std::string full;
  // getpwuid returns storage that a later call may overwrite, so the texts are copied at once. The
  // full name is the part of pw_gecos before the first comma; the login name stands in when that
  // is empty.
  if (const passwd* pw = getpwuid(getuid())) {
    full = pw->pw_gecos ? pw->pw_gecos : "";
    full = full.substr(0, full.find(','));
    if (full.empty() && pw->pw_name) full = pw->pw_name;
  }
  full = trimmed(full);
  if (!full.empty()) {
    const std::size_t blank = full.rfind(' ');
    // A name of a single word goes into observerName and leaves the surname empty.
    o.observerName = blank == std::string::npos ? full : full.substr(0, blank);
    o.observerSurname = blank == std::string::npos ? std::string() : full.substr(blank + 1);
  }
  return o;
}

std::string oalSchemaPath(const settings::Settings& settings) {
  // The parts are joined without a separator, so programDirectory has to end in a slash.
  return settings.programDirectory + "oal21/oal21.xsd";
}

}  // namespace vyr::db
