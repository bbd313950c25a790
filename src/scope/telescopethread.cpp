#include "scope/telescopethread.h"

#include "platform/messagebox.h"
#include "platform/messages.h"
#include "platform/msgqueue.h"
#include "platform/semaphores.h"
#include "platform/workers.h"
#include "scope/serialport.h"

namespace vyr::scope {
namespace {

std::mutex& sharedMutex() {
  static std::mutex m;
  return m;
}

std::string& reportText() {
  static std::string text;
  return text;
}

LinkState& linkState() {
  static LinkState state;
  return state;
}

void setReport(std::string_view text) {
  std::lock_guard lock(sharedMutex());
  reportText().assign(text);
}

void setLink(const LinkState& state) {
  std::lock_guard lock(sharedMutex());
  linkState() = state;
}

// One whole report: hand it to the chart.
void takeReport(const TelescopeHooks& hooks, const PositionReport& report) {
  // The status line shows the report while it is drawn: in Telescope mode a new one waits
  // until the last chart has drawn it. In other modes nothing draws it, and waiting would
  // hold every report, and every command behind it, for the full time-out.
  if (hooks.followsTelescope()) {
    semaphores().vlog.wait();
    semaphores().vlog.reset();
  }
  setReport(report.text);
  // A damaged report keeps the position of the last good one.
  if (report.place) {
    hooks.position(static_cast<float>(report.place->raHours), static_cast<float>(report.place->decDegrees));
  }
  if (hooks.followsTelescope()) workerQueues().plot.post(UM_REDRAW);
}

// The link as the user knows it: the port with its device when the name is no path
// ("COM1 (/dev/ttyS0)"), the device and server for INDI.
std::string linkLabel(const MountChoice& choice) {
  const std::string name = mountName(choice);
  if (choice.link == MountLink::Indi) return name;
  const std::optional<std::string> device = portDevicePath(choice.port);
  return device && *device != choice.port ? name + " (" + *device + ")" : name;
}

// The loop from the open link to UM_QUIT. Returns true when the link was lost. A link that
// has sent no report kNoReportTimeout after it opened is said so once; it stays open, so a
// controller switched on later is followed as soon as it reports.
bool serve(MessageQueue& queue, Mount& mount, const TelescopeHooks& hooks, const std::string& label) {
  const auto silentUntil = std::chrono::steady_clock::now() + kNoReportTimeout;
  bool heard = false;
  for (int last = 0; last != UM_QUIT; last = queue.tryGet().value_or(0)) {
    if (last == UM_SEND) {
      mount.perform(telescopeCommand().get());
      // The mount takes a command without waiting for it, so the next composer waits for
      // no reply; posted even when the link is gone, so that no composer waits for it.
      semaphores().c14.post();
    }
    const MountPoll got = mount.poll(kPollPeriod);
    for (const PositionReport& report : got.reports) takeReport(hooks, report);
    if (!got.reports.empty()) {
      heard = true;
    } else if (!heard && std::chrono::steady_clock::now() >= silentUntil) {
      heard = true;  // said once
      hooks.say(kNoReports + label + kNoReportsHint);
    }
    for (const std::string& message : got.messages) hooks.say(message);
    if (got.lost) return true;
  }
  return false;
}

}  // namespace

TelescopeCommand& telescopeCommand() {
  static TelescopeCommand command;
  return command;
}

std::string telescopeReport() {
  std::lock_guard lock(sharedMutex());
  return reportText();
}

LinkState telescopeLink() {
  std::lock_guard lock(sharedMutex());
  return linkState();
}

// Runs on TelescopeThread.
void telescopeThread(const TelescopeStart& start) {
  MessageQueue queue;
  QueueSlotGuard published(workerQueues().telescope, queue);
  const TelescopeHooks& hooks = start.hooks;
  const std::string name = mountName(start.mount);
  std::unique_ptr<Mount> mount = makeMount(start.mount, hooks.universalJulianDate);
  // Only UM_QUIT can come before the link is up (nothing is sent to a link that is not).
  const OpenResult opened = mount->open([&queue] { return queue.size() > 0; });
  if (!opened.ok) {
    if (!opened.failure.empty()) errorBox(opened.failure);
    return;
  }
  const MountAbilities abilities = mount->abilities();
  setLink({true, start.mount.link, abilities});
  hooks.portOpen(true, abilities, start.mount.link);
  // Until the first good report the telescope is taken to point at the chart's centre, so
  // Telescope mode keeps the chart where it was (and a Disconnect before any report leaves
  // it there); a report of an earlier link is no report of this one.
  setReport({});
  hooks.position(hooks.centreRaHours(), hooks.centreDecDegrees());
  hooks.chartMode(ChartModeChange::FollowTelescope);

  const bool lost = serve(queue, *mount, hooks, linkLabel(start.mount));
  setLink({false, start.mount.link, {}});
  hooks.portOpen(false, {}, start.mount.link);
  mount.reset();
  if (lost) {
    // As a Disconnect would: the chart leaves Telescope mode at the last position.
    hooks.chartMode(ChartModeChange::ClockAtTelescope);
    errorBox(kConnectionLost + name);
  }
}

}  // namespace vyr::scope
