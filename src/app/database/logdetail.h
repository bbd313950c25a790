// The "Log File Detail" dialog (IDD_LOG_DETAIL): one VyrLogf entry in its 15 entries,
// labelled in words, with Exit, Update, Delete, View (the entry's picture in the image
// viewer) and Browse (a picture copied into the image folder under a name that fits). Opened
// from the object detail's log list; on "Add Entry" it first appends the new entry, stamped
// with the clock's date and time. At most one exists (LogDetailOpen). The date is shown with
// its four-digit year and stored as before; every entry is checked before it is written, a
// note too long for its line goes on in the next, and Exit asks before dropping changes.
//
// Thread: GUI only.
#pragma once

#include <array>
#include <optional>
#include <string>

#include <QString>

#include <QPointer>

#include "app/database/databasedialogbase.h"
#include "db/recordedits.h"

namespace vyr::app {

class ObjectDetail;

class LogDetail : public DatabaseDialog {
 public:
  LogDetail(ObjectDetail* detail, long recordNumber, const db::LogRecord& entry, bool newEntry);
  ~LogDetail() override;  // clears NewLogEntry and LogDetailOpen; the detail gets the focus

  static LogDetail* current();
  long recordNumber() const { return recordNumber_; }

 protected:
  // Esc and the window's close: edits are saved or dropped as the user says.
  void closeRequested() override;

 private:
  QLineEdit* fieldEntry(std::size_t i);
  // The entries as field texts; nothing (after an error box naming the field, whose entry
  // gets the focus) when one cannot be stored as typed.
  std::optional<db::LogFields> readEntries();
  void refuse(std::size_t field, const std::string& why);
  // The note's lines, each continued in the next where it is too long; false (refused)
  // when the three lines cannot hold it.
  bool flowNote();
  // The picture at `path` copied into the image folder; its name in the Image entry.
  bool adoptImage(const std::string& path);
  // Whether an entry differs from what the dialog showed.
  bool edited() const;
  // Update, and Exit of a new entry: the entries written; the dialog stays on a failure.
  void writeAndClose();
  void onExit();
  void onDelete();
  void onView();
  void onBrowse();

  QPointer<ObjectDetail> detail_;
  long recordNumber_;
  db::CodePage codePage_;
  std::array<QLineEdit*, db::kLogFieldCount> entries_{};
  std::array<QString, db::kLogFieldCount> shownTexts_{};
};

// Opens the log detail for line `row` of the detail's log list ("Add Entry" appends the new
// entry first), placed against the main window. The caller has set LogDetailOpen; when the
// entry cannot be appended or read, or the user leaves it deleted, the message has been
// shown, LogDetailOpen is clear again and no dialog opens.
void openLogDetail(ObjectDetail* detail, int row, Placement where);

// Moves the focus to the open log detail; nothing when none is open.
void focusLogDetail();

// The date and time texts a new entry is stamped with: the clock's of its last tick
// ("%y%m%d", "%H:%M %Z").
struct LogStamp {
  std::string date, time;
};
LogStamp currentLogStamp();

}  // namespace vyr::app
