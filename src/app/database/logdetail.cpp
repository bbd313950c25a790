/*
 * Shows one log record in a dialog and writes, deletes or views it. openLogDetail is the way in:
 * it turns a list row into a record number, appending a record first for a row without one, reads
 * the record back and builds the dialog. The entries go by index into db::kLogFieldTexts, whose
 * offsets and widths carry the texts from the record to the entries and back. The global flags
 * follow the dialog's life: the caller sets LogDetailOpen, the constructor sets NewLogEntry for a
 * new entry, and the destructor clears both.
 */
#include "app/database/logdetail.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <ctime>

#include "app/window/clockthread.h"
#include "app/window/clocktime.h"
#include "app/database/imageviewer.h"
#include "app/database/objectdetail.h"
#include "coord/coordtext.h"
#include "db/busymarks.h"
#include "platform/messagebox.h"
#include "resources/resourceids.h"
#include "settings/settings.h"

namespace vyr::app {
namespace {

// Field indices in LogFields order; the entry of field i is IDC_LOG_FIELD_FIRST + i.
constexpr std::size_t kOBINDX = 0, kOBDATE = 1, kOBTIME = 2, kOBSEE = 3, kOBSIZE = 4, kOBPOWER = 5,
                      kOBSCOPE = 6, kOBLINE1 = 7, kOBIMAGE = 10, kOBMES = 11, kOBG = 12, kOBHER = 13,
                      kOBT = 14;

// The QPointer turns null by itself when the dialog is destroyed, so current() does not hand out a
// dead one.
QPointer<LogDetail>& currentLog() {
  static QPointer<LogDetail> log;
  return log;
}

// The field is found by its byte offset in the struct, which lets one loop serve all the fields; i
// must be below db::kLogFieldCount.
char* textOf(db::LogFields& fields, std::size_t i) {
  return reinterpret_cast<char*>(&fields) + db::kLogFieldTexts[i].offset;
}

}  // namespace

LogStamp currentLogStamp() {
  if (clockTimePublished()) {
    const ClockTime tick = latestClockTime();  // one tick's date and time together
    return {tick.localDate, tick.localTime};
  }
  // Before the clock's first tick: the real clock in the site's zone, as the tick gives it.
  ClockTickInput in;
  in.now = std::time(nullptr);
  in.zoneName = settings::programSettings().site.zoneName;
  const ClockTime now = computeClockTick(in).time;
  return {now.localDate, now.localTime};
}

LogDetail::LogDetail(ObjectDetail* detail, long recordNumber, const db::LogRecord& entry, bool newEntry)
    : DatabaseDialog(detail ? detail->parentWidget() : nullptr, res::IDD_LOG_DETAIL, "Log File Detail"),
      detail_(detail),
      recordNumber_(recordNumber) {
  currentLog() = this;
  // The flag is only set here, not cleared; onExit reads it to choose between writing and dropping
  // the entries.
  if (newEntry) db::NewLogEntry = true;

  db::LogFields shown = entry.fields;
  db::trimLogFields(shown);
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    entries_[i] = fieldEntry(i);
    entries_[i]->setText(fieldText(textOf(shown, i)));
  }
  auto label = [this](std::size_t i) { return new QLabel(QString::fromLatin1(db::kLogFieldTexts[i].name), this); };

  // The short fields in two columns, the observation's three lines under "Log Entry".
  auto* fields = new QGridLayout;
  const std::size_t left[] = {kOBINDX, kOBDATE, kOBTIME, kOBSEE, kOBSCOPE, kOBSIZE, kOBPOWER};
  const std::size_t right[] = {kOBIMAGE, kOBMES, kOBG, kOBHER, kOBT};
  int row = 0;
  for (std::size_t i : left) {
    fields->addWidget(label(i), row, 0);
    fields->addWidget(entries_[i], row++, 1, Qt::AlignLeft);
  }
  row = 0;
  for (std::size_t i : right) {
    fields->addWidget(label(i), row, 2);
    fields->addWidget(entries_[i], row++, 3, Qt::AlignLeft);
  }
  QVBoxLayout* linesLayout = nullptr;
  QWidget* lines = group("Log Entry", linesLayout);
  // These are indices 7 to 9; index 10 is already OBIMAGE, which stands in the right column.
  for (std::size_t i = kOBLINE1; i < kOBLINE1 + 3; ++i) linesLayout->addWidget(entries_[i]);

  auto* buttons = new QHBoxLayout;
  QPushButton* exit = button(res::IDC_LOG_EXIT, "E&xit");
  QPushButton* view = button(res::IDC_LOG_VIEW, "&View");
  QPushButton* update = button(res::IDC_LOG_UPDATE, "&Update");
  QPushButton* remove = button(res::IDC_LOG_DELETE, "&Delete");
  for (QPushButton* b : {exit, view, update, remove}) buttons->addWidget(b);
  connect(exit, &QPushButton::clicked, this, [this] { onExit(); });
  connect(view, &QPushButton::clicked, this, [this] { onView(); });
  connect(update, &QPushButton::clicked, this, [this] { writeAndClose(); });
  connect(remove, &QPushButton::clicked, this, [this] { onDelete(); });

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(fields);
  layout->addWidget(lines);
  layout->addLayout(buttons);
}

// detail_ is a QPointer, so it is null when the object detail was destroyed first, and the focus
// is then left alone.
LogDetail::~LogDetail() {
  db::NewLogEntry = false;
  db::LogDetailOpen = false;
  if (detail_) {
    detail_->raise();
    detail_->activateWindow();
  }
}

LogDetail* LogDetail::current() { return currentLog().data(); }

QLineEdit* LogDetail::fieldEntry(std::size_t i) {
  return entry(res::IDC_LOG_FIELD_FIRST + static_cast<int>(i), db::kLogFieldTexts[i].width);
}

db::LogFields LogDetail::readEntries() const {
  db::LogFields fields{};
  // The size passed is the field's width plus one for the closing zero.
  for (std::size_t i = 0; i < entries_.size(); ++i)
    readEntry(entries_[i], textOf(fields, i), static_cast<std::size_t>(db::kLogFieldTexts[i].width) + 1);
  return fields;
}

void LogDetail::writeAndClose() {
  const db::EditResult written = db::writeLogEntry(recordNumber_, readEntries());
  if (!written.ok()) {
    // The user's observation stays in the dialog.
    errorBox(written.error);
    return;
  }
  destroyDialog();
}

// A new entry's record has been in the table since openLogDetail appended it, so Exit writes over
// that record rather than adding one. When the write fails the dialog stays open.
void LogDetail::onExit() {
  // A new entry takes what was typed; changes to an existing one are dropped.
  if (db::NewLogEntry) {
    writeAndClose();
  } else {
    destroyDialog();
  }
}

void LogDetail::onDelete() {
  if (warningBox("You are about to delete this record.\n             Are You Sure?") != BoxAnswer::Yes) return;
  const db::EditResult deleted = db::deleteLogEntry(recordNumber_);
  if (!deleted.ok()) {
    errorBox(deleted.error);
    return;
  }
  destroyDialog();
}

// Works from the entries as they stand, so a name just typed can be viewed before Update stores
// it.
void LogDetail::onView() {
  db::LogFields fields = readEntries();
  coord::trimBlanks(fields.OBIMAGE);
  startImageViewer(settings::programSettings().imageDirectory + fields.OBIMAGE);
}

// LogDetailOpen is already set on entry, so each early return has to clear it, or no log line
// could be opened again. Once the dialog exists, its destructor does so.
void openLogDetail(ObjectDetail* detail, int row, Placement where) {
  long recordNumber = detail->logRecordAt(row);
  const bool newEntry = recordNumber == 0;
  if (newEntry) {
    // The entry exists from now on, holding the object's name and the moment.
    const LogStamp stamp = currentLogStamp();
    const db::EditResult added = db::appendLogEntry(detail->nameAsRead(), stamp.date, stamp.time);
    if (!added.ok()) {
      errorBox(added.error);
      db::LogDetailOpen = false;
      return;
    }
    recordNumber = added.recordNumber;
    // The list learns the record number before the dialog opens, so a later double click on this
    // line finds the new record instead of adding another.
    detail->logEntryAdded(row, recordNumber, stamp.date);
  }
  std::optional<db::LogRecord> entry = db::readLogEntry(recordNumber);
  if (!entry) {
    errorBox("d4go(VYRLOGF) failed");
    db::LogDetailOpen = false;
    return;
  }
  if (entry->deleted) {
    if (warningBox("This record has been marked for deletion.\nDo you wish to recall the record?") != BoxAnswer::Yes) {
      db::LogDetailOpen = false;
      return;
    }
    // The record read above still carries its deleted mark; the dialog uses only its fields.
    const db::EditResult recalled = db::recallLogEntry(recordNumber);
    if (!recalled.ok()) errorBox(recalled.error);
  }
  auto* log = new LogDetail(detail, recordNumber, *entry, newEntry);
  log->adjustSize();
  showAt(log, placedAgainst(log->parentWidget() ? log->parentWidget() : log, log->size(), where));
}

void focusLogDetail() {
  if (LogDetail* log = LogDetail::current()) {
    log->raise();
    log->activateWindow();
  }
}

}  // namespace vyr::app
