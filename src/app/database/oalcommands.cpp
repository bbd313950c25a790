/*
 * Moves the observing log out to an OAL document and back in, and words the outcome for the user.
 * The two command functions handle the file dialogs and the wait cursor, then call exportLogOal or
 * importLogOal, which return one message for success and failure alike. Those two claim
 * DatabaseBusy before they touch the open tables and keep the claim until they return. For both
 * directions siteClock supplies the conversion between the log's local date and time texts and
 * UTC.
 */
#include "app/database/oalcommands.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <unistd.h>

#include "app/window/sitezone.h"
#include "db/busymarks.h"
#include "db/oal.h"
#include "db/tables.h"
#include "platform/messagebox.h"
#include "platform/messages.h"
#include "platform/workers.h"
#include "settings/settings.h"

namespace vyr::app {
namespace {

constexpr const char* kBusy =
    "The observing log is in use (a list, a detail, a purge or a reindex): close it or let it finish, then try again.";

// The clock of the site's IANA zone (summer time on the right dates), or the profile's old
// three-group rule where no zone is set.
db::OalClock siteClock(const settings::Settings& settings) {
  // The lambdas below copy the zone's name, because the clock they go into outlives this function.
  const std::string zone = settings.site.zoneName;
  if (zone.empty() || !zoneNameKnown(zone)) return db::oalClockForZone(settings.site.timeZoneText);
  db::OalClock clock;
  clock.toUtc = [zone](const std::string& date, const std::string& time) -> std::optional<std::time_t> {
    const auto entry = db::readEntryTime(date, time);
    if (!entry) return std::nullopt;
    std::tm tm = entry->fields;
    const std::string& z = entry->zone;
    if (db::isUniversalZoneName(z)) return timegm(&tm);
    const int year = tm.tm_year + 1900, mm = tm.tm_mon + 1, dd = tm.tm_mday, h = tm.tm_hour, mi = tm.tm_min;
    const auto t = siteInstantOfLocal(year, mm, dd, h, mi, 0, zone);
    if (!t) return std::nullopt;
    // Of an hour that occurs twice, the one the entry's zone name says.
    const std::time_t later = static_cast<std::time_t>(*t + 3600);
    // The hour test limits the shift to hours that do occur twice. At Berlin's autumn change,
    // 02:30 CET is moved when *t reads 02:30 CEST, since an hour later it is 02:30 again, now CET.
    // On the spring night a 01:30 marked CEST stays where it is: an hour after 01:30 CET the clock
    // shows 03:30 CEST, which is not hour 1.
    if (siteLocalTime(static_cast<double>(*t), zone).abbreviation != z &&
        siteLocalTime(static_cast<double>(later), zone).abbreviation == z &&
        siteLocalTime(static_cast<double>(later), zone).fields.tm_hour == h)
      return later;
    return static_cast<std::time_t>(*t);
  };
  clock.toLocal = [zone](std::time_t utc) {
    const SiteLocalTime t = siteLocalTime(static_cast<double>(utc), zone);
    char date[16], time[16];
    std::strftime(date, sizeof date, "%y%m%d", &t.fields);
    std::strftime(time, sizeof time, "%H:%M ", &t.fields);
    // The text is cut to 9 characters: "HH:MM " takes six of them, so CET stays whole and CEST
    // becomes CES.
    return std::make_pair(std::string(date), (std::string(time) + t.abbreviation).substr(0, 9));
  };
  return clock;
}

db::OalExportOptions exportOptions(const settings::Settings& settings) {
  db::OalExportOptions options = db::oalOptionsFromSettings(settings);
  options.clock = siteClock(settings);
  const std::string zone = settings.site.zoneName;
  // Only a known zone replaces the offset that came with the settings: 3600 seconds give 60
  // minutes, and -12600 give -210.
  if (!zone.empty() && zoneNameKnown(zone))
    options.site.timezoneMinutes = zoneStandardOffsetSeconds(zone) / 60;
  return options;
}

// Each note starts with a line break, so the result can be put straight after a heading. Of 15
// notes the first 12 are listed, followed by "and 3 more".
std::string notesText(const std::vector<std::string>& notes) {
  std::string text;
  const std::size_t shown = std::min<std::size_t>(notes.size(), 12);
  for (std::size_t i = 0; i < shown; ++i) text += "\n- " + notes[i];
  if (notes.size() > shown) text += "\n- and " + std::to_string(notes.size() - shown) + " more";
  return text;
}

}  // namespace

std::string exportLogOal(const std::string& path) {
  const db::BusyClaim claim = db::busyMarks().tryClaim(db::kDatabaseBusy);
  if (!claim) return kBusy;
  db::ObjectTable& objects = db::objectTable();
  db::LogTable& log = db::logTable();
  if (!objects.isOpen() || !log.isOpen()) return "The object table or the observing log is not open: nothing was exported.";
  const db::OalExport out =
      db::exportOal(*objects.table, *log.table, exportOptions(settings::programSettings()));
  if (!out.error.empty()) return "Nothing was exported: " + out.error + ".";
  // The document is complete in memory before it is written, so an export that fails earlier
  // leaves an existing file as it was.
  if (!db::writeOalDocument(path, out.xml)) return "Nothing was exported: " + path + " cannot be written (" + std::strerror(errno) + ").";
  std::string text = std::to_string(out.observations) + " observations written to " + path + ".";
  if (!out.notes.empty()) text += "\nNot written:" + notesText(out.notes);
  return text;
}

// The document is read and checked before the claim, so a bad one is reported even while the log
// is in use. The claim then lasts through the question, which keeps other claimants out between
// finding the new targets and adding them. askNewObjects is called only when there are such
// targets and must not be null.
std::string importLogOal(const std::string& path, NewObjectsAnswer (*askNewObjects)(const std::string& names)) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return "Nothing was imported: " + path + " cannot be read.";
  // The extra parentheses around the first iterator keep this line from being parsed as a function
  // declaration.
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const settings::Settings& settings = settings::programSettings();
  const db::OalImport in = db::readOal(text, db::oalSchemaPath(settings));
  if (!in.error.empty()) return "Nothing was imported: " + in.error + ".";
  const db::BusyClaim claim = db::busyMarks().tryClaim(db::kDatabaseBusy);
  if (!claim) return kBusy;
  db::ObjectTable& objects = db::objectTable();
  db::LogTable& log = db::logTable();
  if (!objects.isOpen() || !log.isOpen()) return "The object table or the observing log is not open: nothing was imported.";
  db::OalApplyOptions options;
  options.clock = siteClock(settings);
  const std::vector<std::string> fresh = db::oalNewTargets(*objects.table, in);
  if (!fresh.empty()) {
    std::string names;
    for (std::size_t i = 0; i < fresh.size() && i < 12; ++i) names += (i ? ", " : "") + fresh[i];
    if (fresh.size() > 12) names += " and " + std::to_string(fresh.size() - 12) + " more";
    const NewObjectsAnswer answer = askNewObjects(names);
    if (answer == NewObjectsAnswer::Cancel) return "Nothing was imported.";
    // Skip goes on with the import and leaves addNewObjects false; only Cancel ends it here.
    options.addNewObjects = answer == NewObjectsAnswer::Add;
  }
  const db::OalApplied applied = db::applyOalImport(*objects.table, *log.table, in, options);
  if (!applied.error.empty()) return "Nothing was imported: " + applied.error + ".";
  std::string result = std::to_string(applied.entriesAdded) + " observations imported";
  if (applied.objectsAdded) result += ", " + std::to_string(applied.objectsAdded) + " new objects added (on the chart from the next start)";
  result += ".";
  std::vector<std::string> notes = in.notes;
  notes.insert(notes.end(), applied.skipped.begin(), applied.skipped.end());
  if (!notes.empty()) result += "\nNot imported:" + notesText(notes);
  return result;
}

void exportLogOalCommand(QWidget* owner) {
  const QString path = QFileDialog::getSaveFileName(owner, "Export Log (OAL)", "observations.xml", "OAL documents (*.xml)");
  if (path.isEmpty()) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const std::string message = exportLogOal(path.toStdString());
  QApplication::restoreOverrideCursor();
  informationBox("Export Log (OAL)", message);
}

void importLogOalCommand(QWidget* owner) {
  const QString path = QFileDialog::getOpenFileName(owner, "Import Log (OAL)", QString(), "OAL documents (*.xml);;All files (*)");
  if (path.isEmpty()) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // The lambda captures nothing, so it converts to the plain function pointer importLogOal takes.
  // Qt stacks override cursors: the wait cursor is taken off for the question and put back after
  // it, so that the restore after the import has one to remove. Esc counts as Cancel, so it
  // imports nothing.
  const std::string message = importLogOal(path.toStdString(), [](const std::string& names) {
    QApplication::restoreOverrideCursor();
    const auto answer = QMessageBox::question(
        nullptr, "Import Log (OAL)",
        QString::fromStdString("These objects are not in the object table: " + names +
                               ".\nAdd them as new objects? (No skips their observations.)"),
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    return answer == QMessageBox::Yes  ? NewObjectsAnswer::Add
           : answer == QMessageBox::No ? NewObjectsAnswer::Skip
                                       : NewObjectsAnswer::Cancel;
  });
  QApplication::restoreOverrideCursor();
  informationBox("Import Log (OAL)", message);
}

}  // namespace vyr::app
