/*
 * Imports a file of orbital elements into the orbit table and words the outcome for a message box.
 * importOrbitFile does the import and builds the text without touching the GUI;
 * importOrbitsCommand asks for the file, shows that text and, after a success, brings the chart
 * and an open tonight list up to date.
 */
#include "app/database/orbitimport.h"

#include <QFileDialog>
#include <fstream>
#include <sstream>

#include "app/database/tonightlist.h"
#include "chart/orbitbodies.h"
#include "db/orbittable.h"
#include "platform/messages.h"
#include "platform/workers.h"
#include "platform/messagebox.h"
#include "settings/settings.h"

namespace vyr::app {

namespace {

constexpr std::size_t kLinesShown = 10;

}  // namespace

// The outcomes are tested in order: unreadable file, refused lines, failed import, success. Only
// the last sets imported, which the command relies on before reloading anything.
OrbitImportReport importOrbitFile(const std::string& elementsPath, const std::string& tablePath) {
  OrbitImportReport report;
  std::ifstream in(elementsPath, std::ios::binary);
  if (!in) {
    report.text = "Cannot read " + elementsPath + ".";
    return report;
  }
  std::ostringstream text;
  text << in.rdbuf();
  const db::OrbitImport r = db::importOrbits(tablePath, text.str());
  if (!r.errors.empty()) {
    report.text = "Nothing was imported: the file has lines that are not orbital elements.\n";
    for (std::size_t i = 0; i < r.errors.size() && i < kLinesShown; ++i)
      report.text += "\nLine " + std::to_string(r.errors[i].line) + ": " + r.errors[i].reason;
    // Twelve refused lines give ten reasons and then "..."; exactly ten give no dots.
    if (r.errors.size() > kLinesShown) report.text += "\n...";
    return report;
  }
  if (!r.failure.empty()) {
    report.text = "Nothing was imported: " + r.failure + ".";
    return report;
  }
  report.imported = true;
  // With 5 added and 2 replaced the text reads "5 bodies imported into", the table's path, then ",
  // 2 of them with newer elements."
  report.text = std::to_string(r.added) + (r.added == 1 ? " body" : " bodies") + " imported into " + tablePath;
  if (r.replaced > 0) report.text += ", " + std::to_string(r.replaced) + " of them with newer elements";
  report.text += ".";
  return report;
}

void importOrbitsCommand(QWidget* owner) {
  const QString file = QFileDialog::getOpenFileName(owner, QStringLiteral("Import Orbits"), QString(),
                                                    QStringLiteral("Orbital elements (*.txt *.dat);;All files (*)"));
  if (file.isEmpty()) return;
  const OrbitImportReport r =
      importOrbitFile(file.toLocal8Bit().toStdString(), db::orbitTablePath(settings::programSettings().objectTablePath));
  if (r.imported) {
    const std::string table = db::orbitTablePath(settings::programSettings().objectTablePath);
    // The bodies are read back from the table, not taken from the chosen file, and they are set
    // before the redraw is posted so that the redraw finds the new ones.
    chart::setOrbitBodies(db::readOrbits(table));
    workerQueues().plot.post(UM_REDRAW);
    informationBox("Import Orbits", r.text);
    if (TonightList* list = TonightList::current()) list->refresh();
  } else {
    errorBox(r.text);
  }
}

}  // namespace vyr::app
