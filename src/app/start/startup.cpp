#include "app/start/startup.h"

#include <unistd.h>

#include <QApplication>
#include <QPointer>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/window/identify.h"
#include "app/database/databasewiring.h"
#include "app/window/mainwindow.h"
#include "app/window/viewcolours.h"
#include "app/start/productinfo.h"
#include "app/start/programhelp.h"
#include "app/start/programthreads.h"
#include "app/start/startoptions.h"
#include "app/window/telescopelink.h"
#include "app/window/sitezone.h"
#include "app/window/timecommands.h"
#include "settings/settings.h"
#include "chart/orbitbodies.h"
#include "db/orbittable.h"
#include "chart/viewstate.h"
#include "ephem/chartclock.h"
#include "platform/gui/guibridge.h"
#include "platform/guipost.h"
#include "platform/installlayout.h"
#include "platform/messagebox.h"
#include "platform/semaphores.h"
#include "resources/resourceids.h"

namespace vyr::app {
namespace {

std::atomic<bool> gStartupPhase{true};

std::string currentFolder() {
  char buffer[4096];
  return ::getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string(".");
}

void say(const char* line) {
  std::fputs(line, stdout);
  std::fflush(stdout);
}

// What the window system said while it started: held back, so that a start that fails ends
// with one line of our own instead of Qt's report, and passed on once it has started.
struct HeldMessage {
  QtMsgType type;
  std::string category;
  QString text;
};
std::vector<HeldMessage> gHeldMessages;
bool gReportNoWindowSystem = true;

std::string environmentText(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(name) + "=\"" + value + "\"" : std::string(name) + " not set";
}

// Qt ends the process with a fatal message when no platform can start (no display, a wrong
// DISPLAY, a missing plugin); that would be an abort. This ends it with status 1 instead.
void holdWindowSystemMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type != QtFatalMsg) {
    gHeldMessages.push_back({type, context.category ? context.category : "", text});
    return;
  }
  if (gReportNoWindowSystem) {
    const std::string line = "vyrlume: cannot open a window: the window system did not start (" +
                             environmentText("DISPLAY") + ", " + environmentText("WAYLAND_DISPLAY") + ", " +
                             environmentText("QT_QPA_PLATFORM") + ")\n";
    std::fputs(line.c_str(), stderr);
    say("End Vyrlume\n");
  }
  std::fflush(nullptr);
  // Nothing of the run is left to save, and the half-made application must not be torn down.
  ::_exit(1);
}

// Creates the application; when the window system cannot start, the process ends with status 1
// (with a line on standard error and the end line when reportFailure is set).
std::unique_ptr<QApplication> startWindowSystem(bool reportFailure) {
  static int appArgc = 1;
  static char appName[] = "vyrlume";
  static char* appArgv[] = {appName, nullptr};
  gReportNoWindowSystem = reportFailure;
  gHeldMessages.clear();
  const QtMessageHandler previous = qInstallMessageHandler(holdWindowSystemMessage);
  auto app = std::make_unique<QApplication>(appArgc, appArgv);
  qInstallMessageHandler(previous);
  for (const HeldMessage& m : gHeldMessages) {
    const QMessageLogger logger(nullptr, 0, nullptr, m.category.c_str());
    switch (m.type) {
      case QtDebugMsg: logger.debug("%s", qUtf8Printable(m.text)); break;
      case QtInfoMsg: logger.info("%s", qUtf8Printable(m.text)); break;
      case QtWarningMsg: logger.warning("%s", qUtf8Printable(m.text)); break;
      default: logger.critical("%s", qUtf8Printable(m.text)); break;
    }
  }
  gHeldMessages.clear();
  return app;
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
  if (!settings::closeSettingsProfile()) say("Unable to close file VYRLUME.INI\n");
}

// Once a start: the site keys of the profile that are read otherwise than meant, named in one
// box. A profile with only the old three-group rule is read as before; the start says which
// zone it stands for, and Setup / Location offers that zone to save in its place.
void reviewSiteKeys(const settings::Settings& s) {
  std::vector<std::string> lines = settings::siteMisreadings(s.site);
  if (!s.site.zoneName.empty() && !zoneNameKnown(s.site.zoneName))
    lines.push_back("Zone=" + s.site.zoneName + " is not in the system's time-zone database: the old rule TZ=" +
                    s.site.timeZoneText + " is used instead.");
  if (!lines.empty()) {
    std::string text = "VYRLUME.INI in " + currentFolder() + ":";
    for (const std::string& line : lines) text += "\n\n" + line;
    text += "\n\nCorrect them in Setup / Location.";
    informationBox("Vyrlume Setup Location", text);
  }
  if (!s.site.zoneName.empty()) return;
  const std::string zone = zoneForOldRule(s.site.timeZoneText);
  if (zone.empty()) return;
  const std::string line = "TZ=" + s.site.timeZoneText +
                           " is an old three-group rule that cannot say when summer time starts and ends; "
                           "Setup / Location offers the zone " + zone + " in its place\n";
  say(line.c_str());
}

}  // namespace

bool startupPhase() { return gStartupPhase.load(); }

int runVyrlume(int argc, char** argv) {
  gStartupPhase = true;
  say("\nBeg Vyrlume\n");

  const tools::Parsed<StartOptions> options = parseStartOptions(argc, argv);
  if (!options.value) {
    std::fprintf(stderr, "vyrlume: %s\n", options.reason.c_str());
    say("Initialization Error\n");
    return 1;
  }

  // Installed: the user's folder is filled from the shipped files it lacks, and the program
  // runs there as it runs in the folder ./run prepares; help and vyrlume.ndx are read where
  // they were installed.
  std::string programPath = argc > 0 && argv[0] ? argv[0] : "";
  const std::optional<InstalledLayout> layout = installedLayout();
  if (layout) {
    for (const std::string& line :
         fillUserFolder(layout->sharedData, layout->userData, {settings::kHelpFileName, settings::kCatalogueIndexName}))
      say((line + "\n").c_str());
    if (::chdir(layout->userData.c_str()) != 0) say(("Unable to enter the folder " + layout->userData + "\n").c_str());
    programPath = layout->userData + "vyrlume";
  }

  settings::Settings& s = settings::programSettings();
  std::string failure;
  if (settings::readSettings(s, programPath.empty() ? nullptr : programPath.c_str(), settings::kProfileFileName,
                             &failure) != 0) {
    say("Initialization Error\n");
    // Started from a desktop menu nobody sees standard output: where a window can be shown,
    // the reason is shown in a box as well.
    std::unique_ptr<QApplication> ownApp;
    if (!QApplication::instance()) ownApp = startWindowSystem(false);
    gui::GuiBridge bridge;
    errorBox(failure);
    return 1;
  }
  if (layout) {
    s.helpFilePath = layout->sharedData + settings::kHelpFileName;
    s.catalogueIndexPath = layout->sharedData + settings::kCatalogueIndexName;
  }
  if (const std::optional<std::string> bad = applyMountOption(argc, argv)) {
    say("Initialization Error\n");
    std::unique_ptr<QApplication> ownApp;
    if (!QApplication::instance()) ownApp = startWindowSystem(false);
    gui::GuiBridge bridge;
    errorBox(*bad);
    return 1;
  }
  s.site.constants = settings::computeSiteConstants(s.site.latitude, s.site.longitude);
  // The chart's clock: the real one, or held at the instant asked for.
  ephem::chartClock().followRealClock();
  if (const auto& time = options.value->time) {
    const tools::Parsed<double> instant = startInstant(*time, options.value->timeIsUniversal, s.site.zoneName);
    if (!instant.value) {
      std::fprintf(stderr, "vyrlume: bad --time %s: %s\n", options.value->timeText.c_str(), instant.reason.c_str());
      say("Initialization Error\n");
      return 1;
    }
    const double now = ephem::realClockSeconds();
    ephem::chartClock().setInstant(*instant.value, now);
    ephem::chartClock().setRate(0.0, now);
  }
  chart::initViewState(chart::viewState(), static_cast<float>(s.zoomDegrees), s.display);
  identifyListOpen() = false;
  // The comets and minor planets of the orbit table beside VyrData, for the chart.
  chart::setOrbitBodies(db::readOrbits(db::orbitTablePath(s.objectTablePath)));

  // The window system for this thread.
  std::unique_ptr<QApplication> ownApp;
  if (!QApplication::instance()) ownApp = startWindowSystem(true);
  QApplication::setWindowIcon(programIcon());
  gui::GuiBridge bridge;

  // The frame and its client; the client's creation prepares nothing that needs a worker.
  auto frame = std::make_unique<MainFrame>();
  bridge.setBoxOwner(frame->chart());
  frame->chart()->setDestroyStep(clientDestroyed);
  // A double click on the chart lists the objects under the pointer; a purge renumbers.
  installDatabaseDialogs(frame->chart());
  // The Telescope menu drives the telescope link.
  installTelescopeLink(*frame);

  auto help = std::make_unique<ProgramHelp>(QString::fromStdString(s.helpFilePath), frame.get());
  frame->setHelp(help.get());
  help->setHighlightedItem([menu = &frame->menu()] { return menu->highlightedItem(); });

  // Initial check marks: Clock, and the two master switches; the flips start off.
  MainMenu& menu = frame->menu();
  menu.setChecked(res::IDM_CLOCK, true);
  menu.setChecked(res::IDM_LINES, s.display.on(settings::kLinesMaster));
  menu.setChecked(res::IDM_NAMES, s.display.on(settings::kNamesMaster));
  menu.setChecked(res::IDM_NAME_FIT, s.nameFit);
  applyViewColours(s, &menu);
  menu.setChecked(res::IDM_FLIP_HORIZONTAL, false);
  menu.setChecked(res::IDM_FLIP_VERTICAL, false);
  showChartClock(menu, ephem::chartClock().stateAt(ephem::realClockSeconds()));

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
  // The loader's end reaches the GUI thread as a notice; the state it finds is shared, so a
  // notice that arrives after this start has ended (its splash gone) touches nothing freed.
  struct LoadNotice {
    bool loaded = false;
    QPointer<ProductInfoDialog> splash;
  };
  const auto notice = std::make_shared<LoadNotice>();
  startInitialWorkers([notice] {
    postToGui([notice] {
      notice->loaded = true;
      if (notice->splash) notice->splash->catalogueLoaded();
    });
  });

  // The splash: closes itself as soon as the catalogue is loaded, unless this is the first run.
  {
    ProductInfoDialog splash(frame->chart(), true, s.firstRun(), notice->loaded);
    notice->splash = &splash;
    splash.exec();
  }
  if (s.firstRun()) firstRunBox(res::kProductBanner, kFirstRunText);

  waitForCatalogLoader();
  const chart::CatalogLoadStatus loaded = catalogLoadStatus().load();
  if (chart::endsProgram(loaded)) {
    errorBox(catalogLoadFailure());
    return cleanUp(chart::kCatalogFailureExitStatus);
  }
  startDatabaseThread();
  if (!s.firstRun()) reviewSiteKeys(s);

  placeAndShowFrame(frame.get(), s.minMaxFrame, s.window);
  frame->setWindowTitle(QString::fromUtf8(res::kProductBanner));
  // The desktop's task entry shows the window title and icon.
  frame->setWindowIconText(QString::fromUtf8(res::kProductBanner));

  gStartupPhase = false;
  QApplication::exec();

  return cleanUp(0);
}

}  // namespace vyr::app
