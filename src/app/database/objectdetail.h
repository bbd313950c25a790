// The "Database Detail" dialog (IDD_OBJECT_DETAIL): one VyrData record in its 14 entries,
// labelled in words, the dates of the object's log entries (deleted ones struck through) with
// an "Add Entry" line, and Exit, Center, Slew, Update, Add and Delete. A double click on a log
// date opens the log detail dialog. At most one exists; it holds DatabaseBusy from its opening
// to its destruction. Every entry is checked (db/fieldchecks.h) and converted to the table's
// code page before anything is written; a refusal names the field and keeps what was typed.
// The Sun's, Moon's and planets' records (DDSPLY "*") are shown read-only, without Update,
// Add and Delete: the program rewrites them itself.
//
//   if (openObjectDetail(object, listDialog, {HorizontalSide::Right, VerticalSide::Top}) ==
//       DetailOpening::Failed) errorBox(kUnreadableObject);
//
// Thread: GUI only.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include <QPointer>

#include "app/database/databasedialogbase.h"
#include "app/database/databasechanges.h"
#include "app/window/keptobjects.h"
#include "db/recordedits.h"

namespace vyr::app {

class ObjectDetail : public DatabaseDialog {
 public:
  ObjectDetail(const ListObject& object, const db::ObjectRecord& record, QWidget* opener, Placement where);
  ~ObjectDetail() override;  // clears DatabaseBusy; the opener gets the focus back

  // The open detail dialog, or null.
  static ObjectDetail* current();

  // For the log detail: the object's name as read when the dialog was made (a new entry
  // takes it, whatever the DNAME1 entry holds now), the record of a log line (0 for "Add
  // Entry"), where this dialog stands, and a new entry's line, inserted before "Add Entry"
  // while fewer than 256 entries are listed.
  const std::string& nameAsRead() const { return nameAsRead_; }
  long logRecordAt(int row) const;
  Placement placement() const { return where_; }
  void logEntryAdded(int row, long recordNumber, std::string_view obdate);

 protected:
  void closeRequested() override;

 private:
  // The entries as field texts; nothing (after an error box naming the field, whose entry
  // gets the focus) when one cannot be stored as typed or would not read back.
  std::optional<db::ObjectFields> readEntries();
  void refuse(std::size_t field, const std::string& why);
  void placeOf(const db::ObjectFields& fields, float& raHours, float& decDegrees) const;
  void followLogChange(const LogChange& change);
  void onAdd();
  void onUpdate();
  void onDelete();
  void onCentre(bool slew);
  void onLogLine(int row);
  // While the log detail is open the tables are its: the focus goes there.
  bool logDetailOpen() const;

  ListObject object_;
  std::string nameAsRead_;
  bool computedBody_;
  db::CodePage codePage_;
  int liveEntries_ = 0;  // listed entries not marked deleted
  std::vector<long> logRecords_;  // the listed entries; row logRecords_.size() is "Add Entry"
  std::array<QLineEdit*, db::kObjectFieldCount> entries_{};
  QListWidget* logList_;
  QPointer<QWidget> opener_;
  Placement where_;
};

enum class DetailOpening {
  Opened,    // the dialog is open
  Declined,  // the record is marked deleted and the user kept it so: no dialog
  Failed,    // the record cannot be read (or the tables are not open): no dialog
};

// The error box of an object whose record cannot be read.
inline constexpr const char* kUnreadableObject = "The object could not be read from the database.";

// Opens the detail dialog for the object, placed against the main window. The opener has set
// DatabaseBusy and ListBusy; a declined recall clears DatabaseBusy as the dialog's end does.
DetailOpening openObjectDetail(const ListObject& object, QWidget* opener, Placement where);

// Moves the focus to the open detail dialog; nothing when none is open.
void focusObjectDetail();

}  // namespace vyr::app
