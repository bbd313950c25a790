// Starting the image viewer on a log entry's picture: "vyrview" beside the program, else
// "vyrview" on the PATH, else the desktop's opener "xdg-open". The viewer runs as its own
// program, detached, with the image path as its one argument; no shell ever reads the path,
// so whatever the name holds (blanks, quotes, "..", ";", "$(...)") it names a file and runs
// nothing.
//
//   vyr::app::startImageViewer(settings.imageDirectory + "M42.png");
//
// Thread: GUI.
#pragma once

#include <QString>
#include <string>

namespace vyr::app {

inline constexpr const char* kViewerProgram = "vyrview";
inline constexpr const char* kDesktopOpener = "xdg-open";

// The program that shows images; empty when there is none.
QString findImageViewer(const std::string& programDirectory);

// The viewer's argument for an image path: the path itself, with "./" before a relative path
// that starts with "-" so that no viewer takes it for an option.
QString viewerArgument(const std::string& imagePath);

// Starts the viewer and does not wait for it. Returns 0, or an error code after the error box
// "VyrView_Session - DosStartSession error".
int startImageViewer(const std::string& imagePath);

}  // namespace vyr::app
