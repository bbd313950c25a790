// The Slew buttons of the database dialogs: one entry point for sending the telescope to an
// object. The chart is centred on it as Center does; the telescope's slew joins here.
//
// Thread: GUI.
#pragma once

namespace vyr::app {

// raHours 0-24, decDegrees -90..+90 (checked by the caller).
void requestSlew(float raHours, float decDegrees);

}  // namespace vyr::app
