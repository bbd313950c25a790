/*
 * Turns requests into key codes, hands them to the telescope thread through sendCommand, and
 * switches the chart's mode around them. sendCommand waits for the previous write, not its own, so
 * a function here can return while its last command is still unwritten.
 */
#include "scope/telescopesequences.h"

#include "platform/messagebox.h"
#include "platform/messages.h"
#include "platform/semaphores.h"
#include "platform/workers.h"
#include "scope/telescopehooks.h"
#include "scope/telescopethread.h"

namespace vyr::scope {

void sendCommand(KeyCodes codes) {
  EventSemaphore& written = semaphores().c14;
  written.wait();
  // Reset before posting: done afterwards, it could erase the thread's own post for this command,
  // and the next sendCommand would wait out its time-out.
  written.reset();
  telescopeCommand().set(std::move(codes));
  workerQueues().telescope.post(UM_SEND);
}

void runAlignmentPrompts() {
  informationBox(kAlignmentTitle, kAdjustMountPrompt);
  sendCommand(confirmCommand());
  informationBox(kAlignmentTitle, kCentreStarPrompt);
  sendCommand(confirmCommand());
}

void beginTelescope(const UniversalTime& now, std::string_view longitudeText, std::string_view latitudeText) {
  const std::optional<StartSequence> writes = startSequence(now, longitudeText, latitudeText);
  if (!writes) {
    // Longitude is tested first, so with both texts bad only longitude is reported.
    errorBox(longitudeTextSendable(longitudeText) ? kLatitudeNotSendable : kLongitudeNotSendable);
    return;
  }
  changeChartMode(ChartModeChange::FollowTelescope);
  for (const KeyCodes& step : *writes) sendCommand(step);
  runAlignmentPrompts();
  changeChartMode(ChartModeChange::ManualAtTelescope);
}

void alignTelescope() {
  changeChartMode(ChartModeChange::FollowTelescope);
  sendCommand(alignCommand());
  runAlignmentPrompts();
  changeChartMode(ChartModeChange::ManualAtTelescope);
}

void endTelescope() { sendCommand(shutdownCommand()); }

void stopTelescope() { sendCommand(stopCommand()); }

bool slewTelescope(float raHours, float decDegrees) {
  std::optional<KeyCodes> slew = slewCommand(raHours, decDegrees);
  if (!slew) {
    errorBox(kSlewOutOfRange);
    return false;
  }
  sendCommand(std::move(*slew));
  return true;
}

void disconnectTelescope() {
  workerQueues().telescope.post(UM_QUIT);
  // Asked for here because the thread changes the mode itself only when the device vanishes, not
  // on UM_QUIT.
  changeChartMode(ChartModeChange::ClockAtTelescope);
}

}  // namespace vyr::scope
