// The whole program with vyrlume-scope-sim as its telescope, headless: Connect from the
// menu, the chart centred on the telescope and following a slew in Telescope mode, Esc,
// Begin and End from the menu with their boxes answered, and Exit while connected, which
// ends the telescope thread before the others and closes the port.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include "app/window/mainwindow.h"
#include "app/start/programthreads.h"
#include "app/start/startup.h"
#include "app/window/telescopelink.h"
#include "chart/viewstate.h"
#include "programchecks.h"
#include "resources/resourceids.h"
#include "scope/telescopesequences.h"
#include "scope/telescopethread.h"
#include "platform/critsec.h"
#include "settings/settings.h"
#include "simulator.h"
#include "support/tempdir.h"

namespace vyr::app::testing {
namespace {

namespace fs = std::filesystem;
using scope::testing::Simulator;

bool menuShowsPortOpen(MainMenu& menu, bool open) {
  for (int id : {res::IDM_TELESCOPE_MODE, res::IDM_BEGIN, res::IDM_ALIGN, res::IDM_SLEW, res::IDM_END,
                 res::IDM_DISCONNECT}) {
    if (menu.isEnabled(id) != open) return false;
  }
  return menu.isEnabled(res::IDM_CONNECT) != open;
}

// Answers every message box: Yes to a confirmation, the default button otherwise; keeps
// their texts.
class BoxAnswerer {
 public:
  BoxAnswerer() {
    timer_.setInterval(20);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box || !box->isVisible()) return;
      texts << box->windowTitle() + ": " + box->text();
      if (QAbstractButton* yes = box->button(QMessageBox::Yes)) {
        yes->click();
      } else {
        box->accept();
      }
    });
    timer_.start();
  }
  QStringList texts;

 private:
  QTimer timer_;
};

TEST(TelescopeInTheProgram, FollowsTheSimulatorAndEndsTheLinkFirstAtExit) {
  // A folder of its own: other runs of the suite may run this test at the same time.
  const support::TempDir temp("vyr-scope-program");
  const fs::path dir = temp.path();
  for (const auto& entry : fs::directory_iterator(fs::path(VYR_SOURCE_DIR) / "data")) {
    if (entry.path().filename() == "VYRLUME.INI") continue;
    fs::copy(entry.path(), dir / entry.path().filename(), fs::copy_options::recursive);
  }
  std::ofstream(dir / "VYRLUME.INI") << telescopeTestProfile();
  const fs::path before = fs::current_path();
  fs::current_path(dir);

  std::optional<Simulator> sim;
  // The README's picture of the chart following a slew is taken here on request.
  const char* screenshot = std::getenv("VYR_TELESCOPE_SCREENSHOT");

  // The checks, run once the window is up; Exit follows them however they end.
  const auto run = [&](MainFrame& frame) {
    MainMenu& menu = frame.menu();
    chart::ViewState& view = chart::viewState();
    const QSize size = frame.chart()->size();
    const chart::CatalogObject* betelgeuse = named("Betelgeuse");
    const chart::CatalogObject* rigel = named("Rigel");
    ASSERT_TRUE(betelgeuse && rigel);
    // The telescope starts out pointing at Betelgeuse.
    sim.emplace(std::vector<std::string>{"--start", std::to_string(betelgeuse->raHours),
                                        std::to_string(betelgeuse->decDegrees), "--rate", "40"});
    // The port named in memory, as the Location dialog leaves it.
    {
      // Under the critical section, as the settings' own writers store: the workers take
      // their snapshots of the settings under it.
      CriticalSection guard;
      settings::programSettings().site.telescopePort = sim->devicePath();
    }
    EXPECT_TRUE(menuShowsPortOpen(menu, false));

    menu.action(res::IDM_CONNECT)->trigger();
    ASSERT_TRUE(pumpUntil([&] { return menuShowsPortOpen(menu, true) && menu.isChecked(res::IDM_TELESCOPE_MODE); }));
    EXPECT_FALSE(menu.isChecked(res::IDM_CLOCK));
    EXPECT_EQ(view.mode.load(), chart::kModeTelescope);
    EXPECT_TRUE(pumpUntil([&] { return drawnAtCentre(betelgeuse, size); }));
    EXPECT_TRUE(pumpUntil([&] { return statusLineShows(scope::telescopeReport()); }));

    // A slew, as a Slew button sends it: the chart follows the telescope to Rigel.
    ASSERT_TRUE(scope::slewTelescope(rigel->raHours, rigel->decDegrees));
    EXPECT_TRUE(pumpUntil([&] { return drawnAtCentre(rigel, size) && statusLineShows(scope::telescopeReport()); }));
    if (screenshot) frame.grab().save(QString::fromUtf8(screenshot));

    // Esc on the chart stops the motion with the single code 0.
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(frame.chart(), &esc);
    EXPECT_GE(sim->waitForLine("0"), 0);

    // Begin: confirmed, the five writes and the two prompts; then Manual mode at the telescope.
    menu.action(res::IDM_BEGIN)->trigger();
    EXPECT_EQ(view.mode.load(), chart::kModeManual);
    EXPECT_TRUE(menu.isChecked(res::IDM_MANUAL));
    EXPECT_FALSE(menu.isChecked(res::IDM_TELESCOPE_MODE));
    EXPECT_FLOAT_EQ(view.centreRaHours.load(), view.telescopeRaHours.load());
    EXPECT_FLOAT_EQ(view.centreDecDegrees.load(), view.telescopeDecDegrees.load());
    ASSERT_TRUE(sim->waitForCodeLines(9));
    const std::vector<std::string> codes = sim->codeLines();
    EXPECT_EQ(codes[2], "0 8 3 1");
    EXPECT_EQ(codes[3].rfind("0 2 ", 0), 0u) << codes[3];
    EXPECT_EQ(codes[5], "3 15 13 7 13 1");
    EXPECT_EQ(codes[6], "6 6 3 11 1");
    EXPECT_EQ(codes[7], "1");
    EXPECT_EQ(codes[8], "1");

    menu.action(res::IDM_END)->trigger();
    EXPECT_GE(sim->waitForLine("0 4 1"), 0);
  };

  BoxAnswerer boxes;
  bool checked = false;
  QTimer start;
  start.setSingleShot(true);
  start.setInterval(50);
  QObject::connect(&start, &QTimer::timeout, [&] {
    MainFrame* frame = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (auto* f = qobject_cast<MainFrame*>(w); f && f->isVisible()) frame = f;
    }
    if (!frame || QApplication::activeModalWidget()) {
      start.start();
      return;
    }
    checked = true;
    run(*frame);
    frame->menu().action(res::IDM_EXIT)->trigger();
  });
  start.start();

  char argv0[4096];
  std::snprintf(argv0, sizeof argv0, "%s/vyrlume", dir.c_str());
  char* argv[] = {argv0, nullptr};
  const int status = runVyrlume(1, argv);
  fs::current_path(before);

  EXPECT_TRUE(checked);
  EXPECT_EQ(status, 0);
  const QStringList expectedBoxes{
      QString("Warning!: ") + kBeginQuestion, QString("Alignment: ") + scope::kAdjustMountPrompt,
      QString("Alignment: ") + scope::kCentreStarPrompt, QString("Warning!: ") + kEndQuestion};
  EXPECT_EQ(boxes.texts, expectedBoxes);
  const std::vector<std::string> steps = lastShutdownSteps();
  ASSERT_GE(steps.size(), 2u);
  EXPECT_EQ(steps.front(), "post telescope");
  EXPECT_EQ(std::count(steps.begin(), steps.end(), "join telescope"), 1);
  EXPECT_EQ(*std::find_if(steps.begin(), steps.end(), [](const std::string& s) { return s.rfind("join", 0) == 0; }),
            "join telescope");
  // The port is closed: the simulator has ended by itself.
  ASSERT_TRUE(sim);
  EXPECT_EQ(sim->waitForExit(), 0);
}

}  // namespace
}  // namespace vyr::app::testing
