// The telescope link's place in the program: the hooks through which TelescopeThread and the
// telescope sequences change the chart's mode and the menu, the report on the status line,
// and the Telescope menu's commands with their guards and confirmations.
//
// Thread: GUI (install, commands); the hooks run on whichever thread calls them and hand
// menu changes to the GUI thread.
#pragma once

#include "app/window/clocktime.h"
#include "chart/viewstate.h"
#include <optional>
#include <string>

#include "scope/keycodes.h"
#include "scope/telescopehooks.h"
#include "scope/telescopethread.h"

namespace vyr::app {

class MainFrame;

inline constexpr const char* kBeginQuestion =
    "You are about to reinitlize your telescope.\n             Are You Sure?";
inline constexpr const char* kAlignQuestion = "You are about to realign your telescope.\n             Are You Sure?";
inline constexpr const char* kEndQuestion = "You are about to shutdown your telescope.\n             Are You Sure?";

// The chart centre takes the telescope's last reported position (inside the caller's
// critical section).
void centreOnTelescope(chart::ViewState& view);

// Installs the telescope hooks and the status line's report source for this frame.
void installTelescopeLink(MainFrame& frame);

// The hooks installTelescopeLink filled (GUI thread, after install).
const scope::TelescopeHooks& telescopeLinkHooks();

// What Connect hands TelescopeThread: the hooks and the link of this run (the "Mount" key,
// or --mount, and the "Com" port), read from the settings snapshot.
scope::TelescopeStart telescopeStart();

// The --mount URL option ("--mount URL" or "--mount=URL"): the link for this run, kept in
// memory only. The message for a mount text that cannot be read, else nothing.
std::optional<std::string> applyMountOption(int argc, char** argv);

// Connect, Begin, Align, End and Disconnect (1410-1460). Begin, Align, End and Disconnect do
// nothing unless the link is up, and a link that cannot do one says so. Returns whether id was one of them.
bool telescopeMenuCommand(int id);

// The start sequence's date and time from one tick of the clock (one copy, so the time and
// the date always belong to the same second).
scope::UniversalTime universalTimeOf(const ClockTime& tick);

}  // namespace vyr::app
