// The telescope commands as the menu and the database dialogs give them: each composes its
// key codes in TelescopeCommand for TelescopeThread, one step at a time.
//
// Callers run them only while TelescopeThread runs (the Telescope menu items are enabled
// only then, and the Slew buttons test it); confirmations are the caller's.
//
// Thread: main thread. Begin and Align block it in their modal prompts while TelescopeThread
// goes on reading reports.
#pragma once

#include <string_view>

#include "scope/keycodes.h"

namespace vyr::scope {

inline constexpr const char* kAlignmentTitle = "Alignment";
inline constexpr const char* kAdjustMountPrompt = "Adjust mechanical Alt/Az.\nClick ENTER to continue.";
inline constexpr const char* kCentreStarPrompt = "Center star in eyepiece.\nClick ENTER to continue.";
inline constexpr const char* kSlewOutOfRange =
    "Unable to Slew: the right ascension must lie from 0 to 24 hours and the declination from -90 "
    "to +90 degrees.";
inline constexpr const char* kLongitudeNotSendable =
    "Unable to Begin: the Longitude in Setup/Location is not in the form +DDD:MM:SS.";
inline constexpr const char* kLatitudeNotSendable =
    "Unable to Begin: the Latitude in Setup/Location is not in the form +DD:MM:SS.";

// The composing rule every writer keeps: wait until the last command is written
// ("\sem32\C14SEM", at most 5000 ms; a time-out goes on), reset it, fill the command, post
// UM_SEND. So a command is on the wire before the next is composed.
void sendCommand(KeyCodes codes);

// Begin: the chart follows the telescope; start, time, date, longitude and latitude in five
// writes (the date and time read once, in now, before the first), the alignment prompts, and
// then Manual mode at the telescope's position. A site text that cannot be sent is reported
// and nothing is sent.
void beginTelescope(const UniversalTime& now, std::string_view longitudeText, std::string_view latitudeText);
// Align: the chart follows the telescope; 0 10, the alignment prompts, Manual mode at the
// telescope's position.
void alignTelescope();
// The two alignment prompts, each answered with one Enter code however it is closed.
void runAlignmentPrompts();
// End: the shutdown command.
void endTelescope();
// Esc on the chart: the single stop code.
void stopTelescope();
// The Slew buttons: the slew to a place. A place outside 0..24 h or -90..+90 degrees is
// refused with a message and nothing is sent; returns whether the slew was sent.
bool slewTelescope(float raHours, float decDegrees);
// Disconnect: UM_QUIT to TelescopeThread (it closes the port and restores the menu), and from
// Telescope mode Clock mode at the telescope's position.
void disconnectTelescope();

}  // namespace vyr::scope
