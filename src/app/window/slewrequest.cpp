#include "app/window/slewrequest.h"

#include "app/window/chartcentre.h"
#include "app/start/programthreads.h"
#include "scope/telescopesequences.h"

namespace vyr::app {

void requestSlew(float raHours, float decDegrees) {
  // The telescope first (it refuses a place out of range with its own message), then the chart,
  // which a Center would move as well; in Telescope mode the reports move the chart instead.
  if (telescopeRunning()) scope::slewTelescope(raHours, decDegrees);
  centreChartOn(raHours, decDegrees);
}

}  // namespace vyr::app
