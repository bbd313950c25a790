#include "programrun.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "app/window/mainwindow.h"
#include "app/start/programthreads.h"
#include "app/start/startup.h"
#include "db/busymarks.h"
#include "resources/resourceids.h"
#include "settings/settings.h"

namespace vyr::app {

namespace fs = std::filesystem;

void fillProgramFolder(const std::string& folder, const std::string& profile, const std::string& leaveOut) {
  if (!profile.empty()) std::ofstream(fs::path(folder) / "VYRLUME.INI", std::ios::binary) << profile;
  for (const auto& entry : fs::directory_iterator(fs::path(VYR_SOURCE_DIR) / "data")) {
    const std::string name = entry.path().filename().string();
    if (name == "VYRLUME.INI" || name == leaveOut) continue;
    fs::copy(entry.path(), fs::path(folder) / name, fs::copy_options::recursive);
  }
}

namespace {

class SplashWatch : public QObject {
 public:
  explicit SplashWatch(bool& seen) : seen_(seen) { qApp->installEventFilter(this); }
  ~SplashWatch() override { qApp->removeEventFilter(this); }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && watched->objectName() == QString::number(res::IDD_PRODUCT_INFO))
      seen_ = true;
    return false;
  }

 private:
  bool& seen_;
};

}  // namespace

RunResult runProgramIn(const std::string& folder, const WindowCheck& check, const std::vector<std::string>& arguments,
                       bool tablesFirst) {
  const fs::path before = fs::current_path();
  fs::current_path(folder);

  RunResult run;
  // Boxes and the splash have a timer of their own, so that they are answered while the
  // check runs too (a timer does not fire again inside its own handler).
  QTimer answerer;
  answerer.setInterval(20);
  QObject::connect(&answerer, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      run.boxes << box->text();
      box->accept();
    } else if (modal && modal->objectName() == QString::number(res::IDD_PRODUCT_INFO)) {
      run.splashSeen = true;
      // The first run waits for Ok; a later run closes itself.
      if (settings::programSettings().firstRun()) {
        if (auto* ok = modal->findChild<QPushButton*>(QString::number(res::DID_OK))) ok->click();
      }
    }
  });
  // The splash of a later run may close before the answerer's next round: its showing is seen
  // as it happens.
  SplashWatch splashWatch(run.splashSeen);
  bool exitChosen = false;
  QTimer poller;
  poller.setInterval(20);
  QObject::connect(&poller, &QTimer::timeout, [&] {
    // The check starts once the tables are open (or reported), so that it sees the boxes of
    // the start and finds the database ready.
    if (exitChosen || QApplication::activeModalWidget() || (tablesFirst && db::DatabaseBusy)) return;
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* frame = qobject_cast<MainFrame*>(w);
      if (!frame || !frame->isVisible()) continue;
      run.windowShown = true;
      run.title = frame->windowTitle();
      run.size = frame->size();
      run.position = frame->geometry().topLeft();
      run.maximized = frame->isMaximized();
      run.minimized = frame->isMinimized();
      exitChosen = true;
      if (check) check(*frame);
      frame->menu().action(res::IDM_EXIT)->trigger();
      return;
    }
  });
  answerer.start();
  poller.start();
  std::vector<std::string> words{folder + "/vyrlume"};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  ::testing::internal::CaptureStdout();
  run.status = runVyrlume(static_cast<int>(words.size()), argv.data());
  run.out = ::testing::internal::GetCapturedStdout();
  // A failure inside the check went to the captured output with the program's lines.
  if (::testing::Test::HasFailure()) std::fprintf(stderr, "%s", run.out.c_str());
  poller.stop();
  answerer.stop();
  run.steps = lastShutdownSteps();
  fs::current_path(before);
  return run;
}

}  // namespace vyr::app
