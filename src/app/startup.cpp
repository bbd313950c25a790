#include "app/startup.h"

#include <QApplication>
#include <cstdio>
#include <memory>
#include <optional>

#include "app/identify.h"
#include "app/identifylist.h"
#include "app/mainwindow.h"
#include "app/productinfo.h"
#include "app/programhelp.h"
#include "app/programthreads.h"
#include "settings/settings.h"
#include "chart/viewstate.h"
#include "platform/gui/guibridge.h"
#include "platform/messagebox.h"
#include "platform/semaphores.h"
#include "resources/resourceids.h"

namespace vyr::app {
namespace {

std::atomic<bool> gStartupPhase{true};

void say(const char* line) {
  std::fputs(line, stdout);
  std::fflush(stdout);
}

// The semaphores start a run as created: events posted, the mutex free.
void resetSemaphores() {
  ProgramSemaphores& s = semaphores();
  s.timer.post();
  s.vlog.post();
  s.c14.post();
}

// The client window's destruction step: stop the workers in order, close VLOGSEM, close
// the profile.
void clientDestroyed() {
  shutdownWorkers();
  // VLOGSEM lives for the whole process here; nothing waits on it any more.
  if (!settings::closeSettingsProfile()) say("Unable to close file vyrlume.ini\n");
}

}  // namespace

bool startupPhase() { return gStartupPhase.load(); }

int runVyrlume(int argc, char** argv) {
  gStartupPhase = true;
  say("\nBeg Vyrlume\n");

  settings::Settings& s = settings::programSettings();
  if (settings::readSettings(s, argc > 0 ? argv[0] : nullptr) != 0) {
    say("Initialization Error\n");
    return 1;
  }
  s.site.constants = settings::computeSiteConstants(s.site.latitude, s.site.longitude);
  chart::initViewState(chart::viewState(), static_cast<float>(s.zoomDegrees), s.display);
  identifyListOpen() = false;

  // The window system for this thread.
  std::unique_ptr<QApplication> ownApp;
  if (!QApplication::instance()) {
    static int appArgc = 1;
    static char appName[] = "vyrlume";
    static char* appArgv[] = {appName, nullptr};
    ownApp = std::make_unique<QApplication>(appArgc, appArgv);
  }
  QApplication::setWindowIcon(programIcon());
  gui::GuiBridge bridge;

  // The frame and its client; the client's creation prepares nothing that needs a worker.
  auto frame = std::make_unique<MainFrame>();
  bridge.setBoxOwner(frame->chart());
  frame->chart()->setDestroyStep(clientDestroyed);
  // A double click on the chart lists the objects under the pointer.
  installIdentifyList(frame->chart());

  auto help = std::make_unique<ProgramHelp>(QString::fromStdString(s.helpFilePath), frame.get());
  frame->setHelp(help.get());
  help->setHighlightedItem([menu = &frame->menu()] { return menu->highlightedItem(); });

  // Initial check marks: Clock, and the two master switches; the flips start off.
  MainMenu& menu = frame->menu();
  menu.setChecked(res::IDM_CLOCK, true);
  menu.setChecked(res::IDM_LINES, s.display.on(settings::kLinesMaster));
  menu.setChecked(res::IDM_NAMES, s.display.on(settings::kNamesMaster));
  menu.setChecked(res::IDM_NAME_FIT, s.nameFit);
  menu.setChecked(res::IDM_FLIP_HORIZONTAL, false);
  menu.setChecked(res::IDM_FLIP_VERTICAL, false);

  // Clean-up: help, then the frame (whose client runs the thread shutdown). A worker that is
  // waiting on a message box gets its safe answer, so none is left waiting on the loop.
  const auto cleanUp = [&](int status) {
    help.reset();
    bridge.abandonPendingBoxes();
    frame.reset();
    say("End Vyrlume\n");
    return status;
  };

  resetSemaphores();
  startInitialWorkers();

  // The splash: closes itself once the catalogue is loaded, unless this is the first run.
  {
    ProductInfoDialog splash(frame->chart(), true, s.firstRun(), waitForCatalogLoader);
    splash.exec();
  }
  if (s.firstRun()) firstRunBox(res::kProductBanner, kFirstRunText);

  waitForCatalogLoader();
  if (chart::endsProgram(catalogLoadStatus().load())) return cleanUp(chart::kCatalogFailureExitStatus);
  startDatabaseThread();

  placeAndShowFrame(frame.get(), s.minMaxFrame);
  frame->setWindowTitle(QString::fromUtf8(res::kProductBanner));
  // The desktop's task entry shows the window title and icon.
  frame->setWindowIconText(QString::fromUtf8(res::kProductBanner));

  gStartupPhase = false;
  QApplication::exec();

  return cleanUp(0);
}

}  // namespace vyr::app
