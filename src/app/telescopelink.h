// Everything the menu and the chart window ask of the telescope thread, in one place: Connect,
// the composing of a key-code command, Disconnect, the telescope's own sequences, and the menu
// of a connected or disconnected telescope.
//
//   if (connectTelescope(menu)) ...            // Telescope/Connect
//   sendTelescopeCommand({0, 4, 1});           // End
//   disconnectTelescope(menu);                 // Telescope/Disconnect
//
// The telescope thread of this build serves its queue without a serial port. So the link
// checks that the port opens before it starts the thread, and shows the connected menu
// itself; a thread that drives the port does both on its own once the port is set up.
//
// Thread: GUI only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vyr::app {

class MainMenu;

// The telescope's own sequences (time, date and site, the alignment prompts), which come with
// the serial link. Without them Begin and Align only change the chart's mode around them.
struct TelescopeSequences {
  std::function<void()> start;             // Begin after its confirmation, prompts included
  std::function<void()> alignmentPrompts;  // Align after its command
};
TelescopeSequences& telescopeSequences();

// Connect: nothing while the thread runs. Otherwise the port named by the settings must open
// ("Unable to Open " and the port's name when it does not), then the thread starts and the
// menu shows it connected. True when a thread was started.
bool connectTelescope(MainMenu& menu);

// Composes a command for the thread: waits until the last one is written (C14SEM, at most
// 5000 ms, a time-out counting as written), resets C14SEM, puts the bytes in TelescopeCommand
// and posts UM_SEND.
void sendTelescopeCommand(std::vector<std::uint8_t> bytes);

// Disconnect: UM_QUIT to the thread, which is forgotten once it has ended (a later Connect
// starts a new one), and the disconnected menu.
void disconnectTelescope(MainMenu& menu);

// The Telescope menu and mode item of a connected telescope (Telescope, Begin, Align, Slew...,
// End, Disconnect on; Connect off) or a disconnected one (the reverse). Setup... stays off.
void showTelescopeConnected(MainMenu& menu, bool connected);

// Whether the serial device a port text names can be opened now.
bool telescopePortOpens(const std::string& port);

}  // namespace vyr::app
