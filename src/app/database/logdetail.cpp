#include "app/database/logdetail.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <ctime>

#include "app/database/databasechanges.h"
#include "app/database/imagecopy.h"
#include "app/database/imageviewer.h"
#include "app/database/objectdetail.h"
#include "app/window/clockthread.h"
#include "app/window/clocktime.h"
#include "coord/coordtext.h"
#include "db/busymarks.h"
#include "db/fieldchecks.h"
#include "platform/messagebox.h"
#include "resources/resourceids.h"
#include "settings/settings.h"

namespace vyr::app {
namespace {

// Field indices in LogFieldLayout order; the entry of field i is IDC_LOG_FIELD_FIRST + i.
constexpr std::size_t kOBINDX = logField("OBINDX"), kOBDATE = logField("OBDATE"), kOBTIME = logField("OBTIME"),
                      kOBSEE = logField("OBSEE"), kOBSIZE = logField("OBSIZE"), kOBPOWER = logField("OBPOWER"),
                      kOBSCOPE = logField("OBSCOPE"), kOBLINE1 = logField("OBLINE1"), kOBLINE3 = logField("OBLINE3"),
                      kOBIMAGE = logField("OBIMAGE"), kOBMES = logField("OBMES"), kOBG = logField("OBG"),
                      kOBHER = logField("OBHER"), kOBT = logField("OBT");
static_assert(kOBLINE3 == kOBLINE1 + 2, "the note's three lines follow each other");
constexpr int kShownDateChars = 10;  // "2026-01-10"

QPointer<LogDetail>& currentLog() {
  static QPointer<LogDetail> log;
  return log;
}

char* textOf(db::LogFields& fields, std::size_t i) {
  return reinterpret_cast<char*>(&fields) + db::kLogFieldTexts[i].offset;
}
std::size_t sizeOf(std::size_t i) { return static_cast<std::size_t>(db::kLogFieldTexts[i].width) + 1; }

std::string imageDirectory() { return settings::settingsSnapshot().imageDirectory; }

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
      recordNumber_(recordNumber),
      codePage_(logCodePage()) {
  currentLog() = this;
  if (newEntry) db::busyMarks().tryClaim(db::kNewLogEntry).handOver();  // cleared at the end

  db::LogFields shown = entry.fields;
  db::trimLogFields(shown);
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    entries_[i] = fieldEntry(i);
    entries_[i]->setText(i == kOBDATE ? fieldText(db::shownDate(shown.OBDATE)) : fieldText(textOf(shown, i), codePage_));
    shownTexts_[i] = entries_[i]->text();
  }
  auto label = [this](std::size_t i) {
    auto* l = new QLabel(QString::fromUtf8(db::kLogFieldLabels[i]), this);
    l->setBuddy(entries_[i]);
    return l;
  };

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
    fields->addWidget(entries_[i], row, 3, Qt::AlignLeft);
    if (i == kOBIMAGE) {
      QPushButton* browse = button(res::IDC_LOG_BROWSE, "&Browse...");
      fields->addWidget(browse, row, 4);
      connect(browse, &QPushButton::clicked, this, [this] { onBrowse(); });
    }
    ++row;
  }
  QVBoxLayout* linesLayout = nullptr;
  QWidget* lines = group("Log Entry", linesLayout);
  for (std::size_t i = kOBLINE1; i <= kOBLINE3; ++i) linesLayout->addWidget(entries_[i]);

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

LogDetail::~LogDetail() {
  db::busyMarks().clear(db::kNewLogEntry | db::kLogDetailOpen);
  if (detail_) {
    detail_->raise();
    detail_->activateWindow();
  }
}

LogDetail* LogDetail::current() { return currentLog().data(); }

QLineEdit* LogDetail::fieldEntry(std::size_t i) {
  const int chars = i == kOBDATE ? kShownDateChars : db::kLogFieldTexts[i].width;
  return entry(res::IDC_LOG_FIELD_FIRST + static_cast<int>(i), chars, false);
}

void LogDetail::refuse(std::size_t field, const std::string& why) {
  errorBox(why);
  entries_[field]->setFocus();
  entries_[field]->selectAll();
}

bool LogDetail::flowNote() {
  // A line longer than its field goes on in the next one, broken at a blank where there is
  // one; only what does not fit in the three lines is refused.
  const int width = db::kLogFieldTexts[kOBLINE1].width;
  QString carry;
  QStringList flowed;
  for (std::size_t i = kOBLINE1; i <= kOBLINE3; ++i) {
    QString text = entries_[i]->text();
    if (!carry.isEmpty()) text = text.isEmpty() ? carry : carry + QLatin1Char(' ') + text;
    carry.clear();
    if (text.size() > width) {
      int cut = text.lastIndexOf(QLatin1Char(' '), width);
      if (cut <= 0) cut = width;
      carry = text.mid(cut).trimmed();
      text = text.left(cut);
      while (text.endsWith(QLatin1Char(' '))) text.chop(1);
    }
    flowed << text;
  }
  if (!carry.isEmpty()) {
    qsizetype total = 0;
    for (std::size_t i = kOBLINE1; i <= kOBLINE3; ++i) total += entries_[i]->text().size();
    refuse(kOBLINE1, "The note holds at most " + std::to_string(3 * width) + " characters in its three lines of " +
                         std::to_string(width) + "; this one has " + std::to_string(total));
    return false;
  }
  for (std::size_t i = kOBLINE1; i <= kOBLINE3; ++i) entries_[i]->setText(flowed[static_cast<qsizetype>(i - kOBLINE1)]);
  return true;
}

bool LogDetail::adoptImage(const std::string& path) {
  std::string why;
  const std::optional<std::string> name =
      copyIntoImages(path, imageDirectory(), static_cast<std::size_t>(db::kLogFieldTexts[kOBIMAGE].width), why);
  if (!name) {
    refuse(kOBIMAGE, std::string(db::kLogFieldLabels[kOBIMAGE]) + ": " + why);
    return false;
  }
  entries_[kOBIMAGE]->setText(QString::fromStdString(*name));
  return true;
}

std::optional<db::LogFields> LogDetail::readEntries() {
  // A picture named by its path anywhere (too long for the field, or with a folder) is
  // copied into the image folder first, and its new name is what is stored.
  const QString image = entries_[kOBIMAGE]->text().trimmed();
  if (image.contains(QLatin1Char('/')) || image.size() > db::kLogFieldTexts[kOBIMAGE].width) {
    if (!adoptImage(image.toStdString())) return std::nullopt;
  }
  if (!flowNote()) return std::nullopt;
  db::LogFields fields{};
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    std::string why;
    if (i == kOBDATE) {
      char typed[64];
      std::string obdate;
      if (!readEntry(entries_[i], typed, sizeof typed, codePage_, db::kLogFieldLabels[i], why) ||
          !db::obdateOf(typed, obdate, why)) {
        refuse(i, why.rfind(db::kLogFieldLabels[i], 0) == 0 ? why : std::string(db::kLogFieldLabels[i]) + ": " + why);
        return std::nullopt;
      }
      std::snprintf(fields.OBDATE, sizeof fields.OBDATE, "%s", obdate.c_str());
      continue;
    }
    if (!readEntry(entries_[i], textOf(fields, i), sizeOf(i), codePage_, db::kLogFieldLabels[i], why)) {
      refuse(i, why);
      return std::nullopt;
    }
  }
  if (const auto problem = db::checkLogFields(fields)) {
    refuse(problem->field, problem->message);
    return std::nullopt;
  }
  return fields;
}

void LogDetail::writeAndClose() {
  const std::optional<db::LogFields> fields = readEntries();
  if (!fields) return;
  const db::EditResult written = db::writeLogEntry(recordNumber_, *fields);
  if (!written.ok()) {
    // The user's observation stays in the dialog.
    errorBox(written.error);
    return;
  }
  announceLogChange({recordNumber_, *fields, false});
  destroyDialog();
}

bool LogDetail::edited() const {
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i]->text() != shownTexts_[i]) return true;
  }
  return false;
}

void LogDetail::onExit() {
  // A new entry takes what was typed; changes to an existing one are saved when the user
  // says so.
  if (db::busyMarks().isSet(db::kNewLogEntry)) {
    writeAndClose();
  } else {
    closeRequested();
  }
}

void LogDetail::closeRequested() {
  if (edited() && warningBox("This observation has been changed.\nDo you wish to save the changes?") == BoxAnswer::Yes) {
    writeAndClose();
  } else {
    destroyDialog();
  }
}

void LogDetail::onDelete() {
  if (warningBox("You are about to delete this observation.\nAre you sure?") != BoxAnswer::Yes) return;
  const db::EditResult deleted = db::deleteLogEntry(recordNumber_);
  if (!deleted.ok()) {
    errorBox(deleted.error);
    return;
  }
  if (const auto entry = db::readLogEntry(recordNumber_)) announceLogChange({recordNumber_, entry->fields, true});
  destroyDialog();
}

void LogDetail::onBrowse() {
  const QString chosen = QFileDialog::getOpenFileName(
      this, QStringLiteral("Choose the observation's image"), QString::fromStdString(imageDirectory()),
      QStringLiteral("Images (*.png *.jpg *.jpeg *.gif *.bmp *.tif *.tiff);;All files (*)"));
  if (!chosen.isEmpty()) adoptImage(chosen.toStdString());
}

void LogDetail::onView() {
  const QString image = entries_[kOBIMAGE]->text().trimmed();
  if (image.contains(QLatin1Char('/')) || image.size() > db::kLogFieldTexts[kOBIMAGE].width) {
    if (!adoptImage(image.toStdString())) return;
  }
  std::string name, why;
  char text[64];
  if (!readEntry(entries_[kOBIMAGE], text, sizeof text, codePage_, db::kLogFieldLabels[kOBIMAGE], why)) {
    refuse(kOBIMAGE, why);
    return;
  }
  name = text;
  coord::trimBlanks(name);
  startImageViewer(imagePathOf(imageDirectory(), name));
}

void openLogDetail(ObjectDetail* detail, int row, Placement where) {
  long recordNumber = detail->logRecordAt(row);
  const bool newEntry = recordNumber == 0;
  if (newEntry) {
    // The entry exists from now on, holding the object's name and the moment.
    const LogStamp stamp = currentLogStamp();
    const db::EditResult added = db::appendLogEntry(detail->nameAsRead(), stamp.date, stamp.time);
    if (!added.ok()) {
      errorBox(added.error);
      db::busyMarks().clear(db::kLogDetailOpen);
      return;
    }
    recordNumber = added.recordNumber;
    detail->logEntryAdded(row, recordNumber, stamp.date);
  }
  std::optional<db::LogRecord> entry = db::readLogEntry(recordNumber);
  if (!entry) {
    errorBox("The observation could not be read from the log.");
    db::busyMarks().clear(db::kLogDetailOpen);
    return;
  }
  if (entry->deleted) {
    if (warningBox("This observation has been deleted.\nDo you wish to recall it?") != BoxAnswer::Yes) {
      db::busyMarks().clear(db::kLogDetailOpen);
      return;
    }
    const db::EditResult recalled = db::recallLogEntry(recordNumber);
    if (!recalled.ok()) {
      errorBox(recalled.error);
    } else {
      announceLogChange({recordNumber, entry->fields, false});
    }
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
