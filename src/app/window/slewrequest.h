// The Slew buttons of the database dialogs: one entry point for sending the telescope to an
// object. While the telescope is connected the slew command goes out; the chart is centred on
// the object as Center does (not in Telescope mode, where the reports move it).
//
// Thread: GUI.
#pragma once

namespace vyr::app {

// raHours 0-24, decDegrees -90..+90 (checked by the caller).
void requestSlew(float raHours, float decDegrees);

}  // namespace vyr::app
