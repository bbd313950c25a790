/*
 * Forwards the telescope link's calls to whatever functions are installed in one shared table,
 * built on first use. Each wrapper tests its std::function before calling it, because an empty one
 * would throw std::bad_function_call.
 */
#include "scope/telescopehooks.h"

namespace vyr::scope {

TelescopeHooks& telescopeHooks() {
  static TelescopeHooks hooks;
  return hooks;
}

float chartCentreRaHours() {
  const auto& hook = telescopeHooks().chartCentreRaHours;
  return hook ? hook() : 0.0f;
}

bool chartFollowsTelescope() {
  const auto& hook = telescopeHooks().chartFollowsTelescope;
  return hook && hook();
}

void setTelescopePosition(float raHours, float decDegrees) {
  if (const auto& hook = telescopeHooks().setTelescopePosition) hook(raHours, decDegrees);
}

void showPortOpen(bool portOpen) {
  if (const auto& hook = telescopeHooks().showPortOpen) hook(portOpen);
}

void changeChartMode(ChartModeChange change) {
  if (const auto& hook = telescopeHooks().changeChartMode) hook(change);
}

}  // namespace vyr::scope
