// The Slew buttons of the database dialogs: one entry point for sending the telescope to an
// object. While the telescope is connected the slew command goes out, else a box says why
// nothing moved but the chart; the chart is centred on
// the object as Center does (not in Telescope mode, where the reports move it).
//
// Thread: GUI.
#pragma once

namespace vyr::app {

inline constexpr const char* kSlewTitle = "Slew";
inline constexpr const char* kNoTelescopeToSlew =
    "No telescope is connected, so the chart is centred on the object instead.\n"
    "Choose Telescope/Connect to slew the telescope.";

// raHours 0-24, decDegrees -90..+90 (checked by the caller).
void requestSlew(float raHours, float decDegrees);

}  // namespace vyr::app
