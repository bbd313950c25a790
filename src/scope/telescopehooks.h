// What the telescope link needs from the chart and the menu, which it cannot reach itself:
// the window layer installs these hooks at start (tests install their own). A hook that is not
// installed does nothing (and the reading ones answer 0 or false).
//
// Install before the first Connect and do not change them while TelescopeThread runs: the
// thread reads them without a lock.
#pragma once

#include <functional>

namespace vyr::scope {

enum class ChartModeChange {
  // Telescope mode: the chart follows the reports; the menu checks Telescope. Asks for a chart.
  FollowTelescope,
  // End of Begin and Align: Manual mode centred on the telescope's position; checks Manual.
  // Asks for a chart.
  ManualAtTelescope,
  // Disconnect, and the end of a vanished device: from Telescope mode to Clock mode centred on
  // the telescope's position, checking Clock; in any other mode nothing.
  ClockAtTelescope,
};

struct TelescopeHooks {
  // Any thread: the chart centre's right ascension, hours.
  std::function<float()> chartCentreRaHours;
  // Any thread: whether the chart is in Telescope mode.
  std::function<bool()> chartFollowsTelescope;
  // TelescopeThread: the telescope's position for the chart (hours, degrees).
  std::function<void(float raHours, float decDegrees)> setTelescopePosition;
  // TelescopeThread: the Telescope menu for an open port (Telescope mode, Begin, Align,
  // Slew, End, Disconnect enabled, Connect disabled) or for none (the reverse).
  std::function<void(bool portOpen)> showPortOpen;
  // Main thread or TelescopeThread.
  std::function<void(ChartModeChange change)> changeChartMode;
};

TelescopeHooks& telescopeHooks();

// The hooks called as the link uses them: each does nothing (or answers 0 or false) when its
// hook is not installed.
float chartCentreRaHours();
bool chartFollowsTelescope();
void setTelescopePosition(float raHours, float decDegrees);
void showPortOpen(bool portOpen);
void changeChartMode(ChartModeChange change);

}  // namespace vyr::scope
