// The query list: the ten sequences a query can follow, and the fill that seeks and skips
// in the chosen tag and builds one 97-character line per object or log entry that passes the
// query filter.
//
//   vyr::db::QueryRequest q = vyr::db::queryRequestFrom(settings::settingsSnapshot());
//   vyr::db::QueryListResult r = vyr::db::fillQueryList(objectTable(), logTable(), q, lookup);
//   // r.lines: the data lines, then "****** End Of List ******"; empty when the seek found nothing
//
// Line columns (0-based, characters copied):
//    0  6  OBDATE, or a single "*" when OBDATE is six blanks       (log entry)
//    7 10  DNAME1; in a line with a log entry OBINDX               (object / log entry)
//   18 10  DNAME2      29 10  DCOMON      40  3  OBMES (log)      45  1  DDSPLY
//   48 10  DRA         59  9  DDEC        69  4  DMAG1            74 11  DDATA
//   86  3  DCON        90  1  OBG (log)   92  3  OBHER (log)      96  1  OBT (log)
//
// The name sequences of objects (Name 1, Name 2, Common name) list the comets and minor
// planets of the orbit table after the objects, before the end line: each body whose name
// (db::orbitBodyNames) starts with the search key, the name over columns 7 to 38, "*" at 45,
// the place and magnitude for the chart's time at 48, 59 and 69, and "orbit table" at 74. Such
// a line has no VyrData record: Center and Slew take its place, it opens no detail. The log
// and the other sequences have none of them (the bodies are neither logged nor of a
// constellation's or a type's order).
//
// Thread: the fill runs on the database thread (or a test's own); it uses the tables alone
// while DatabaseBusy is set.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/objectfilter.h"
#include "db/tables.h"
#include "ephem/charttime.h"
#include "ephem/mpcorbit.h"
#include "ephem/site.h"

namespace vyr::settings {
struct Settings;
}

namespace vyr::db {

inline constexpr std::size_t kListLineChars = 97;
inline constexpr std::int32_t kMaxListLines = 256;
inline constexpr const char* kListHeader =
    " OBDATE NAME1      NAME2      COMMON     MES DSP RA         DEC       MAG1 DATA        CON G HER T";
inline constexpr const char* kEndOfListLine = "****** End Of List ******";

// One sequence of the Query dialog: its button label, whether the log drives it, and the
// tags it selects in VyrData and VyrLogf.
struct QuerySequence {
  const char* label;
  bool logMode;
  std::string_view objectTag;
  std::string_view logTag;
};
inline constexpr std::array<QuerySequence, 10> kQuerySequences{{
    {"Name 1", false, "DNAME1", "OBINDX1"},
    {"Name 2", false, "DNAME2", "OBINDX1"},
    {"Constellation", false, "DCON", "OBINDX1"},
    {"Right Ascension", false, "DRA", "OBINDX1"},
    {"Object Type", false, "DDSPLY", "OBINDX1"},
    {"Observed Object", true, "DNAME1", "OBINDX1"},
    {"Observed Date", true, "DNAME1", "OBINDX2"},
    {"Observed Messier", true, "DNAME1", "OBMES"},
    {"Observed Herschel", true, "DNAME1", "OBHER"},
    {"Common name", false, "DCOMON", "OBINDX1"},
}};

struct QueryRequest {
  std::array<std::int16_t, kQuerySequences.size()> sequence{};  // nonzero: chosen
  std::string searchKey;                                        // at most 18 characters
  std::int32_t limit = 1;                                       // listed lines, 1 to 256
  ObjectFilter filter;                                          // the query filter
};

// The query the settings hold: "Query" and "QueryFilter".
QueryRequest queryRequestFrom(const settings::Settings& s);

// The limit as the Query dialog stores it: above 256 gives 256, below 1 gives 1.
std::int32_t clampSearchLimit(long limit);

// The current place of a solar-system object the chart keeps in memory.
struct CurrentPlace {
  float raHours;
  float decDegrees;
  float magnitude;
};
// The place of the kept object with that VyrData record number, if there is one.
using CurrentPlaceLookup = std::function<std::optional<CurrentPlace>(std::int32_t recordNumber)>;

// The DMAG1 text of a computed magnitude: "%.1f" cut to the field's four characters, so
// the Sun's -26.7 reads "-26." and never spills into the next column.
std::string magnitudeText(float magnitude);

struct ListLine {
  std::string text;
  std::int32_t recordNumber;  // the line's VyrData record; 0 on the end line and a body's line
  bool orbitBody = false;     // a body of the orbit table (its place in the line's columns)
};

struct QueryListResult {
  // The data lines, then the end line; empty when the seek found nothing (or the tables or
  // the tags are missing).
  std::vector<ListLine> lines;
  std::int32_t dataLines = 0;
};

// The fill: selects the tags of the chosen sequence (the last nonzero one; none chosen, or
// the driving table not open or without its index, lists nothing), seeks the search key in the driving table and skips through it, joining each
// object with its oldest log entry (objects mode) or each log entry with its object (log
// mode), until `limit` lines passed the filter or the order ends. `currentPlace` gives the
// solar-system objects ("*") their current position and magnitude.
QueryListResult fillQueryList(ObjectTable& objects, LogTable& log, const QueryRequest& request,
                              const CurrentPlaceLookup& currentPlace);

// The orbit table's bodies for a fill and the instant and site their places are for.
struct OrbitBodiesAt {
  std::shared_ptr<const std::vector<ephem::MpcOrbit>> bodies;  // none: no bodies
  ephem::ChartTime time;
  ephem::SiteConstants site;
};

// Puts the bodies' lines (see above) before the end line of a name sequence's result, in name
// order, at most request.limit of them, each passing the query filter as a solar-system
// object; a result without lines gets its end line after them. The places are computed for
// the matching bodies alone. Any thread.
void addOrbitLines(QueryListResult& result, const QueryRequest& request, const OrbitBodiesAt& orbits);

// What a selection list hands the database thread for its fill.
struct QueryListClient {
  CurrentPlaceLookup currentPlace;                // called on the database thread
  OrbitBodiesAt orbits;                           // the bodies listed by the name sequences
  std::function<void(QueryListResult)> filled;    // called on the database thread at the end
};

// UM_QUERY's work on the database thread: the fill of the query the settings hold with the
// client's orbit bodies, then
// LogDetailOpen, DatabaseBusy and ListBusy cleared, then `filled` with the lines (also when
// nothing was found, so the list can restore its pointer).
void serveQueryList(const QueryListClient& client, ObjectTable& objects = objectTable(),
                    LogTable& log = logTable());

}  // namespace vyr::db
