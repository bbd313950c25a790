#include "app/window/chartcentre.h"

#include "chart/viewstate.h"
#include "platform/critsec.h"
#include "platform/messages.h"
#include "platform/workers.h"

namespace vyr::app {

bool placeInRange(float raHours, float decDegrees) {
  return raHours >= 0.0f && raHours <= 24.0f && decDegrees >= -90.0f && decDegrees <= 90.0f;
}

void centreChartOn(float raHours, float decDegrees) {
  chart::ViewState& view = chart::viewState();
  {
    // Mode and centre together, so a clock tick never turns half a change.
    CriticalSection guard;
    if (view.mode.load() == chart::kModeTelescope) return;
    view.centreRaHours = raHours;
    view.centreDecDegrees = decDegrees;
  }
  workerQueues().plot.post(UM_REDRAW);
}

}  // namespace vyr::app
