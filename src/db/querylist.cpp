#include "db/querylist.h"

#include <algorithm>
#include <cstdio>

#include "coord/coordtext.h"
#include "db/busymarks.h"
#include "db/fieldchecks.h"
#include "db/namesearch.h"
#include "db/recordedits.h"
#include "ephem/mpcorbit.h"
#include "settings/settings.h"

namespace vyr::db {
namespace {

using C = ListColumns;

// Copies up to `chars` characters of the text into the line at `column`, blanks after a
// shorter one (a line rewritten after an edit keeps nothing of the old text).
void put(std::string& line, ListColumn where, std::string_view text) {
  const std::size_t column = where.at;
  const std::size_t room = std::min(where.chars, line.size() - column);
  const std::size_t n = std::min(room, text.size());
  line.replace(column, n, text.substr(0, n));
  line.replace(column + n, room - n, room - n, ' ');
}

void putLogColumns(std::string& line, const LogFields& l) {
  const std::string_view date(l.OBDATE);
  if (date == "      ") {
    line[C::date.at] = '*';
  } else {
    put(line, C::date, shownDate(date));
  }
  put(line, C::name1, l.OBINDX);
  put(line, C::messier, l.OBMES);
  put(line, C::obg, l.OBG);
  put(line, C::obher, l.OBHER);
  put(line, C::obt, l.OBT);
}

// The query filter reads the line as the user sees it: constellation, position, magnitude
// and display type from their columns.
bool linePasses(const std::string& line, const ObjectFilter& filter) {
  const std::string_view text(line);
  const auto at = [&](ListColumn c) { return text.substr(c.at, c.chars); };
  return passesFilter(filter, at(C::con), coord::parseRa(at(C::ra)), coord::parseDec(at(C::dec)),
                      static_cast<float>(leadingDecimal(at(C::mag))), line[C::display.at]);
}

template <std::size_t N>
bool selectTag(OpenTable<N>& t, std::string_view name) {
  if (!t.isOpen() || t.index == nullptr) return false;
  xbase::Tag* tag = xbase::d4tag(*t.table, name);
  xbase::d4tagSelect(*t.table, tag);
  return tag != nullptr;
}

// A seek that found a record (r4success or r4after), not the end of the order or an error.
bool seekReached(int code) { return code >= 0 && code != xbase::r4eof; }

}  // namespace

void putObjectColumns(std::string& line, const ObjectFields& o) {
  put(line, C::name1, o.DNAME1);
  put(line, C::name2, o.DNAME2);
  put(line, C::common, o.DCOMON);
  put(line, C::display, o.DDSPLY);
  put(line, C::ra, o.DRA);
  put(line, C::dec, o.DDEC);
  put(line, C::mag, o.DMAG1);
  put(line, C::data, o.DDATA);
  put(line, C::con, o.DCON);
}

std::int32_t clampSearchLimit(long limit) {
  return static_cast<std::int32_t>(std::clamp(limit, 1L, static_cast<long>(kMaxListLines)));
}

QueryRequest queryRequestFrom(const settings::Settings& s) {
  QueryRequest q;
  q.sequence = s.query.sequence;
  q.searchKey = s.query.searchArgument.substr(0, settings::kQuerySearchBytes - 1);
  q.limit = clampSearchLimit(s.query.searchLimit);
  q.filter = s.queryFilter;
  return q;
}

std::string magnitudeText(float magnitude) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", static_cast<double>(magnitude));
  return std::string(text).substr(0, sizeof(ObjectFields::DMAG1) - 1);
}

namespace {

// The tag of the "Observed Date" sequence, whose keys begin with OBDATE's two-digit year.
constexpr std::string_view kDateOrderTag = "OBINDX2";
constexpr std::size_t kObdateField = logField("OBDATE");

// A stretch of that tag by the first character of the key: undated entries, 1950-1999,
// 2000-2049, in the order of the real dates.
struct DateStretch {
  const char* seek;  // the key that starts it
  char low, high;    // the first characters it holds
  bool holds(char c) const { return c >= low && c <= high; }
};
constexpr std::array<DateStretch, 3> kDateStretches{{{"", '\0', '/'}, {"5", '5', '9'}, {"0", '0', '4'}}};

// A search key typed with a four-digit year ("2024", "2024-01", "20240105") as the tag holds
// it ("24", "2401", "240105"); a year before the window starts at its first date, one after
// it lies past every date; any other key as it is.
std::string storedDateKey(const std::string& typed) {
  std::string digits;
  for (const char c : typed) {
    if (c != '-') digits += c;
  }
  const bool year4 = digits.size() >= 4 && (digits.rfind("19", 0) == 0 || digits.rfind("20", 0) == 0) &&
                     std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (!year4) return typed;
  const int year = std::stoi(digits.substr(0, 4));
  if (year < kFirstWindowYear) return kDateStretches[1].seek;
  if (year > kFirstWindowYear + 99) return "~";
  return digits.substr(2);
}

// The deleted objects, in record order, whose field of the sequence begins with the search
// key and whose line passes the filter: they are in no tag.
void fillDeleted(ObjectTable& objects, const QuerySequence& sequence, const QueryRequest& request,
                 QueryListResult& result) {
  if (!objects.isOpen()) return;
  std::size_t field = 0;
  for (std::size_t i = 0; i < ObjectFieldLayout.size(); ++i) {
    if (ObjectFieldLayout[i].name == sequence.objectTag) field = i;
  }
  const std::int32_t limit = clampSearchLimit(request.limit);
  ObjectFields o{};
  for (long r = 1; r <= xbase::d4recCount(*objects.table) && result.dataLines < limit; ++r) {
    if (xbase::d4go(*objects.table, r) != 0 || !xbase::d4deleted(*objects.table)) continue;
    loadObjectFields(objects, o);
    const std::string_view text(reinterpret_cast<const char*>(&o) + kObjectFieldTexts[field].offset);
    if (text.substr(0, request.searchKey.size()) != request.searchKey) continue;
    std::string line(kListLineChars, ' ');
    putObjectColumns(line, o);
    if (!linePasses(line, request.filter)) continue;
    result.lines.push_back({std::move(line), static_cast<std::int32_t>(r), true});
    ++result.dataLines;
  }
}

// Every list ends in the end line; one with no data line says so first.
QueryListResult& ended(QueryListResult& result) {
  if (result.dataLines == 0) result.lines.push_back({kNoMatchLine, 0});
  result.lines.push_back({kEndOfListLine, 0});
  return result;
}

}  // namespace

QueryListResult fillQueryList(ObjectTable& objects, LogTable& log, const QueryRequest& request,
                              const CurrentPlaceLookup& currentPlace) {
  QueryListResult result;
  const QuerySequence* sequence = nullptr;
  for (std::size_t i = 0; i < kQuerySequences.size(); ++i) {
    if (request.sequence[i] != 0) sequence = &kQuerySequences[i];
  }
  if (sequence == nullptr) return ended(result);
  if (request.deletedOnly) {
    fillDeleted(objects, *sequence, request, result);
    return ended(result);
  }
  // Without the table that is not driving, the lines lack its columns (objects mode) or
  // every line lacks its object and none passes (log mode).
  const bool objectTagSelected = selectTag(objects, sequence->objectTag);
  const bool logTagSelected = selectTag(log, sequence->logTag);
  const bool logMode = sequence->logMode;
  if (!(logMode ? logTagSelected : objectTagSelected)) return ended(result);

  xbase::Table& driving = logMode ? *log.table : *objects.table;
  const std::int32_t limit = clampSearchLimit(request.limit);
  ObjectFields o{};
  LogFields l{};
  // The line of the record the driving tag stands on.
  const auto visit = [&] {
    bool hasObject = true;
    bool hasLog = true;
    if (logMode) {
      // The entry's object: an exact find of its OBINDX in the DNAME1 order.
      const std::string key = nameKey(xbase::f4str(*log.fields[0]));
      hasObject = objectTagSelected && xbase::d4seek(*objects.table, key) == xbase::r4success;
    } else {
      // The object's oldest entry: the first of OBINDX1 whose OBINDX is the whole DNAME1.
      const std::string key = nameKey(xbase::f4str(*objects.fields[0]));
      hasLog = logTagSelected && seekFirstEntryOf(log, key);
    }

    std::string line(kListLineChars, ' ');
    std::int32_t recordNumber = 0;
    if (hasObject) {
      recordNumber = static_cast<std::int32_t>(xbase::d4recno(*objects.table));
      loadObjectFields(objects, o);
      if (o.DDSPLY[0] == '*' && currentPlace) {
        if (const std::optional<CurrentPlace> now = currentPlace(recordNumber)) {
          coord::formatRa(now->raHours, o.DRA);
          coord::formatDec(now->decDegrees, o.DDEC);
          const std::string mag = magnitudeText(now->magnitude);
          std::snprintf(o.DMAG1, sizeof o.DMAG1, "%s", mag.c_str());
        }
      }
      putObjectColumns(line, o);
    }
    if (hasLog) {
      loadLogFields(log, l);
      putLogColumns(line, l);
    }
    // A line without an object has a blank display type, which no filter passes.
    if (linePasses(line, request.filter)) {
      result.lines.push_back({std::move(line), recordNumber});
      ++result.dataLines;
    }
  };

  if (sequence->logTag != kDateOrderTag) {
    if (!seekReached(xbase::d4seek(driving, request.searchKey))) return ended(result);
    for (bool more = true; more && result.dataLines < limit; more = xbase::d4skip(driving, 1) == 0) visit();
    return ended(result);
  }
  // By the real date: the tag's two-digit years run 00-49 before 50-99, so its stretches are
  // walked in the order of the window, from the one the search key falls in.
  const std::string key = storedDateKey(request.searchKey);
  const auto startsIn = [](char first) {
    for (std::size_t i = 0; i < kDateStretches.size(); ++i) {
      if (kDateStretches[i].holds(first)) return i;
    }
    return kDateStretches.size();  // past every date: nothing follows it
  };
  for (std::size_t i = key.empty() ? 0 : startsIn(key[0]); i < kDateStretches.size(); ++i) {
    const DateStretch& stretch = kDateStretches[i];
    const bool first = key.empty() ? i == 0 : i == startsIn(key[0]);
    if (!seekReached(xbase::d4seek(driving, first ? key : std::string(stretch.seek)))) continue;
    const auto within = [&] { return stretch.holds(xbase::f4str(*log.fields[kObdateField])[0]); };
    for (bool more = within(); more && result.dataLines < limit; more = xbase::d4skip(driving, 1) == 0 && within())
      visit();
  }
  return ended(result);
}

void addOrbitLines(QueryListResult& result, const QueryRequest& request, const OrbitBodiesAt& orbits) {
  const QuerySequence* sequence = nullptr;
  for (std::size_t i = 0; i < kQuerySequences.size(); ++i)
    if (request.sequence[i] != 0) sequence = &kQuerySequences[i];
  if (sequence == nullptr || sequence->logMode || !orbits.bodies) return;
  const std::string_view tag = sequence->objectTag;
  if (tag != "DNAME1" && tag != "DNAME2" && tag != "DCOMON") return;

  const std::string key = foldName(request.searchKey);
  std::vector<const ephem::MpcOrbit*> matching;
  for (const ephem::MpcOrbit& b : *orbits.bodies) {
    const ObjectNames names = orbitBodyNames(b.name);
    if (std::any_of(names.begin(), names.end(), [&](std::string_view n) { return !n.empty() && foldName(n).starts_with(key); }))
      matching.push_back(&b);
  }
  std::stable_sort(matching.begin(), matching.end(),
                   [](const ephem::MpcOrbit* a, const ephem::MpcOrbit* b) { return a->name < b->name; });

  std::vector<ListLine> lines;
  ephem::EphemerisContext context;
  ephem::setEphemerisTime(context.state.time, ephem::chartTimeJulianDateUt(orbits.time));
  const std::int32_t limit = clampSearchLimit(request.limit);
  for (const ephem::MpcOrbit* b : matching) {
    if (static_cast<std::int32_t>(lines.size()) >= limit) break;
    const ephem::SolarSystemUpdate u = ephem::computeOrbitBody(context, *b, orbits.site);
    if (u.status != ephem::SolarSystemStatus::kComputed) continue;
    std::string line(kListLineChars, ' ');
    put(line, {C::name1.at, 32}, b->name);
    line[C::display.at] = '*';
    put(line, C::ra, coord::formatRa(u.j2000Place.raHours));
    put(line, C::dec, coord::formatDec(u.j2000Place.decDegrees));
    put(line, C::mag, magnitudeText(u.j2000Place.magnitude));
    put(line, C::data, "orbit table");
    if (linePasses(line, request.filter)) lines.push_back({std::move(line), 0, false, true});
  }
  if (lines.empty()) return;
  // The bodies are what matched: no "No objects match" before them.
  if (result.dataLines == 0 && !result.lines.empty() && result.lines.front().text == kNoMatchLine)
    result.lines.erase(result.lines.begin());
  result.dataLines += static_cast<std::int32_t>(lines.size());
  const bool ended = !result.lines.empty();
  result.lines.insert(ended ? result.lines.end() - 1 : result.lines.end(), std::make_move_iterator(lines.begin()),
                      std::make_move_iterator(lines.end()));
  if (!ended) result.lines.push_back({kEndOfListLine, 0});
}

void serveQueryList(const QueryListClient& client, ObjectTable& objects, LogTable& log) {
  QueryRequest request = queryRequestFrom(settings::settingsSnapshot());
  request.deletedOnly = client.deletedOnly;
  QueryListResult result = fillQueryList(objects, log, request, client.currentPlace);
  if (!request.deletedOnly) addOrbitLines(result, request, client.orbits);
  busyMarks().clear(kLogDetailOpen | kDatabaseBusy | kListBusy);
  if (client.filled) client.filled(std::move(result));
}

}  // namespace vyr::db
