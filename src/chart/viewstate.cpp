#include "chart/viewstate.h"

namespace vyr::chart {

ViewState& viewState() {
  static ViewState state;
  return state;
}

void initViewState(ViewState& view, float zoomDegrees, const settings::DisplaySwitches& display) {
  view.mode = kModeNone;
  view.flipHorizontal = 0;
  view.flipVertical = 0;
  view.previousSiderealHours = 0.0f;
  view.centreRaHours = 0.0f;
  view.centreDecDegrees = 0.0f;
  view.telescopeRaHours = 0.0f;
  view.telescopeDecDegrees = 0.0f;
  view.zoomDegrees = zoomDegrees;
  view.clientWidth = 0;
  view.clientHeight = 0;
  view.display.set(display);
}

}  // namespace vyr::chart
