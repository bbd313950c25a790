#include "app/window/slewrequest.h"

#include "app/window/chartcentre.h"
#include "platform/messagebox.h"
#include "scope/telescopesequences.h"
#include "scope/telescopethread.h"

namespace vyr::app {

void requestSlew(float raHours, float decDegrees) {
  // The telescope first (it refuses a place out of range with its own message), then the chart,
  // which a Center would move as well; in Telescope mode the reports move the chart instead.
  if (scope::telescopeLink().up) {
    scope::slewTelescope(raHours, decDegrees);
  } else {
    informationBox(kSlewTitle, kNoTelescopeToSlew);
  }
  centreChartOn(raHours, decDegrees);
}

}  // namespace vyr::app
