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
#include "scope/telescopehooks.h"
#include "scope/telescopesequences.h"
#include "scope/telescopethread.h"

namespace vyr::app {
namespace {

// GUI thread only.
QPointer<MainFrame>& linkedFrame() {
  static QPointer<MainFrame> frame;
  return frame;
}

// Any thread: the menu change runs on the GUI thread, at once when called there (the
// commands that end in a mode show it before they return).
void onMenu(std::function<void(MainMenu&)> change) {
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

void showPortOpen(bool open) {
  onMenu([open](MainMenu& menu) {
    for (int id : {res::IDM_TELESCOPE_MODE, res::IDM_BEGIN, res::IDM_ALIGN, res::IDM_SLEW, res::IDM_END,
                   res::IDM_DISCONNECT}) {
      menu.setEnabled(id, open);
    }
    menu.setEnabled(res::IDM_CONNECT, !open);
  });
}

bool confirmed(const char* question) { return warningBox(question) == BoxAnswer::Yes; }

}  // namespace

void centreOnTelescope(chart::ViewState& view) {
  view.centreRaHours = view.telescopeRaHours.load();
  view.centreDecDegrees = view.telescopeDecDegrees.load();
}

scope::UniversalTime universalTimeOf(const ClockTime& tick) {
  const int seconds = tick.universalSecondsOfDay;
  return {tick.universalYear, tick.universalMonth, tick.universalDay, seconds / 3600, seconds / 60 % 60, seconds % 60};
}

void installTelescopeLink(MainFrame& frame) {
  linkedFrame() = &frame;
  scope::TelescopeHooks& hooks = scope::telescopeHooks();
  hooks.chartCentreRaHours = [] { return chart::viewState().centreRaHours.load(); };
  hooks.chartFollowsTelescope = [] { return chart::viewState().mode.load() == chart::kModeTelescope; };
  hooks.setTelescopePosition = [](float raHours, float decDegrees) {
    chart::ViewState& view = chart::viewState();
    view.telescopeRaHours = raHours;
    view.telescopeDecDegrees = decDegrees;
  };
  hooks.showPortOpen = showPortOpen;
  hooks.changeChartMode = changeChartMode;
  chart::setTelescopeReportSource(scope::telescopeReport);
}

bool telescopeMenuCommand(int id) {
  switch (id) {
    case res::IDM_CONNECT: startTelescopeThread(); return true;
    case res::IDM_BEGIN:
      if (telescopeRunning() && confirmed(kBeginQuestion)) {
        const settings::Settings& s = settings::programSettings();
        scope::beginTelescope(universalTimeOf(latestClockTime()), s.site.longitudeText, s.site.latitudeText);
      }
      return true;
    case res::IDM_ALIGN:
      if (telescopeRunning() && confirmed(kAlignQuestion)) scope::alignTelescope();
      return true;
    case res::IDM_END:
      if (telescopeRunning() && confirmed(kEndQuestion)) scope::endTelescope();
      return true;
    case res::IDM_DISCONNECT:
      if (telescopeRunning()) scope::disconnectTelescope();
      return true;
    default: return false;
  }
}

}  // namespace vyr::app
