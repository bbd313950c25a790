/*
 * Works out the chart centre after an arrow press as a value; storing it and checking the mode are
 * left to the caller.
 */
#include "app/window/chartkeys.h"

#include "chart/viewstate.h"

namespace vyr::app {

ChartCentre moveCentre(ChartCentre centre, ArrowKey key, float zoomDegrees) {
  // Fifteen degrees make an hour: a 30 degree field steps 0.1 hours or 1.5 degrees.
  const float raStep = zoomDegrees / 15.0f / 20.0f;
  const float decStep = zoomDegrees / 20.0f;
  switch (key) {
    case ArrowKey::Left:
      centre.raHours += raStep;
      // One subtraction is enough, as even a 360 degree field steps only 1.2 hours.
      if (centre.raHours > 24.0f) centre.raHours -= 24.0f;
      break;
    case ArrowKey::Right:
      centre.raHours -= raStep;
      if (centre.raHours < 0.0f) centre.raHours += 24.0f;
      break;
    case ArrowKey::Up:
      centre.decDegrees += decStep;
      if (centre.decDegrees > 90.0f) centre.decDegrees = 90.0f;
      break;
    case ArrowKey::Down:
      centre.decDegrees -= decStep;
      if (centre.decDegrees < -90.0f) centre.decDegrees = -90.0f;
      break;
  }
  return centre;
}

bool arrowsActInMode(int chartMode) {
  return chartMode == chart::kModeManual || chartMode == chart::kModeClocking;
}

}  // namespace vyr::app
