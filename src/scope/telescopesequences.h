// The telescope commands as the menu and the database dialogs give them: each composes a
// MountCommand in TelescopeCommand for TelescopeThread, one step at a time.
//
// Nothing is sent while no link is up (telescopeLink()); an action the link cannot do is
// refused in words (unsupportedText). Confirmations are the caller's. Begin and Align stop
// as soon as the link is lost: the remaining steps and prompts are left out and the chart's
// mode is left as the lost link left it.
//
// Thread: main thread. Begin and Align block it in their modal prompts while TelescopeThread
// goes on reading reports.
#pragma once

#include <string_view>

#include "scope/keycodes.h"
#include "scope/mount.h"
#include "scope/telescopehooks.h"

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

// The composing rule every writer keeps: wait until the last command is taken
// ("\sem32\C14SEM", at most 5000 ms; a time-out goes on), reset it, fill the command, post
// UM_SEND. So a command is with the mount before the next is composed. False, and nothing
// sent, when no link is up.
bool sendCommand(MountCommand command);

// Whether the link is up and can do the action; when it is up and cannot, says so in words.
bool linkCan(MountAction action);

// Begin: the chart follows the telescope. The key-code controller: start, time, date,
// longitude and latitude in five writes (the date and time read once, in now, before the
// first), the alignment prompts, and then Manual mode at the telescope's position. Other
// links: the site and the UTC time (and unpark) in one command. A site text that cannot be
// sent is reported and nothing is sent.
void beginTelescope(const TelescopeHooks& hooks, const UniversalTime& now, std::string_view longitudeText,
                    std::string_view latitudeText);
// Align: the key-code controller: the chart follows the telescope; 0 10, the alignment
// prompts, Manual mode at the telescope's position. Other links: a sync on the chart centre.
void alignTelescope(const TelescopeHooks& hooks);
// The two alignment prompts, each answered with one Enter code however it is closed. False
// when the link was lost before the end (the rest is left out).
bool runAlignmentPrompts();
// End: the shutdown command (INDI: park).
void endTelescope();
// Esc on the chart: stop the motion.
void stopTelescope();
// The Slew buttons: the slew to a place (hours, degrees; J2000.0). A place outside 0..24 h or
// -90..+90 degrees is refused with a message and nothing is sent; returns whether the slew
// was sent.
bool slewTelescope(float raHours, float decDegrees);
// Disconnect: UM_QUIT to TelescopeThread (it closes the link and restores the menu), and from
// Telescope mode Clock mode at the telescope's position.
void disconnectTelescope(const TelescopeHooks& hooks);

}  // namespace vyr::scope
