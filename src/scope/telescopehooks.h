// What the telescope link needs from the chart and the menu, which it cannot reach itself.
// The window layer fills these hooks and hands a copy to TelescopeThread when Connect
// starts it and to the sequences it runs (tests give their own). A hook that is not set does
// nothing (the reading ones answer 0 or false; tell shows an error box).
#pragma once

#include <functional>
#include <string>

#include "scope/mount.h"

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
  // Any thread: the chart centre (hours, degrees; J2000.0).
  std::function<float()> chartCentreRaHours;
  std::function<float()> chartCentreDecDegrees;
  // Any thread: whether the chart is in Telescope mode.
  std::function<bool()> chartFollowsTelescope;
  // TelescopeThread: the telescope's position for the chart (hours, degrees).
  std::function<void(float raHours, float decDegrees)> setTelescopePosition;
  // TelescopeThread: the Telescope menu for an open link (Telescope mode, Disconnect and each
  // action the link can do enabled, Connect disabled) or for none (the reverse).
  std::function<void(bool open, MountAbilities abilities, MountLink link)> showPortOpen;
  // Main thread or TelescopeThread.
  std::function<void(ChartModeChange change)> changeChartMode;
  // TelescopeThread: a message for the user (a refusal of the mount) that must not hold the
  // link while it is read.
  std::function<void(const std::string& text)> tell;
  // TelescopeThread: the universal time for the mounts' frame of date; the system clock when
  // not set.
  UniversalClock universalJulianDate;

  // The hooks called as the link uses them.
  float centreRaHours() const { return chartCentreRaHours ? chartCentreRaHours() : 0.0f; }
  float centreDecDegrees() const { return chartCentreDecDegrees ? chartCentreDecDegrees() : 0.0f; }
  bool followsTelescope() const { return chartFollowsTelescope && chartFollowsTelescope(); }
  void position(float raHours, float decDegrees) const {
    if (setTelescopePosition) setTelescopePosition(raHours, decDegrees);
  }
  void portOpen(bool open, MountAbilities abilities, MountLink link) const {
    if (showPortOpen) showPortOpen(open, abilities, link);
  }
  void chartMode(ChartModeChange change) const {
    if (changeChartMode) changeChartMode(change);
  }
  void say(const std::string& text) const;
};

}  // namespace vyr::scope
