/*
 * Hands both coordinates, unchanged and unchecked, straight to centreChartOn().
 */
#include "app/slewrequest.h"

#include "app/chartcentre.h"

namespace vyr::app {

void requestSlew(float raHours, float decDegrees) { centreChartOn(raHours, decDegrees); }

}  // namespace vyr::app
