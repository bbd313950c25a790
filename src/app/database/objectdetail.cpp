#include "app/database/objectdetail.h"

#include <QFont>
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

#include "app/database/databasechanges.h"
#include "app/database/logdetail.h"
#include "app/window/chartcentre.h"
#include "app/database/skyplaceblock.h"
#include "app/window/slewrequest.h"
#include "coord/coordtext.h"
#include "db/busymarks.h"
#include "db/fieldchecks.h"
#include "platform/messagebox.h"
#include "resources/resourceids.h"

namespace vyr::app {
namespace {

constexpr const char* kAddEntryLine = "Add Entry";
constexpr std::size_t kDRA = objectField("DRA"), kDDEC = objectField("DDEC");
constexpr int kLogLineChars = 24;  // a date line and its deletion mark

QPointer<ObjectDetail>& currentDetail() {
  static QPointer<ObjectDetail> detail;
  return detail;
}

char* textOf(db::ObjectFields& fields, std::size_t i) {
  return reinterpret_cast<char*>(&fields) + db::kObjectFieldTexts[i].offset;
}

// A log line as listed: a deleted entry's line says so after its date.
QString logLineText(std::string line, bool deleted) {
  if (deleted) {
    line.erase(line.find_last_not_of(' ') + 1);
    line += "  deleted";
  }
  return fieldText(line, logCodePage());
}

// A deleted entry's line: struck through and saying so.
void markLogLine(QListWidgetItem* item, bool deleted) {
  // The list's own font (fixed pitch), struck through for a deleted one.
  if (!deleted && !item->font().strikeOut()) return;
  QFont font = item->listWidget() != nullptr ? item->listWidget()->font() : item->font();
  font.setStrikeOut(deleted);
  item->setFont(font);
  item->setToolTip(deleted ? QStringLiteral("Deleted: double-click to recall") : QString());
}

}  // namespace

ObjectDetail::ObjectDetail(const ListObject& object, const db::ObjectRecord& record, QWidget* opener,
                           Placement where)
    : DatabaseDialog(opener ? opener->parentWidget() : nullptr, res::IDD_OBJECT_DETAIL, "Database Detail"),
      object_(object),
      nameAsRead_(record.fields.DNAME1),
      computedBody_(record.fields.DDSPLY[0] == db::kComputedBodyType),
      codePage_(objectCodePage()),
      opener_(opener),
      where_(where) {
  currentDetail() = this;

  auto* fields = new QGridLayout;
  db::ObjectFields shown = record.fields;
  db::trimObjectFields(shown);
  if (computedBody_ && object_.kept != nullptr) {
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
    entries_[i] = entry(res::IDC_DETAIL_FIELD_FIRST + static_cast<int>(i), f.width, false);
    entries_[i]->setText(fieldText(textOf(shown, i), codePage_));
    // The program rewrites its own bodies' records: they are shown, not edited.
    entries_[i]->setReadOnly(computedBody_);
    auto* label = new QLabel(QString::fromUtf8(db::kObjectFieldLabels[i]), this);
    label->setBuddy(entries_[i]);
    fields->addWidget(label, static_cast<int>(i), 0);
    fields->addWidget(entries_[i], static_cast<int>(i), 1, Qt::AlignLeft);
  }

  logList_ = listBox(res::IDC_DETAIL_LOG_LIST);
  for (const db::LogEntryLine& line : db::listLogEntries(nameAsRead_)) {
    logRecords_.push_back(line.recordNumber);
    auto* item = new QListWidgetItem(logLineText(line.line, line.deleted), logList_);
    markLogLine(item, line.deleted);
    liveEntries_ += line.deleted ? 0 : 1;
  }
  logList_->addItem(QString::fromLatin1(kAddEntryLine));
  logList_->setFixedWidth(logList_->fontMetrics().horizontalAdvance(QString(kLogLineChars, QLatin1Char('0'))) +
                          logList_->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 12);
  connect(logList_, &QListWidget::itemDoubleClicked, this,
          [this](QListWidgetItem* item) { onLogLine(logList_->row(item)); });
  followLogChanges(this, [this](const LogChange& c) { followLogChange(c); });

  auto* buttons = new QHBoxLayout;
  QPushButton* exit = button(res::IDC_DETAIL_EXIT, "E&xit");
  QPushButton* centre = button(res::IDC_DETAIL_CENTER, "&Center");
  QPushButton* slew = button(res::IDC_DETAIL_SLEW, "&Slew");
  for (QPushButton* b : {exit, centre, slew}) buttons->addWidget(b);
  connect(exit, &QPushButton::clicked, this, [this] { closeRequested(); });
  connect(centre, &QPushButton::clicked, this, [this] { onCentre(false); });
  connect(slew, &QPushButton::clicked, this, [this] { onCentre(true); });
  if (!computedBody_) {
    QPushButton* update = button(res::IDC_DETAIL_UPDATE, "&Update");
    QPushButton* add = button(res::IDC_DETAIL_ADD, "&Add");
    QPushButton* remove = button(res::IDC_DETAIL_DELETE, "&Delete");
    for (QPushButton* b : {update, add, remove}) buttons->addWidget(b);
    connect(update, &QPushButton::clicked, this, [this] { onUpdate(); });
    connect(add, &QPushButton::clicked, this, [this] { onAdd(); });
    connect(remove, &QPushButton::clicked, this, [this] { onDelete(); });
  }

  auto* top = new QHBoxLayout;
  top->addLayout(fields);
  top->addWidget(logList_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  // Rise, transit and set today: a block of its own.
  layout->addWidget(riseTransitSetBlock(this, shown));
  // Where the object stands at the chart's time: a block of its own.
  layout->addWidget(new SkyPlaceBlock(nameAsRead_, object_.raHours, object_.decDegrees, this));
  if (computedBody_) {
    auto* note = new QLabel(QStringLiteral("The program computes this body's place and brightness: its record is "
                                           "shown, not edited."),
                            this);
    note->setObjectName(QString::number(res::IDC_DETAIL_COMPUTED_NOTE));
    note->setWordWrap(true);
    layout->addWidget(note);
  }
  layout->addLayout(buttons);
}

ObjectDetail::~ObjectDetail() {
  db::busyMarks().clear(db::kDatabaseBusy);  // handed over by the opener
  if (opener_) {
    opener_->activateWindow();
    opener_->setFocus();
  }
}

ObjectDetail* ObjectDetail::current() { return currentDetail().data(); }

long ObjectDetail::logRecordAt(int row) const {
  if (row < 0 || static_cast<std::size_t>(row) >= logRecords_.size()) return 0;
  return logRecords_[static_cast<std::size_t>(row)];
}

void ObjectDetail::logEntryAdded(int row, long recordNumber, std::string_view obdate) {
  // The table of listed entries has room for 256; beyond that the log detail keeps its
  // entry's number itself.
  if (logRecords_.size() >= db::kMaxLogEntries) return;
  const std::size_t at = std::min(static_cast<std::size_t>(std::max(row, 0)), logRecords_.size());
  logRecords_.insert(logRecords_.begin() + static_cast<std::ptrdiff_t>(at), recordNumber);
  logList_->insertItem(static_cast<int>(at), fieldText(db::logDateLine(obdate), logCodePage()));
  ++liveEntries_;
}

void ObjectDetail::followLogChange(const LogChange& change) {
  const auto found = std::find(logRecords_.begin(), logRecords_.end(), change.recordNumber);
  if (found == logRecords_.end()) return;
  QListWidgetItem* item = logList_->item(static_cast<int>(found - logRecords_.begin()));
  const bool wasDeleted = item->font().strikeOut();  // deleted lines alone are struck through
  item->setText(logLineText(db::logDateLine(change.fields.OBDATE), change.deleted));
  markLogLine(item, change.deleted);
  liveEntries_ += (wasDeleted ? 1 : 0) - (change.deleted ? 1 : 0);
}

bool ObjectDetail::logDetailOpen() const {
  if (!db::busyMarks().isSet(db::kLogDetailOpen)) return false;
  focusLogDetail();
  return true;
}

void ObjectDetail::closeRequested() {
  if (logDetailOpen()) return;
  destroyDialog();
}

std::optional<db::ObjectFields> ObjectDetail::readEntries() {
  db::ObjectFields fields{};
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    std::string why;
    if (!readEntry(entries_[i], textOf(fields, i), static_cast<std::size_t>(db::kObjectFieldTexts[i].width) + 1,
                   codePage_, db::kObjectFieldLabels[i], why)) {
      refuse(i, why);
      return std::nullopt;
    }
  }
  // What the chart, the queries and the next start could not read is not written.
  if (const auto problem = db::checkObjectFields(fields, computedBody_)) {
    refuse(problem->field, problem->message);
    return std::nullopt;
  }
  return fields;
}

void ObjectDetail::refuse(std::size_t field, const std::string& why) {
  errorBox(why);
  entries_[field]->setFocus();
  entries_[field]->selectAll();
}

void ObjectDetail::placeOf(const db::ObjectFields& fields, float& raHours, float& decDegrees) const {
  raHours = coord::parseRa(fields.DRA);
  decDegrees = coord::parseDec(fields.DDEC);
}

void ObjectDetail::onAdd() {
  if (logDetailOpen()) return;
  const std::optional<db::ObjectFields> fields = readEntries();
  if (!fields) return;
  float ra, dec;
  placeOf(*fields, ra, dec);
  if (warningBox("You are about to add this object to the database.\nAre you sure?") != BoxAnswer::Yes) return;
  const db::EditResult added = db::appendObject(*fields);
  if (!added.ok()) {
    errorBox(added.error);
    return;
  }
  // A full catalogue keeps the record without a chart object.
  addKeptObject(static_cast<std::int32_t>(added.recordNumber), *fields, ra, dec);
  destroyDialog();
}

void ObjectDetail::onUpdate() {
  if (logDetailOpen()) return;
  const std::optional<db::ObjectFields> fields = readEntries();
  if (!fields) return;
  float ra, dec;
  placeOf(*fields, ra, dec);
  const db::EditResult written = db::updateObject(object_.recordNumber, *fields, nameAsRead_);
  if (!written.ok()) {
    errorBox(written.error);
    return;
  }
  // The chart moves it at once; its other values in memory stay until the next start.
  if (object_.kept != nullptr) moveKeptObject(*object_.kept, ra, dec);
  announceObjectChange({object_.recordNumber, *fields, false});
  destroyDialog();
}

void ObjectDetail::onDelete() {
  if (logDetailOpen()) return;
  if (liveEntries_ > 0) {
    errorBox("This object has observations in the log, so it cannot be deleted.\nDelete its observations first.");
    return;
  }
  if (warningBox("You are about to delete this object.\nAre you sure?") != BoxAnswer::Yes) return;
  const db::EditResult deleted = db::deleteObject(object_.recordNumber);
  if (!deleted.ok()) {
    errorBox(deleted.error);
    return;
  }
  if (object_.kept != nullptr) markKeptObjectDeleted(*object_.kept);
  if (const auto record = db::readObjectRecord(object_.recordNumber))
    announceObjectChange({object_.recordNumber, record->fields, true});
  destroyDialog();
}

void ObjectDetail::onCentre(bool slew) {
  float ra, dec;
  if (computedBody_) {
    // The place of the moment, as shown.
    ra = coord::parseRa(entries_[kDRA]->text().toStdString());
    dec = coord::parseDec(entries_[kDDEC]->text().toStdString());
  } else {
    const std::optional<db::ObjectFields> fields = readEntries();
    if (!fields) return;
    placeOf(*fields, ra, dec);
  }
  if (slew) {
    requestSlew(ra, dec);
  } else {
    centreChartOn(ra, dec);
  }
}

void ObjectDetail::onLogLine(int row) {
  db::BusyClaim claim = db::busyMarks().tryClaim(db::kLogDetailOpen);
  if (!claim) {
    focusLogDetail();
    return;
  }
  if (logRecordAt(row) == 0 &&
      warningBox("You are about to add an observation of this object to the log.\nAre you sure?") != BoxAnswer::Yes)
    return;
  // The log detail holds the mark from here, and clears it if it cannot open.
  claim.handOver();
  // On this dialog's side, at the other end.
  const VerticalSide level = where_.level == VerticalSide::Top ? VerticalSide::Bottom : VerticalSide::Top;
  openLogDetail(this, row, {where_.side, level});
}

DetailOpening openObjectDetail(const ListObject& object, QWidget* opener, Placement where) {
  const std::optional<db::ObjectRecord> record = db::readObjectRecord(object.recordNumber);
  if (!record) return DetailOpening::Failed;
  if (record->deleted) {
    if (warningBox("This object has been deleted.\nDo you wish to recall it?") != BoxAnswer::Yes) {
      db::busyMarks().clear(db::kDatabaseBusy);
      return DetailOpening::Declined;
    }
    const db::EditResult recalled = db::recallObject(object.recordNumber);
    if (!recalled.ok()) {
      errorBox(recalled.error);
    } else {
      if (object.kept != nullptr) restoreKeptObject(*object.kept, record->fields);
      announceObjectChange({object.recordNumber, record->fields, false});
    }
  }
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
