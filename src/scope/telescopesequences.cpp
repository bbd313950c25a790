/*
 * Turns each menu action into MountCommands and passes them one at a time through the single
 * shared telescopeCommand() slot. The c14 semaphore guards that slot: sendCommand resets it before
 * filling, and TelescopeThread posts it after taking the command. Every action but disconnecting
 * passes linkCan first; key-code links then get separate steps with prompts, other links one
 * structured command.
 */
#include "scope/telescopesequences.h"

#include "platform/messagebox.h"
#include "platform/messages.h"
#include "platform/semaphores.h"
#include "platform/workers.h"
#include "scope/telescopethread.h"
#include "settings/observersite.h"

namespace vyr::scope {
namespace {

bool linkUp() { return telescopeLink().up; }

bool keyCodeLink() { return telescopeLink().link == MountLink::Keys; }

}  // namespace

bool sendCommand(MountCommand command) {
  if (!linkUp()) return false;
  EventSemaphore& taken = semaphores().c14;
  taken.wait();
  taken.reset();
  // The link may have ended during the wait.
  if (!linkUp()) {
    // Undoes the reset, or the next sender would wait out the full time-out.
    taken.post();
    return false;
  }
  // Filled before UM_SEND is posted, because the thread reads the slot when it handles that
  // message.
  telescopeCommand().set(std::move(command));
  workerQueues().telescope.post(UM_SEND);
  return true;
}

bool linkCan(MountAction action) {
  // One snapshot, so the state, abilities and link kind tested below belong together.
  const LinkState link = telescopeLink();
  if (!link.up) return false;
  if (link.abilities.can(action)) return true;
  errorBox(unsupportedText(action, link.link));
  return false;
}

bool runAlignmentPrompts() {
  for (const char* prompt : {kAdjustMountPrompt, kCentreStarPrompt}) {
    if (!linkUp()) return false;
    informationBox(kAlignmentTitle, prompt);
    if (!sendCommand(MountCommand::keyCodes(confirmCommand()))) return false;
  }
  return true;
}

void beginTelescope(const TelescopeHooks& hooks, const UniversalTime& now, std::string_view longitudeText,
                    std::string_view latitudeText) {
  if (!linkCan(MountAction::Begin)) return;
  // Built for every link, so unsendable site texts stop the others too.
  const std::optional<StartSequence> writes = startSequence(now, longitudeText, latitudeText);
  if (!writes) {
    // When both texts are bad, only the longitude is named.
    errorBox(longitudeTextSendable(longitudeText) ? kLatitudeNotSendable : kLongitudeNotSendable);
    return;
  }
  hooks.chartMode(ChartModeChange::FollowTelescope);
  if (!keyCodeLink()) {
    MountCommand begin;
    begin.kind = MountCommand::Kind::Begin;
    begin.site.utc = now;
    begin.site.longitudeWestDegrees = settings::parseLongitudeText(std::string(longitudeText)).signedDegrees();
    begin.site.latitudeDegrees = settings::parseLatitudeText(std::string(latitudeText)).signedDegrees();
    sendCommand(std::move(begin));
    return;
  }
  for (const KeyCodes& step : *writes) {
    if (!sendCommand(MountCommand::keyCodes(step))) return;
  }
  if (!runAlignmentPrompts()) return;
  hooks.chartMode(ChartModeChange::ManualAtTelescope);
}

void alignTelescope(const TelescopeHooks& hooks) {
  if (!linkCan(MountAction::Align)) return;
  if (!keyCodeLink()) {
    // The mount is told it points at the chart centre.
    sendCommand(MountCommand::syncOn({hooks.centreRaHours(), hooks.centreDecDegrees()}));
    // Follows the reading of the centre, since following the telescope can move the chart off the
    // sync place.
    hooks.chartMode(ChartModeChange::FollowTelescope);
    return;
  }
  hooks.chartMode(ChartModeChange::FollowTelescope);
  if (!sendCommand(MountCommand::keyCodes(alignCommand()))) return;
  if (!runAlignmentPrompts()) return;
  hooks.chartMode(ChartModeChange::ManualAtTelescope);
}

void endTelescope() {
  if (!linkCan(MountAction::End)) return;
  MountCommand end;
  end.kind = MountCommand::Kind::End;
  sendCommand(std::move(end));
}

void stopTelescope() {
  if (!linkCan(MountAction::Stop)) return;
  MountCommand stop;
  stop.kind = MountCommand::Kind::Stop;
  sendCommand(std::move(stop));
}

bool slewTelescope(float raHours, float decDegrees) {
  if (!linkCan(MountAction::Slew)) return false;
  // Written so that NaN fails too; the key codes' own range.
  if (!slewCommand(raHours, decDegrees)) {
    errorBox(kSlewOutOfRange);
    return false;
  }
  // A right ascension of 24.0 that passes the check goes out as 0.0, the same direction.
  return sendCommand(MountCommand::slewTo({raHours >= 24.0f ? 0.0 : raHours, decDegrees}));
}

void disconnectTelescope(const TelescopeHooks& hooks) {
  // Bypasses the command slot, so it also reaches a link still opening, whose open watches the
  // queue for any message.
  workerQueues().telescope.post(UM_QUIT);
  hooks.chartMode(ChartModeChange::ClockAtTelescope);
}

}  // namespace vyr::scope
