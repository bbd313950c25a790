/*
 * Shows one object record with its log entries and carries the user's edits to the object table
 * and the chart. openObjectDetail reads the record, offers to recall a deleted one and builds the
 * dialog. Add, Update, Center and Slew take the place from the entries as typed, and placeOf
 * checks it before it goes anywhere. Where both table and chart change, the table goes first. Add,
 * Update, Delete and closing are refused while a log detail is open. DatabaseBusy is held for the
 * dialog's life, and the destructor clears it.
 */
#include "app/database/objectdetail.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>

#include "app/database/risesetblock.h"
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>

#include "app/window/chartcentre.h"
#include "app/database/logdetail.h"
#include "app/database/skyplaceblock.h"
#include "app/window/slewrequest.h"
#include "coord/coordtext.h"
#include "db/busymarks.h"
#include "platform/messagebox.h"
#include "resources/resourceids.h"

namespace vyr::app {
namespace {

constexpr const char* kAddEntryLine = "Add Entry";
constexpr std::size_t kDRA = 6, kDDEC = 7;  // entries of the place

QPointer<ObjectDetail>& currentDetail() {
  static QPointer<ObjectDetail> detail;
  return detail;
}

char* textOf(db::ObjectFields& fields, std::size_t i) {
  return reinterpret_cast<char*>(&fields) + db::kObjectFieldTexts[i].offset;
}

}  // namespace

// nameAsRead_ is taken from the record before trimming and keeps that spelling when the name is
// edited: the log entries are listed by it, and updateObject is given it beside the new fields.
ObjectDetail::ObjectDetail(const ListObject& object, const db::ObjectRecord& record, QWidget* opener,
                           Placement where)
    : DatabaseDialog(opener ? opener->parentWidget() : nullptr, res::IDD_OBJECT_DETAIL, "Database Detail"),
      object_(object),
      nameAsRead_(record.fields.DNAME1),
      opener_(opener),
      where_(where) {
  currentDetail() = this;

  auto* fields = new QGridLayout;
  db::ObjectFields shown = record.fields;
  db::trimObjectFields(shown);
  // Without a kept object or a place for the moment, the record's own texts stay in the entries.
  if (shown.DDSPLY[0] == '*' && object_.kept != nullptr) {
    // A body of the solar system: its place and magnitude of the moment, not the record's
    // placeholders.
    if (const auto now = keptPlace(object_.recordNumber)) {
      coord::formatRa(now->raHours, shown.DRA);
      coord::formatDec(now->decDegrees, shown.DDEC);
      std::snprintf(shown.DMAG1, sizeof shown.DMAG1, "%s", db::magnitudeText(now->magnitude).c_str());
    }
  }
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const db::FieldText& f = db::kObjectFieldTexts[i];
    entries_[i] = entry(res::IDC_DETAIL_FIELD_FIRST + static_cast<int>(i), f.width);
    entries_[i]->setText(fieldText(textOf(shown, i)));
    fields->addWidget(new QLabel(QString::fromLatin1(f.name), this), static_cast<int>(i), 0);
    fields->addWidget(entries_[i], static_cast<int>(i), 1, Qt::AlignLeft);
  }

  // logRecords_ runs parallel to the list's rows but is one shorter, as the closing "Add Entry"
  // line has no record. logRecordAt rests on this.
  logList_ = listBox(res::IDC_DETAIL_LOG_LIST);
  for (const db::LogEntryLine& line : db::listLogEntries(nameAsRead_)) {
    logRecords_.push_back(line.recordNumber);
    logList_->addItem(fieldText(line.line));
  }
  logList_->addItem(QString::fromLatin1(kAddEntryLine));
  logList_->setFixedWidth(logList_->fontMetrics().horizontalAdvance(QString(18, QLatin1Char('0'))) +
                          logList_->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 12);
  connect(logList_, &QListWidget::itemDoubleClicked, this,
          [this](QListWidgetItem* item) { onLogLine(logList_->row(item)); });

  auto* buttons = new QHBoxLayout;
  QPushButton* exit = button(res::IDC_DETAIL_EXIT, "E&xit");
  QPushButton* centre = button(res::IDC_DETAIL_CENTER, "&Center");
  QPushButton* slew = button(res::IDC_DETAIL_SLEW, "&Slew");
  QPushButton* update = button(res::IDC_DETAIL_UPDATE, "&Update");
  QPushButton* add = button(res::IDC_DETAIL_ADD, "&Add");
  QPushButton* remove = button(res::IDC_DETAIL_DELETE, "&Delete");
  for (QPushButton* b : {exit, centre, slew, update, add, remove}) buttons->addWidget(b);
  connect(exit, &QPushButton::clicked, this, [this] { closeRequested(); });
  connect(centre, &QPushButton::clicked, this, [this] { onCentre(false); });
  connect(slew, &QPushButton::clicked, this, [this] { onCentre(true); });
  connect(update, &QPushButton::clicked, this, [this] { onUpdate(); });
  connect(add, &QPushButton::clicked, this, [this] { onAdd(); });
  connect(remove, &QPushButton::clicked, this, [this] { onDelete(); });

  auto* top = new QHBoxLayout;
  top->addLayout(fields);
  top->addWidget(logList_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  // Rise, transit and set today: a block of its own.
  layout->addWidget(riseTransitSetBlock(this, shown));
  // Where the object stands at the chart's time: a block of its own.
  layout->addWidget(new SkyPlaceBlock(nameAsRead_, object_.raHours, object_.decDegrees, this));
  layout->addLayout(buttons);
}

// Clearing DatabaseBusy here covers every way the dialog can close. Without an opener the focus is
// not moved.
ObjectDetail::~ObjectDetail() {
  db::DatabaseBusy = false;
  if (opener_) {
    opener_->activateWindow();
    opener_->setFocus();
  }
}

ObjectDetail* ObjectDetail::current() { return currentDetail().data(); }

// A row without a record gives 0, which callers take as "Add Entry": with three entries listed,
// rows 0 to 2 give their numbers and row 3 gives 0.
long ObjectDetail::logRecordAt(int row) const {
  if (row < 0 || static_cast<std::size_t>(row) >= logRecords_.size()) return 0;
  return logRecords_[static_cast<std::size_t>(row)];
}

void ObjectDetail::logEntryAdded(int row, long recordNumber, std::string_view obdate) {
  // The table of listed entries has room for 256; beyond that the log detail keeps its
  // entry's number itself.
  if (logRecords_.size() >= db::kMaxLogEntries) return;
  // The new line goes in ahead of "Add Entry": with three entries, row 3 gives at = 3 and "Add
  // Entry" moves down to row 4. A row out of range is pulled to the nearest end, and the same
  // index serves both containers to keep them in step.
  const std::size_t at = std::min(static_cast<std::size_t>(std::max(row, 0)), logRecords_.size());
  logRecords_.insert(logRecords_.begin() + static_cast<std::ptrdiff_t>(at), recordNumber);
  logList_->insertItem(static_cast<int>(at), fieldText(db::newLogDateLine(obdate)));
}

// More than a question: an open log detail is also brought to the front, so a refused click shows
// the user what has to be closed first.
bool ObjectDetail::logDetailOpen() const {
  if (!db::LogDetailOpen) return false;
  focusLogDetail();
  return true;
}

void ObjectDetail::closeRequested() {
  if (logDetailOpen()) return;
  destroyDialog();
}

db::ObjectFields ObjectDetail::readEntries() const {
  db::ObjectFields fields{};
  for (std::size_t i = 0; i < entries_.size(); ++i)
    readEntry(entries_[i], textOf(fields, i), static_cast<std::size_t>(db::kObjectFieldTexts[i].width) + 1);
  return fields;
}

// Both numbers are filled in even when the result is false, so callers must test it before they
// use them.
bool ObjectDetail::placeOf(const db::ObjectFields& fields, float& raHours, float& decDegrees) {
  raHours = coord::parseRa(fields.DRA);
  decDegrees = coord::parseDec(fields.DDEC);
  if (placeInRange(raHours, decDegrees)) return true;
  // Nothing outside the sky goes to the catalogue, the chart or the telescope.
  const bool raOutside = !placeInRange(raHours, 0.0f);
  // The right ascension was tested with a declination of 0, so a failure there is its own. When
  // both are outside, DRA is the one reported.
  errorBox(raOutside ? "DRA must lie between 00:00:00.0 and 24:00:00.0"
                     : "DDEC must lie between -90:00:00 and +90:00:00");
  entries_[raOutside ? kDRA : kDDEC]->setFocus();
  return false;
}

// The place is checked before the question is asked, and the record is appended before the chart
// object is made, which needs its record number. A No or a failed append leaves the dialog open
// with what was typed.
void ObjectDetail::onAdd() {
  if (logDetailOpen()) return;
  const db::ObjectFields fields = readEntries();
  float ra, dec;
  if (!placeOf(fields, ra, dec)) return;
  if (warningBox("You are about to add a record to VyrData.\n             Are You Sure?") != BoxAnswer::Yes) return;
  const db::EditResult added = db::appendObject(fields);
  if (!added.ok()) {
    errorBox(added.error);
    return;
  }
  // A full catalogue keeps the record without a chart object.
  addKeptObject(static_cast<std::int32_t>(added.recordNumber), fields, ra, dec);
  destroyDialog();
}

// Writes without asking first, unlike Add and Delete. The chart object moves only after the table
// has taken the record, so a failed write leaves the chart as it was.
void ObjectDetail::onUpdate() {
  if (logDetailOpen()) return;
  const db::ObjectFields fields = readEntries();
  float ra, dec;
  if (!placeOf(fields, ra, dec)) return;
  const db::EditResult written = db::updateObject(object_.recordNumber, fields, nameAsRead_);
  if (!written.ok()) {
    errorBox(written.error);
    return;
  }
  // The chart moves it at its next drawing; other changes show after a restart.
  if (object_.kept != nullptr) moveKeptObject(*object_.kept, ra, dec);
  destroyDialog();
}

void ObjectDetail::onDelete() {
  if (logDetailOpen()) return;
  // Log entries are tied to an object by its name, so deleting the object would leave them without
  // one.
  if (!logRecords_.empty()) {
    errorBox("Record contains attached VYRLOGF records.\n             Cannot Delete");
    return;
  }
  if (warningBox("You are about to delete this record.\n             Are You Sure?") != BoxAnswer::Yes) return;
  const db::EditResult deleted = db::deleteObject(object_.recordNumber);
  if (!deleted.ok()) {
    errorBox(deleted.error);
    return;
  }
  if (object_.kept != nullptr) markKeptObjectDeleted(*object_.kept);
  destroyDialog();
}

// Uses the place as typed, stored or not, and keeps the dialog open. An open log detail does not
// hold it up.
void ObjectDetail::onCentre(bool slew) {
  float ra, dec;
  if (!placeOf(readEntries(), ra, dec)) return;
  if (slew) {
    requestSlew(ra, dec);
  } else {
    centreChartOn(ra, dec);
  }
}

void ObjectDetail::onLogLine(int row) {
  if (db::LogDetailOpen) return;
  // The flag goes up before the question, so a double click that arrives while the box is open is
  // ignored. After a Yes, openLogDetail clears it on failure, otherwise LogDetail's destructor
  // does.
  db::LogDetailOpen = true;
  if (logRecordAt(row) == 0 &&
      warningBox("You are about to add a record to VyrLogf.\n             Are You Sure?") != BoxAnswer::Yes) {
    db::LogDetailOpen = false;
    return;
  }
  // On this dialog's side, at the other end.
  const VerticalSide level = where_.level == VerticalSide::Top ? VerticalSide::Bottom : VerticalSide::Top;
  openLogDetail(this, row, {where_.side, level});
}

// Declined clears DatabaseBusy, since no dialog will exist to do it; Failed leaves the flag as it
// was, for the caller to deal with.
DetailOpening openObjectDetail(const ListObject& object, QWidget* opener, Placement where) {
  const std::optional<db::ObjectRecord> record = db::readObjectRecord(object.recordNumber);
  if (!record) return DetailOpening::Failed;
  if (record->deleted) {
    if (warningBox("This record has been marked for deletion.\nDo you wish to recall the record?") != BoxAnswer::Yes) {
      db::DatabaseBusy = false;
      return DetailOpening::Declined;
    }
    const db::EditResult recalled = db::recallObject(object.recordNumber);
    if (!recalled.ok()) errorBox(recalled.error);
  }
  // The record was read before any recall, so its deleted mark may be out of date; the dialog uses
  // only its fields.
  auto* detail = new ObjectDetail(object, *record, opener, where);
  detail->adjustSize();
  showAt(detail, placedAgainst(detail->parentWidget() ? detail->parentWidget() : detail, detail->size(), where));
  return DetailOpening::Opened;
}

void focusObjectDetail() {
  if (ObjectDetail* detail = ObjectDetail::current()) {
    detail->raise();
    detail->activateWindow();
  }
}

}  // namespace vyr::app
