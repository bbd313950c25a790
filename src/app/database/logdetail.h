// The "Log File Detail" dialog (2400): one VyrLogf entry in its 15 entries, with Exit,
// Update, Delete and View (the entry's picture in the image viewer). Opened from the object
// detail's log list; on "Add Entry" it first appends the new entry, stamped with the clock's
// date and time. At most one exists (LogDetailOpen).
//
// Thread: GUI only.
#pragma once

#include <array>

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
  void closeRequested() override { destroyDialog(); }

 private:
  QLineEdit* fieldEntry(std::size_t i);
  db::LogFields readEntries() const;
  // Update, and Exit of a new entry: the entries written; the dialog stays on a failure.
  void writeAndClose();
  void onExit();
  void onDelete();
  void onView();

  QPointer<ObjectDetail> detail_;
  long recordNumber_;
  std::array<QLineEdit*, db::kLogFieldCount> entries_{};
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
