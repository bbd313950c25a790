/*
 * Joins the telescope code to the chart and the menu. installTelescopeLink fills one shared set of
 * hooks, through which the telescope code reports positions, changes the chart's mode and enables
 * menu items; it has to run before the hooks are used, as they are empty until then. Hooks write
 * the view state directly on the calling thread, while menu changes and message boxes go to the
 * GUI thread and redraws to the plot queue. In the other direction telescopeMenuCommand turns menu
 * ids into telescope calls.
 */
#include "app/window/telescopelink.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>

#include "app/window/mainwindow.h"
#include "app/window/menucommands.h"
#include "app/start/programthreads.h"
#include "settings/settings.h"
#include "chart/plotthread.h"
#include "chart/viewstate.h"
#include "platform/critsec.h"
#include "platform/guipost.h"
#include "platform/messagebox.h"
#include "platform/messages.h"
#include "platform/semaphores.h"
#include "platform/workers.h"
#include "resources/resourceids.h"
#include "scope/mountchoice.h"
#include "scope/telescopehooks.h"
#include "scope/telescopesequences.h"
#include "scope/telescopethread.h"

namespace vyr::app {
namespace {

// GUI thread only.
QPointer<MainFrame>& linkedFrame() {
  // QPointer turns null when the frame is destroyed, so a menu change still queued at that time
  // finds no frame and does nothing.
  static QPointer<MainFrame> frame;
  return frame;
}

// Any thread: the menu change runs on the GUI thread, at once when called there (the
// commands that end in a mode show it before they return).
void onMenu(std::function<void(MainMenu&)> change) {
  // The change is moved into the closure, which then owns it: off the GUI thread onMenu returns
  // before the change has run, and the caller's locals may be gone by then.
  auto apply = [change = std::move(change)] {
    if (MainFrame* frame = linkedFrame()) change(frame->menu());
  };
  const QCoreApplication* gui = QCoreApplication::instance();
  if (gui && QThread::currentThread() == gui->thread()) {
    apply();
  } else {
    postToGui(std::move(apply));
  }
}

void checkMode(int mode) {
  onMenu([mode](MainMenu& menu) { showChartMode(menu, mode); });
}

void redraw() { workerQueues().plot.post(UM_REDRAW); }

// Each case sets the mode first, then the menu mark, then asks for the redraw. The two cases that
// leave Telescope mode also copy the telescope's position into the centre, so the chart stays
// where the telescope last pointed.
void changeChartMode(scope::ChartModeChange change) {
  chart::ViewState& view = chart::viewState();
  switch (change) {
    case scope::ChartModeChange::FollowTelescope:
      view.mode = chart::kModeTelescope;
      checkMode(chart::kModeTelescope);
      redraw();
      return;
    case scope::ChartModeChange::ManualAtTelescope:
      {
        // Right ascension, declination and mode change together under the critical section, so no
        // other holder of it meets a half-moved centre. The block ends before the menu and redraw
        // calls, which run without it.
        CriticalSection guard;
        centreOnTelescope(view);
        view.mode = chart::kModeManual;
      }
      checkMode(chart::kModeManual);
      redraw();
      return;
    case scope::ChartModeChange::ClockAtTelescope:
      {
        CriticalSection guard;
        // Does nothing unless the chart still follows the telescope, so a mode chosen in the
        // meantime stays. The test sits inside the critical section with the change that depends
        // on it.
        if (view.mode.load() != chart::kModeTelescope) return;
        centreOnTelescope(view);
        view.mode = chart::kModeClocking;
      }
      checkMode(chart::kModeClocking);
      // The first chart in Clock mode waits for the clock to have turned the centre.
      semaphores().timer.reset();
      semaphores().timer.wait();
      redraw();
      return;
  }
}

// The Telescope menu for an open link: each action the link cannot do stays disabled, its
// item saying why on the status tip and in the tool tip.
void showPortOpen(bool open, scope::MountAbilities abilities, scope::MountLink link) {
  onMenu([open, abilities, link](MainMenu& menu) {
    menu.setEnabled(res::IDM_TELESCOPE_MODE, open);
    menu.setEnabled(res::IDM_DISCONNECT, open);
    menu.setEnabled(res::IDM_CONNECT, !open);
    const std::pair<int, scope::MountAction> actions[] = {{res::IDM_BEGIN, scope::MountAction::Begin},
                                                          {res::IDM_ALIGN, scope::MountAction::Align},
                                                          {res::IDM_SLEW, scope::MountAction::Slew},
                                                          {res::IDM_END, scope::MountAction::End}};
    for (const auto& [id, action] : actions) {
      const bool can = open && abilities.can(action);
      menu.setEnabled(id, can);
      // The reason is given only for an open link that lacks the action. In the other cases the
      // text is empty, which also clears a reason left by an earlier link.
      const QString why = open && !can ? QString::fromStdString(scope::unsupportedText(action, link)) : QString();
      if (QAction* item = menu.action(id)) {
        item->setStatusTip(why);
        item->setToolTip(why);
      }
    }
  });
}

// The link's messages (a mount's refusal) are shown without holding TelescopeThread.
void tell(const std::string& text) {
  // Captures a copy of the text, since the caller's string may be gone when the GUI thread shows
  // the box.
  postToGui([text] { errorBox(text); });
}

scope::TelescopeHooks& linkHooks() {
  static scope::TelescopeHooks hooks;
  return hooks;
}

// Any answer other than Yes, closing the box included, counts as a refusal.
bool confirmed(const char* question) { return warningBox(question) == BoxAnswer::Yes; }

}  // namespace

void centreOnTelescope(chart::ViewState& view) {
  view.centreRaHours = view.telescopeRaHours.load();
  view.centreDecDegrees = view.telescopeDecDegrees.load();
}

// Splits the second of the day by integer division: 45296 gives 12 hours, 754 % 60 = 34 minutes
// and 45296 % 60 = 56 seconds.
scope::UniversalTime universalTimeOf(const ClockTime& tick) {
  const int seconds = tick.universalSecondsOfDay;
  return {tick.universalYear, tick.universalMonth, tick.universalDay, seconds / 3600, seconds / 60 % 60, seconds % 60};
}

void installTelescopeLink(MainFrame& frame) {
  // The frame is set before the hooks, so a hook that changes the menu has a frame to work on from
  // its first call.
  linkedFrame() = &frame;
  scope::TelescopeHooks& hooks = linkHooks();
  hooks.chartCentreRaHours = [] { return chart::viewState().centreRaHours.load(); };
  hooks.chartCentreDecDegrees = [] { return chart::viewState().centreDecDegrees.load(); };
  hooks.chartFollowsTelescope = [] { return chart::viewState().mode.load() == chart::kModeTelescope; };
  hooks.setTelescopePosition = [](float raHours, float decDegrees) {
    chart::ViewState& view = chart::viewState();
    view.telescopeRaHours = raHours;
    view.telescopeDecDegrees = decDegrees;
  };
  hooks.showPortOpen = showPortOpen;
  hooks.changeChartMode = changeChartMode;
  hooks.tell = tell;
  chart::setTelescopeReportSource(scope::telescopeReport);
}

const scope::TelescopeHooks& telescopeLinkHooks() { return linkHooks(); }

scope::TelescopeStart telescopeStart() {
  // Mount and port are taken from one snapshot, so they belong to the same state of the settings.
  const settings::Settings s = settings::settingsSnapshot();
  return {linkHooks(), scope::effectiveMount(s.mount, s.site.telescopePort)};
}

// Goes through all arguments and skips those it does not know. Given more than once, the last
// mount stands; the first unreadable one ends the scan with its message.
std::optional<std::string> applyMountOption(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    std::string_view text;
    if (arg == "--mount" && i + 1 < argc) {
      // Takes the next argument as the mount whatever it looks like, and steps i past it so it is
      // not read again as an option.
      text = argv[++i];
    } else if (arg.substr(0, 8) == "--mount=") {
      // The prefix is 8 characters long; "--mount=" with nothing after it gives an empty text,
      // which goes through the same parse check below.
      text = arg.substr(8);
    } else if (arg == "--mount") {
      // Reached only when --mount is the last argument, as the first branch takes it whenever
      // another one follows.
      return std::string("The --mount option needs a mount: indi://HOST:PORT/DEVICE, lx200:PORT or keys:PORT.");
    } else {
      continue;
    }
    if (!scope::parseMountText(text)) {
      return "Unknown mount \"" + std::string(text) +
             "\": give indi://HOST:PORT/DEVICE, lx200:PORT or keys:PORT.";
    }
    // This run only: the profile keeps its own choice.
    settings::programSettings().mount = std::string(text);
  }
  return std::nullopt;
}

// The return value says that the id belongs here, not that something was done: a declined question
// or an action the link cannot do still returns true, so the caller looks no further.
bool telescopeMenuCommand(int id) {
  switch (id) {
    case res::IDM_CONNECT: startTelescopeThread(); return true;
    case res::IDM_BEGIN:
      // linkCan comes first, so the question is not asked for an action the link cannot do.
      if (scope::linkCan(scope::MountAction::Begin) && confirmed(kBeginQuestion)) {
        const settings::Settings& s = settings::programSettings();
        // The clock is read after the question is answered, so the time sent does not age while
        // the box is open.
        scope::beginTelescope(linkHooks(), universalTimeOf(latestClockTime()), s.site.longitudeText,
                              s.site.latitudeText);
      }
      return true;
    case res::IDM_ALIGN:
      if (scope::linkCan(scope::MountAction::Align) && confirmed(kAlignQuestion)) scope::alignTelescope(linkHooks());
      return true;
    case res::IDM_END:
      if (scope::linkCan(scope::MountAction::End) && confirmed(kEndQuestion)) scope::endTelescope();
      return true;
    case res::IDM_DISCONNECT:
      if (telescopeRunning()) scope::disconnectTelescope(linkHooks());
      return true;
    default: return false;
  }
}

}  // namespace vyr::app
