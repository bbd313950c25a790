// TelescopeThread, which owns the mount's link between Connect and Disconnect, and what it
// shares: the command other threads compose for it, the last report line and the state of
// the link.
//
// The thread opens the link its start names, switches the chart to Telescope mode and then
// works the link in periods of 100 ms: on UM_SEND it hands TelescopeCommand to the mount and
// posts "\sem32\C14SEM"; every position report moves the telescope's position; UM_QUIT ends
// it. Until the first report the chart stays where it was; a link silent for
// kNoReportTimeout is said so once and kept. A device or server that vanishes ends it as a
// Disconnect would, with one message naming the link.
//
// Writers of the command use sendCommand (telescopesequences.h), which keeps the hand-shake.
#pragma once

#include <chrono>
#include <mutex>
#include <string>

#include "scope/mount.h"
#include "scope/mountchoice.h"
#include "scope/telescopehooks.h"

namespace vyr::scope {

inline constexpr std::chrono::milliseconds kPollPeriod{100};

inline constexpr const char* kUnableToOpen = "Unable to Open ";
inline constexpr const char* kUnableToSetup = "Unable to Setup ";
inline constexpr const char* kConnectionLost = "Connection Lost on ";
// Said once when an open link has sent no report this long after Connect (the key-code
// controller reports twice a second); the link stays open.
inline constexpr std::chrono::seconds kNoReportTimeout{5};
inline constexpr const char* kNoReports = "No reports from the telescope on ";
inline constexpr const char* kNoReportsHint = ": is it connected and switched on?";

// The command to hand to the mount at the next UM_SEND.
class TelescopeCommand {
 public:
  void set(MountCommand command) {
    std::lock_guard lock(mutex_);
    command_ = std::move(command);
  }
  MountCommand get() const {
    std::lock_guard lock(mutex_);
    return command_;
  }

 private:
  mutable std::mutex mutex_;
  MountCommand command_;
};

TelescopeCommand& telescopeCommand();

// Any thread: the last whole report line, empty before the first. It never waits, so
// PlotThread may read it while it draws.
std::string telescopeReport();

// Any thread: the running link, as a snapshot. `up` from the open link until it ends (a
// Disconnect or a vanished device), before the thread's last message.
struct LinkState {
  bool up = false;
  MountLink link = MountLink::Keys;
  MountAbilities abilities;
};
LinkState telescopeLink();

// What Connect hands the thread: its hooks and the link to open, taken once at its start.
struct TelescopeStart {
  TelescopeHooks hooks;
  MountChoice mount;
};

// Thread body.
void telescopeThread(const TelescopeStart& start);

}  // namespace vyr::scope
