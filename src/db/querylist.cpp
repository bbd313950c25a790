/*
 * Turns a query into fixed-width text lines and tests the filter on those lines, not on the
 * records, so an object is judged by the characters shown. The fill walks one driving table in the
 * order of the chosen tag and looks up the partner record in the other table at each step; orbit
 * bodies are then set in before the end line. serveQueryList runs both steps on one settings
 * snapshot, clears the busy flags and hands the result over last.
 */
#include "db/querylist.h"

#include <algorithm>
#include <cstdio>

#include "coord/coordtext.h"
#include "db/busymarks.h"
#include "db/namesearch.h"
#include "db/recordedits.h"
#include "ephem/mpcorbit.h"
#include "settings/settings.h"

namespace vyr::db {
namespace {

// Copies up to `chars` characters of the text into the line at `column`.
void put(std::string& line, std::size_t column, std::string_view text, std::size_t chars) {
  // The text replaces as many characters as it has, so the line keeps its length and the columns
  // read by linePasses stay in place. `column` must lie within the line, since the subtraction is
  // unsigned.
  const std::size_t n = std::min({chars, text.size(), line.size() - column});
  line.replace(column, n, text.substr(0, n));
}

void putObjectColumns(std::string& line, const ObjectFields& o) {
  put(line, 7, o.DNAME1, 10);
  put(line, 18, o.DNAME2, 10);
  put(line, 29, o.DCOMON, 10);
  put(line, 45, o.DDSPLY, 1);
  put(line, 48, o.DRA, 10);
  put(line, 59, o.DDEC, 9);
  put(line, 69, o.DMAG1, 4);
  put(line, 74, o.DDATA, 11);
  put(line, 86, o.DCON, 3);
}

void putLogColumns(std::string& line, const LogFields& l) {
  const std::string_view date(l.OBDATE);
  if (date == "      ") {
    line[0] = '*';
  } else {
    put(line, 0, date, 6);
  }
  // Overwrites the columns of DNAME1, so the log's columns go in after the object's.
  put(line, 7, l.OBINDX, 10);
  put(line, 40, l.OBMES, 3);
  put(line, 90, l.OBG, 1);
  put(line, 92, l.OBHER, 3);
  put(line, 96, l.OBT, 1);
}

// The query filter reads the line as the user sees it: constellation, position, magnitude
// and display type from their columns.
bool linePasses(const std::string& line, const ObjectFilter& filter) {
  const std::string_view text(line);
  return passesFilter(filter, text.substr(86, 3), coord::parseRa(text.substr(48, 10)),
                      coord::parseDec(text.substr(59, 9)),
                      static_cast<float>(leadingDecimal(text.substr(69, 4))), line[45]);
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

// Clamped as a long before the cast, so a value too large for 32 bits cannot wrap into the range.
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

QueryListResult fillQueryList(ObjectTable& objects, LogTable& log, const QueryRequest& request,
                              const CurrentPlaceLookup& currentPlace) {
  QueryListResult result;
  const QuerySequence* sequence = nullptr;
  for (std::size_t i = 0; i < kQuerySequences.size(); ++i) {
    if (request.sequence[i] != 0) sequence = &kQuerySequences[i];
  }
  if (sequence == nullptr) return result;
  // Without the table that is not driving, the lines lack its columns (objects mode) or
  // every line lacks its object and none passes (log mode).
  const bool objectTagSelected = selectTag(objects, sequence->objectTag);
  const bool logTagSelected = selectTag(log, sequence->logTag);
  const bool logMode = sequence->logMode;
  if (!(logMode ? logTagSelected : objectTagSelected)) return result;

  xbase::Table& driving = logMode ? *log.table : *objects.table;
  // r4after counts as found: a key between two records starts the list at the next one, and the
  // list then runs on past the key's own matches.
  if (!seekReached(xbase::d4seek(driving, request.searchKey))) return result;

  const std::int32_t limit = clampSearchLimit(request.limit);
  ObjectFields o{};
  LogFields l{};
  // Only lines that pass count towards the limit, so a narrow filter can walk the order to its
  // end. The lookups below move the other table alone; moving the driving one would lose the place
  // d4skip goes on from.
  for (bool more = true; more && result.dataLines < limit; more = xbase::d4skip(driving, 1) == 0) {
    bool hasObject = true;
    bool hasLog = true;
    if (logMode) {
      // The entry's object: an exact find of its OBINDX in the DNAME1 order.
      const std::string key = nameKey(xbase::f4str(*log.fields[0]));
      // Only r4success will do: r4after would join the entry to the next object in the order.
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
      // The computed place goes into the copy `o`, not the table, and before the columns are
      // filled, so the filter tests the current place. Without an answer from the lookup the
      // stored texts stay.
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
  }
  // Added even when no line passed, so `lines` stays empty only when nothing was sought or the
  // seek found no record.
  result.lines.push_back({kEndOfListLine, 0});
  return result;
}

void addOrbitLines(QueryListResult& result, const QueryRequest& request, const OrbitBodiesAt& orbits) {
  const QuerySequence* sequence = nullptr;
  for (std::size_t i = 0; i < kQuerySequences.size(); ++i)
    if (request.sequence[i] != 0) sequence = &kQuerySequences[i];
  if (sequence == nullptr || sequence->logMode || !orbits.bodies) return;
  const std::string_view tag = sequence->objectTag;
  // Log sequences also carry the tag DNAME1, so this test alone would not keep them out; logMode
  // is tested above.
  if (tag != "DNAME1" && tag != "DNAME2" && tag != "DCOMON") return;

  const std::string key = foldName(request.searchKey);
  std::vector<const ephem::MpcOrbit*> matching;
  for (const ephem::MpcOrbit& b : *orbits.bodies) {
    // A body is listed once however many of its names start with the key. An empty folded key
    // matches each body that has a name.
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
    // The limit is counted apart from the objects': with 10, ten objects and ten bodies can stand
    // in one list. Bodies that cannot be computed or fail the filter use none of it.
    if (static_cast<std::int32_t>(lines.size()) >= limit) break;
    const ephem::SolarSystemUpdate u = ephem::computeOrbitBody(context, *b, orbits.site);
    if (u.status != ephem::SolarSystemStatus::kComputed) continue;
    std::string line(kListLineChars, ' ');
    put(line, 7, b->name, 32);
    line[45] = '*';
    put(line, 48, coord::formatRa(u.j2000Place.raHours), 10);
    put(line, 59, coord::formatDec(u.j2000Place.decDegrees), 9);
    put(line, 69, magnitudeText(u.j2000Place.magnitude), 4);
    put(line, 74, "orbit table", 11);
    if (linePasses(line, request.filter)) lines.push_back({std::move(line), 0, true});
  }
  if (lines.empty()) return;
  // The last line of a filled result is its end line, and end() - 1 puts the bodies before it. An
  // empty result has none, so it is added below.
  const bool ended = !result.lines.empty();
  result.lines.insert(ended ? result.lines.end() - 1 : result.lines.end(), std::make_move_iterator(lines.begin()),
                      std::make_move_iterator(lines.end()));
  if (!ended) result.lines.push_back({kEndOfListLine, 0});
}

void serveQueryList(const QueryListClient& client, ObjectTable& objects, LogTable& log) {
  const QueryRequest request = queryRequestFrom(settings::settingsSnapshot());
  QueryListResult result = fillQueryList(objects, log, request, client.currentPlace);
  addOrbitLines(result, request, client.orbits);
  // The flags go down once the fill is done with the tables and before `filled` runs, so the
  // callback finds them clear.
  LogDetailOpen = false;
  DatabaseBusy = false;
  ListBusy = false;
  if (client.filled) client.filled(std::move(result));
}

}  // namespace vyr::db
