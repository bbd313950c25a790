// The record work of the object and log detail dialogs on the open tables: reading a record
// and the object's log entries, recalling, appending, updating and deleting. Every write is
// made at once (the record and its tags), so an edit that reports success is in the files.
//
//   if (auto r = vyr::db::readObjectRecord(12420)) show(r->fields);
//   vyr::db::EditResult w = vyr::db::updateObject(12420, edited, nameAsRead);
//   if (!w.ok()) vyr::errorBox(w.error);    // "The object could not be saved ..."; nothing changed
//
// Thread: main thread, while the dialog holds DatabaseBusy (busymarks.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/tables.h"

namespace vyr::db {

// The detail dialog's table of listed log entries holds this many numbers (and a 0 for the
// "Add Entry" line).
inline constexpr std::size_t kMaxLogEntries = 256;

struct EditResult {
  const char* error = nullptr;  // the error box's text; null on success
  long recordNumber = 0;        // the record written or appended
  bool ok() const { return error == nullptr; }
};

struct ObjectRecord {
  ObjectFields fields;  // as loaded: full widths, trailing blanks kept
  bool deleted;
};
struct LogRecord {
  LogFields fields;
  bool deleted;
};

// VyrData record `recordNumber`, with the tags DNAME1 and OBINDX1 selected for what follows.
// Nothing when the table is not open or has no such record.
std::optional<ObjectRecord> readObjectRecord(long recordNumber, ObjectTable& objects = objectTable(),
                                             LogTable& log = logTable());

// One line of the detail dialog's log list.
struct LogEntryLine {
  long recordNumber;
  std::string line;
  bool deleted;  // marked deleted: listed so that it can be recalled
};
// The log entries of the object whose DNAME1 is `name` (all 18 characters count), ordered by
// their real date (shownDate's window) and time, then those marked deleted: at most
// kMaxLogEntries of them.
std::vector<LogEntryLine> listLogEntries(std::string_view name, LogTable& log = logTable());

// A log-date line: 15 characters, the date with its four-digit year at column 2, "*" at
// column 1 when the date is blank.
std::string logDateLine(std::string_view obdate);

// With VyrLogf in the order OBINDX1: seeks the oldest entry linked to the object whose DNAME1
// is `key` (18 characters); false when the record reached is not one of its entries.
bool seekFirstEntryOf(LogTable& log, std::string_view key);

// The name as a key: cut or blank-padded to the 18 characters of DNAME1 and OBINDX.
std::string nameKey(std::string_view name);

// Clears the deletion mark of the record and writes it.
EditResult recallObject(long recordNumber, ObjectTable& objects = objectTable());
// Appends the texts as a new record (its error: "The object could not be added to the database."); recordNumber is the new record's.
EditResult appendObject(const ObjectFields& fields, ObjectTable& objects = objectTable());
// Writes the texts to the record (its error: "The object could not be saved in the database."). When DNAME1 differs from
// `nameAsRead`, the object's log entries (OBINDX = nameAsRead) are renamed with it in the
// same step: on any failure the record and every entry are left as they were.
EditResult updateObject(long recordNumber, const ObjectFields& fields, std::string_view nameAsRead,
                        ObjectTable& objects = objectTable(), LogTable& log = logTable());
// Marks the record deleted and writes it (its error: "The object could not be saved in the database.").
EditResult deleteObject(long recordNumber, ObjectTable& objects = objectTable());

// Appends an entry holding only the object's name, the date and the time
// (its error: "The observation could not be added to the log.").
EditResult appendLogEntry(std::string_view name, std::string_view date, std::string_view time,
                          LogTable& log = logTable());
// VyrLogf record `recordNumber`; nothing when it cannot be read.
std::optional<LogRecord> readLogEntry(long recordNumber, LogTable& log = logTable());
EditResult recallLogEntry(long recordNumber, LogTable& log = logTable());
// Writes the texts to the entry (its error: "The observation could not be saved in the log.").
EditResult writeLogEntry(long recordNumber, const LogFields& fields, LogTable& log = logTable());
EditResult deleteLogEntry(long recordNumber, LogTable& log = logTable());

}  // namespace vyr::db
