/*
 * Reads and edits records of the object and log tables. Existing records are changed through
 * rewrite, which moves to the record, changes its buffer, writes it and puts the buffer back if
 * the write fails; new ones are started, blanked, filled and appended. Log entries belong to an
 * object by the text of its name alone, so updateObject renames them first and the object second.
 * In an edit's result a null first value means success.
 */
#include "db/recordedits.h"

#include <algorithm>
#include <cstdint>

namespace vyr::db {
namespace {

constexpr std::size_t kNameChars = sizeof(ObjectFields::DNAME1) - 1;
static_assert(sizeof(ObjectFields::DNAME1) == sizeof(LogFields::OBINDX), "the log links by the whole name");

constexpr const char* kObjectWriteError = "d4write(VYRDATA) error";
constexpr const char* kLogWriteError = "d4write(VYRLOGF) error";

// A table that is not open or has no index is left as it is, which lets readObjectRecord work
// without the log.
template <std::size_t N>
void selectTag(OpenTable<N>& t, std::string_view name) {
  if (t.isOpen() && t.index != nullptr) xbase::d4tagSelect(*t.table, xbase::d4tag(*t.table, name));
}

// Moves to the record, changes its buffer, and writes it with its tags. When the write fails
// the buffer is put back as it was read, so no later move writes the refused change.
template <std::size_t N, typename Change, typename Undo>
bool rewrite(OpenTable<N>& t, long recordNumber, Change change, Undo undo) {
  if (!t.isOpen() || xbase::d4go(*t.table, recordNumber) != 0) return false;
  change();
  if (xbase::d4write(*t.table, recordNumber) == 0) return true;
  undo();
  return false;
}

// The deletion mark is changed in the record's buffer like a field, so deleting and recalling take
// the same move, change and write.
template <std::size_t N>
bool rewriteMark(OpenTable<N>& t, long recordNumber, bool deleted) {
  auto mark = [&t](bool on) {
    if (on) {
      xbase::d4delete(*t.table);
    } else {
      xbase::d4recall(*t.table);
    }
  };
  return rewrite(t, recordNumber, [&] { mark(deleted); }, [&] { mark(!deleted); });
}

bool renameEntry(LogTable& log, long recordNumber, const std::string& name) {
  xbase::Field& obindx = *log.fields[0];
  std::string before;
  return rewrite(
      log, recordNumber,
      [&] {
        // Read inside the change, when rewrite has already moved to the entry; earlier the buffer
        // could hold another record.
        before = std::string(xbase::f4str(obindx));
        xbase::f4assign(obindx, name);
      },
      [&] { xbase::f4assign(obindx, before); });
}

// The entries renamed in one change of the log: all of them, or (false) none.
bool renameEntries(LogTable& log, const std::vector<long>& entries, const std::string& name) {
  // Also covers a log that is not open: walkEntriesOf finds no entries then, and log.table is not
  // touched.
  if (entries.empty()) return true;
  if (xbase::d4changeStart(*log.table) != 0) return false;
  for (long entry : entries) {
    if (!renameEntry(log, entry, name)) {
      xbase::d4changeAbandon(*log.table);
      return false;
    }
  }
  return xbase::d4changeCommit(*log.table) == 0;
}

// A seek may stop at the next greater key, so the text decides. The key must come from nameKey to
// have the compared length: M3 filled with blanks does not match M31.
bool onEntryOf(LogTable& log, int code, std::string_view key) {
  return code >= 0 && code != xbase::r4eof && xbase::f4str(*log.fields[0]).substr(0, kNameChars) == key;
}

// Calls visit() on each entry linked to the name (at most `most`), in OBINDX1 order.
template <typename Visit>
void walkEntriesOf(LogTable& log, const std::string& key, std::size_t most, Visit visit) {
  if (!log.isOpen() || log.index == nullptr) return;
  selectTag(log, "OBINDX1");
  bool on = seekFirstEntryOf(log, key);
  // visit() must neither move the log nor change OBINDX, since the skip goes on from the current
  // entry in the tag's order.
  for (std::size_t n = 0; n < most && on; ++n) {
    visit();
    on = onEntryOf(log, xbase::d4skip(*log.table, 1), key);
  }
}

void setText(char* field, std::size_t size, std::string_view text) {
  const std::size_t n = std::min(text.size(), size - 1);
  std::copy_n(text.data(), n, field);
  field[n] = '\0';
}

}  // namespace

bool seekFirstEntryOf(LogTable& log, std::string_view key) {
  return log.isOpen() && onEntryOf(log, xbase::d4seek(*log.table, key), key);
}

std::string nameKey(std::string_view name) {
  // Cut or filled with blanks to the field's width, so M31 as typed and M31 as read with its
  // trailing blanks give the same key.
  std::string key(name.substr(0, std::min(name.size(), kNameChars)));
  key.resize(kNameChars, ' ');
  return key;
}

std::optional<ObjectRecord> readObjectRecord(long recordNumber, ObjectTable& objects, LogTable& log) {
  if (!objects.isOpen()) return std::nullopt;
  selectTag(objects, "DNAME1");
  selectTag(log, "OBINDX1");
  if (xbase::d4go(*objects.table, recordNumber) != 0) return std::nullopt;
  ObjectRecord r{};
  loadObjectFields(objects, r.fields);
  r.deleted = xbase::d4deleted(*objects.table);
  return r;
}

std::vector<LogEntryLine> listLogEntries(std::string_view name, LogTable& log) {
  std::vector<LogEntryLine> lines;
  LogFields entry{};
  walkEntriesOf(log, nameKey(name), kMaxLogEntries, [&] {
    loadLogFields(log, entry);
    lines.push_back({xbase::d4recno(*log.table), logDateLine(entry.OBDATE)});
  });
  return lines;
}

std::string logDateLine(std::string_view obdate) {
  std::string line(15, ' ');
  // The date 240115 fills columns 2 to 7, and its 4 in column 3 keeps the star away; six blanks
  // give a star in column 1.
  line.replace(2, std::min<std::size_t>(obdate.size(), 6), obdate.substr(0, 6));
  if (line[3] == ' ') line[1] = '*';
  return line;
}

std::string newLogDateLine(std::string_view obdate) {
  std::string line(49, ' ');
  // Here the date starts at column 3, so the test reads its first character and the star goes to
  // column 2.
  line.replace(3, std::min<std::size_t>(obdate.size(), 6), obdate.substr(0, 6));
  if (line[3] == ' ') line[2] = '*';
  return line;
}

EditResult recallObject(long recordNumber, ObjectTable& objects) {
  if (!rewriteMark(objects, recordNumber, false)) return {kObjectWriteError};
  return {nullptr, recordNumber};
}

EditResult appendObject(const ObjectFields& fields, ObjectTable& objects) {
  if (!objects.isOpen() || xbase::d4append_start(*objects.table, 1) != 0) return {"d4append_start(VYRDATA) failed"};
  // Without the blanking, text of the record last in the buffer could remain in fields that
  // storeObjectFields does not set.
  xbase::d4blank(*objects.table);
  storeObjectFields(objects, fields);
  if (xbase::d4append(*objects.table) != 0) return {"d4append(VYRDATA) failed"};
  return {nullptr, xbase::d4recno(*objects.table)};
}

EditResult updateObject(long recordNumber, const ObjectFields& fields, std::string_view nameAsRead,
                        ObjectTable& objects, LogTable& log) {
  const std::string oldName = nameKey(nameAsRead);
  const std::string newName = nameKey(fields.DNAME1);
  // A renamed object takes its log entries with it: they link by the whole name.
  std::vector<long> renamed;
  bool failed = false;
  // Names that are equal once cut and filled leave the log alone.
  if (newName != oldName) {
    std::vector<long> linked;
    // The record numbers are gathered first and the entries renamed afterwards: a rename within
    // the walk would move the entry in the very order being walked.
    walkEntriesOf(log, oldName, SIZE_MAX, [&] { linked.push_back(xbase::d4recno(*log.table)); });
    failed = !renameEntries(log, linked, newName);
    if (!failed) renamed = linked;
  }
  if (!failed) {
    ObjectFields before{};
    const bool written = rewrite(
        objects, recordNumber,
        [&] {
          loadObjectFields(objects, before);
          storeObjectFields(objects, fields);
        },
        [&] { storeObjectFields(objects, before); });
    if (written) return {nullptr, recordNumber};
  }
  // If the log refused the change, `renamed` is empty and this does nothing. If the object could
  // not be written, the entries already committed are given the old name again, for otherwise they
  // would link to a name the object does not have.
  renameEntries(log, renamed, oldName);
  return {failed ? kLogWriteError : kObjectWriteError};
}

EditResult deleteObject(long recordNumber, ObjectTable& objects) {
  if (!rewriteMark(objects, recordNumber, true)) return {kObjectWriteError};
  return {nullptr, recordNumber};
}

EditResult appendLogEntry(std::string_view name, std::string_view date, std::string_view time, LogTable& log) {
  if (!log.isOpen() || xbase::d4append_start(*log.table, 1) != 0) return {"d4append_start(VYRLOGF) failed"};
  xbase::d4blank(*log.table);
  LogFields entry{};
  loadLogFields(log, entry);  // all blanks
  setText(entry.OBINDX, sizeof entry.OBINDX, name);
  setText(entry.OBDATE, sizeof entry.OBDATE, date);
  setText(entry.OBTIME, sizeof entry.OBTIME, time);
  storeLogFields(log, entry);
  if (xbase::d4append(*log.table) != 0) return {"d4append(VYRLOGF) failed"};
  const long recordNumber = xbase::d4recno(*log.table);
  if (recordNumber < 1) return {"d4recno(VYRLOGF) failed"};
  return {nullptr, recordNumber};
}

// A deleted entry is read too, with `deleted` set; nullopt means that the log is not open or the
// move failed.
std::optional<LogRecord> readLogEntry(long recordNumber, LogTable& log) {
  if (!log.isOpen() || xbase::d4go(*log.table, recordNumber) != 0) return std::nullopt;
  LogRecord r{};
  loadLogFields(log, r.fields);
  r.deleted = xbase::d4deleted(*log.table);
  return r;
}

EditResult recallLogEntry(long recordNumber, LogTable& log) {
  if (!rewriteMark(log, recordNumber, false)) return {kLogWriteError};
  return {nullptr, recordNumber};
}

EditResult writeLogEntry(long recordNumber, const LogFields& fields, LogTable& log) {
  LogFields before{};
  // `before` is filled after the move and ahead of the new texts, so the undo restores what this
  // very record held.
  const bool written = rewrite(
      log, recordNumber,
      [&] {
        loadLogFields(log, before);
        storeLogFields(log, fields);
      },
      [&] { storeLogFields(log, before); });
  if (!written) return {kLogWriteError};
  return {nullptr, recordNumber};
}

EditResult deleteLogEntry(long recordNumber, LogTable& log) {
  if (!rewriteMark(log, recordNumber, true)) return {kLogWriteError};
  return {nullptr, recordNumber};
}

}  // namespace vyr::db
