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
// Thread: the fill runs on the database thread (or a test's own); it uses the tables alone
// while DatabaseBusy is set.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/objectfilter.h"
#include "db/tables.h"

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
  std::int32_t recordNumber;  // the line's VyrData record; 0 on the end line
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

// What a selection list hands the database thread for its fill.
struct QueryListClient {
  CurrentPlaceLookup currentPlace;                // called on the database thread
  std::function<void(QueryListResult)> filled;    // called on the database thread at the end
};

// UM_QUERY's work on the database thread: the fill of the query the settings hold, then
// LogDetailOpen, DatabaseBusy and ListBusy cleared, then `filled` with the lines (also when
// nothing was found, so the list can restore its pointer).
void serveQueryList(const QueryListClient& client, ObjectTable& objects = objectTable(),
                    LogTable& log = logTable());

}  // namespace vyr::db
