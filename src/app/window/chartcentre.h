// Centring the chart on an object chosen in a database list or detail dialog.
//
//   if (vyr::app::placeInRange(raHours, decDegrees)) vyr::app::centreChartOn(raHours, decDegrees);
//
// Thread: GUI.
#pragma once

namespace vyr::app {

// A place the chart and the telescope can take: 0 <= raHours <= 24, -90 <= decDegrees <= +90.
bool placeInRange(float raHours, float decDegrees);

// Unless the chart follows the telescope, the chart centre takes the place (hours, degrees)
// and PlotThread is asked for a chart; in Telescope mode the chart is left alone.
void centreChartOn(float raHours, float decDegrees);

}  // namespace vyr::app
