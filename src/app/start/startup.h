// The program's start and orderly end: settings, window, semaphores and workers, the splash
// while the catalogue loads, the first-run notice, the message loop, and the shutdown.
//
// Thread: the main thread, which is the GUI thread.
#pragma once

namespace vyr::app {

inline constexpr const char* kFirstRunText =
    "Thank you for your selection of Vyrlume.  You should choose menu item "
    "Setup/Location and enter your user specific information.\n\nThank You";

// Runs the whole program and returns its exit status: 0 after a normal end, 1 when the
// settings cannot be read. Uses the QApplication that exists, or creates one.
int runVyrlume(int argc, char** argv);

// True from entry until just before the message loop.
bool startupPhase();

}  // namespace vyr::app
