// The database dialogs over small tables, headless: a temporary program directory with its
// profile, VyrData and VyrLogf made through the engine, a few of their objects kept in the
// catalogue, the main window, the database thread serving the program's queue, and message
// boxes answered from a list and recorded.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QThread>
#include <chrono>
#include <cstdio>
#include <deque>
#include <fstream>
#include <memory>
#include <mutex>
#include <thread>

#include "support/eventwait.h"
#include "app/database/databasewiring.h"
#include "app/window/mainwindow.h"
#include "app/database/selectionlist.h"
#include "chart/catalog.h"
#include "chart/viewstate.h"
#include "db/busymarks.h"
#include "db/databasethread.h"
#include "platform/gui/guibridge.h"
#include "platform/messagebox.h"
#include "platform/messages.h"
#include "platform/workers.h"
#include "resources/resourceids.h"
#include "settings/settings.h"
#include "../db/tablefixture.h"

namespace vyr::app::testing {

using fixture::Record;

inline const std::vector<Record>& objectRecords() {
  static const std::vector<Record> records = {
      {{"DNAME1", "M 31"}, {"DNAME2", "NGC 224"}, {"DCOMON", "Andromeda Galaxy"}, {"DDSPLY", "G"},
       {"DCON", "And"}, {"DRA", "00:42:44.3"}, {"DDEC", "+41:16:09"}, {"DMAG1", " 3.4"}},
      {{"DNAME1", "M 42"}, {"DNAME2", "NGC 1976"}, {"DCOMON", "Orion Nebula"}, {"DDSPLY", "B"},
       {"DTYPE", "NEBUL"}, {"DCON", "Ori"}, {"DRA", "05:35:17.3"}, {"DDEC", "-05:23:28"}, {"DMAG1", " 4.0"},
       {"DDESCR", "Great nebula in the sword"}},
      {{"DNAME1", "M 45"}, {"DCOMON", "Pleiades"}, {"DDSPLY", "O"}, {"DCON", "Tau"}, {"DRA", "03:47:00.0"},
       {"DDEC", "+24:07:00"}, {"DMAG1", " 1.6"}},
      {{"DNAME1", "NGC 7000"}, {"DCOMON", "North America Nebula"}, {"DDSPLY", "B"}, {"DCON", "Cyg"},
       {"DRA", "20:59:17.1"}, {"DDEC", "+44:31:44"}, {"DMAG1", " 4.0"}},
      {{"DNAME1", "Sun"}, {"DDSPLY", "*"}, {"DRA", "00:00:00.0"}, {"DDEC", "+00:00:00"}, {"DMAG1", "99.9"}},
      {{"DNAME1", "Gone"}, {"DDSPLY", "G"}, {"DCON", "And"}, {"DRA", "01:00:00.0"}, {"DDEC", "+10:00:00"},
       {"*", ""}},
  };
  return records;
}

inline const std::vector<Record>& logRecords() {
  static const std::vector<Record> records = {
      {{"OBINDX", "M 42"}, {"OBDATE", "240105"}, {"OBTIME", "21:30 CST"}, {"OBLINE1", "Four stars in the trapezium"},
       {"OBIMAGE", "M42.png"}},
      {{"OBINDX", "M 42"}, {"OBDATE", "231120"}, {"OBTIME", "22:10 CST"}},
      {{"OBINDX", "M 31"}, {"OBDATE", "      "}, {"OBTIME", "20:00 CST"}},
  };
  return records;
}

// The catalogue entries of the fixture: records 1, 2, 4, 5 and 6; record 3 (M 45) was left
// out by the load filter.
enum KeptIndex { kKeptM31 = 0, kKeptM42, kKeptNgc7000, kKeptSun, kKeptGone, kKeptCount };

inline std::string trimmed(const QString& text) {
  std::string s = text.toStdString();
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

class DialogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dirPath_ = dir_.path().string() + "/";
    std::ofstream(dir_.file("VYRLUME.INI"))
        << "[Vyrlume]\nSetup=N\nLat=+30:16:00\nLon=+097:44:00\nTZ=CST+06CDT\nCom=COM1\n"
           "Zoom=hex:64000000\nObjects=hex:10000000\n";
    settings::Settings& s = settings::programSettings();
    s = settings::Settings{};
    ASSERT_EQ(settings::readSettings(s, (dirPath_ + "vyrlume").c_str(), dir_.file("VYRLUME.INI")), 0);
    ASSERT_TRUE(makeTables(objectRecords(), logRecords()));
    keepObjects(16);

    db::DatabaseBusy = db::QueryListOpen = db::ListBusy = db::LogDetailOpen = db::NewLogEntry = false;
    chart::viewState().mode = chart::kModeManual;
    chart::viewState().centreRaHours = 1.0f;
    chart::viewState().centreDecDegrees = 2.0f;

    bridge_ = std::make_unique<gui::GuiBridge>();
    setMessageBoxHandler([this](const BoxRequest& r) {
      // The database thread's boxes come here on its own thread.
      std::lock_guard<std::mutex> lock(boxMutex_);
      boxes_.push_back(r.text);
      if (r.kind != BoxKind::Warning) return r.kind == BoxKind::Information ? BoxAnswer::Enter : BoxAnswer::Ok;
      if (answers_.empty()) return BoxAnswer::Yes;
      const BoxAnswer a = answers_.front();
      answers_.pop_front();
      return a;
    });
    frame_ = std::make_unique<MainFrame>();
    installDatabaseDialogs(frame_->chart());
    frame_->setGeometry(100, 100, 640, 480);
    frame_->show();
    startDatabase();
  }

  void TearDown() override {
    closeDialogs();
    stopDatabase();
    frame_.reset();
    setMessageBoxHandler(nullptr);
    bridge_.reset();
    db::setQueryListFiller(nullptr);
    db::setPurgeRenumberHook(nullptr);
    settings::closeSettingsProfile();
    db::DatabaseBusy = db::QueryListOpen = db::ListBusy = db::LogDetailOpen = db::NewLogEntry = false;
  }

  bool makeTables(const std::vector<Record>& objects, const std::vector<Record>& log) {
    return fixture::makeTable(objectPath(), fixture::fieldDefs(ObjectFieldLayout), objects, ObjectTags) &&
           fixture::makeTable(logPath(), fixture::fieldDefs(LogFieldLayout), log, LogTags);
  }
  std::string objectPath() const { return dir_.file("VyrData.dbf"); }
  std::string logPath() const { return dir_.file("VyrLogf.dbf"); }

  // The catalogue: `entries` buffers, the fixture's kept objects in them.
  void keepObjects(std::int32_t entries) {
    chart::Catalogue& cat = chart::catalogue();
    chart::allocateCatalogue(cat, entries);
    struct Kept {
      std::int32_t record;
      const char* name;
      const char* common;
      float ra, dec, mag;
      char type;
    };
    const Kept kept[] = {{1, "M 31", "Andromeda Galaxy", 0.712f, 41.27f, 3.4f, 'G'},
                         {2, "M 42", "Orion Nebula", 5.588f, -5.391f, 4.0f, 'B'},
                         {4, "NGC 7000", "North America Nebula", 20.988f, 44.529f, 4.0f, 'B'},
                         {5, "Sun", "", 18.5f, -23.4f, -26.74f, '*'},
                         {6, "Gone", "", 1.0f, 10.0f, 0.0f, 'G'}};
    for (std::size_t i = 0; i < std::size(kept) && static_cast<std::int32_t>(i) < entries; ++i) {
      chart::CatalogObject& o = cat.objects[i];
      o.recordNumber = kept[i].record;
      std::snprintf(o.name, sizeof o.name, "%-18s", kept[i].name);
      std::snprintf(o.commonName, sizeof o.commonName, "%s", kept[i].common);
      o.raHours = kept[i].ra;
      o.decDegrees = kept[i].dec;
      o.magnitude = kept[i].mag;
      o.displayType = kept[i].type;
      cat.Vdat_cnt = static_cast<std::int32_t>(i) + 1;
    }
  }
  chart::CatalogObject& kept(KeptIndex i) { return chart::catalogue().objects[static_cast<std::size_t>(i)]; }

  // The database thread on the program's queue, with the fixture's tables.
  // Started as the program starts it: with DatabaseBusy set until the tables are open.
  void startDatabase() {
    db::DatabaseBusy = true;
    database_ = std::thread([this] { db::databaseOpenThread({objectPath(), logPath()}, workerQueues().database); });
    while (db::DatabaseBusy) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // Ends it: the tables are closed and every change is in the files.
  void stopDatabase() {
    if (!database_.joinable()) return;
    workerQueues().database.post(UM_QUIT);
    while (database_.joinable()) {
      // It may wait for a box on the GUI thread.
      QCoreApplication::processEvents();
      if (!workerQueues().database.published()) database_.join();
    }
  }

  // Lets the event loop run until the condition holds (false after the time-out).
  static bool waitFor(const std::function<bool()>& condition, int ms = 5000) {
    return support::waitFor(condition, ms);
  }
  static void settle() {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // The open (shown) dialog with that identifier, or null.
  template <typename T = QDialog>
  T* dialog(int id) const {
    for (QDialog* d : frame_->chart()->findChildren<QDialog*>(QString::number(id), Qt::FindDirectChildrenOnly))
      if (d->isVisible()) return dynamic_cast<T*>(d);
    return nullptr;
  }
  int openCount(int id) const {
    int n = 0;
    for (QDialog* d : frame_->chart()->findChildren<QDialog*>(QString::number(id), Qt::FindDirectChildrenOnly))
      n += d->isVisible();
    return n;
  }
  static void click(QWidget* in, int id) {
    auto* b = in->findChild<QPushButton*>(QString::number(id));
    ASSERT_NE(b, nullptr) << id;
    b->click();
    settle();
  }
  static QLineEdit* field(QWidget* in, int id) { return in->findChild<QLineEdit*>(QString::number(id)); }
  static QListWidget* listIn(QWidget* in, int id) { return in->findChild<QListWidget*>(QString::number(id)); }
  static std::vector<std::string> lines(QListWidget* list) {
    std::vector<std::string> out;
    for (int i = 0; list && i < list->count(); ++i) out.push_back(list->item(i)->text().toStdString());
    return out;
  }
  static void doubleClick(QListWidget* list, int row) {
    ASSERT_NE(list, nullptr);
    ASSERT_LT(row, list->count());
    emit list->itemDoubleClicked(list->item(row));
    settle();
  }
  static void pressEscape(QWidget* w) {
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &esc);
    settle();
  }

  // Runs a query through the Query dialog and waits for its list to be filled.
  SelectionList* query(std::size_t sequence, const QString& argument, const QString& limit = "256") {
    frame_->command(res::IDM_QUERY);
    QDialog* q = dialog(res::IDD_QUERY);
    EXPECT_NE(q, nullptr);
    if (!q) return nullptr;
    field(q, res::IDC_QUERY_ARGUMENT)->setText(argument);
    field(q, res::IDC_QUERY_LIMIT)->setText(limit);
    const int id = sequence == 9 ? res::IDC_QUERY_SEQUENCE_COMMON
                                 : res::IDC_QUERY_SEQUENCE_FIRST + static_cast<int>(sequence);
    q->findChild<QAbstractButton*>(QString::number(id))->setChecked(true);
    click(q, res::DID_OK);
    SelectionList* list = dialog<SelectionList>(res::IDD_QUERY_LIST);
    EXPECT_NE(list, nullptr);
    EXPECT_TRUE(waitFor([list] { return !list || !list->filling(); }));
    return list;
  }

  // Ends the database thread (the tables close) and reports what vyrlume-db verify says of
  // both tables.
  std::string verified() {
    stopDatabase();
    const std::string tool = std::string(VYR_BINARY_DIR) + "/bin/vyrlume-db verify ";
    return run(tool + objectPath() + " >/dev/null 2>&1 && echo data ok") +
           run(tool + logPath() + " >/dev/null 2>&1 && echo log ok");
  }
  // The table as python3-dbf reads it: the fields line, the count, then one line per record.
  static std::string independentRead(const std::string& path) {
    return run(std::string(VYR_PYTHON) + " " + VYR_SOURCE_DIR + "/tests/db/xbase/read_with_python_dbf.py " + path +
               " 2>&1");
  }
  static std::string run(const std::string& command) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return "(no pipe)";
    char buf[512];
    while (fgets(buf, sizeof buf, p)) out += buf;
    if (pclose(p) != 0) out += "[failed]";
    return out;
  }

  void closeDialogs() {
    for (QDialog* d : frame_->chart()->findChildren<QDialog*>(Qt::FindDirectChildrenOnly)) delete d;
    settle();
  }

  fixture::TempDir dir_;
  std::string dirPath_;
  std::unique_ptr<gui::GuiBridge> bridge_;
  std::unique_ptr<MainFrame> frame_;
  std::thread database_;
  std::vector<std::string> boxes() {
    std::lock_guard<std::mutex> lock(boxMutex_);
    return boxes_;
  }
  // The next warning boxes' answers (Yes once they run out).
  void answer(std::initializer_list<BoxAnswer> answers) {
    std::lock_guard<std::mutex> lock(boxMutex_);
    answers_.insert(answers_.end(), answers);
  }
  void clearBoxes() {
    std::lock_guard<std::mutex> lock(boxMutex_);
    boxes_.clear();
  }

  std::mutex boxMutex_;
  std::vector<std::string> boxes_;
  std::deque<BoxAnswer> answers_;
};

}  // namespace vyr::app::testing
