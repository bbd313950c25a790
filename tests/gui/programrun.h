// The whole program run headless in a program folder of its own: runVyrlume with that folder
// as its directory and current directory, modal boxes answered and recorded, the splash let
// through, a check run once the main window shows and the tables are open, then Exit from
// the menu.
#pragma once

#include <QStringList>
#include <QPoint>
#include <QSize>
#include <functional>
#include <string>
#include <vector>

namespace vyr::app {

class MainFrame;

struct RunResult {
  int status = -1;
  std::string out;      // standard output
  QStringList boxes;    // texts of the message boxes answered
  bool splashSeen = false;
  bool windowShown = false;
  QString title;
  QSize size;
  QPoint position;  // the frame's client area, on the screen
  bool maximized = false;
  bool minimized = false;
  std::vector<std::string> steps;  // the shutdown's steps
};

using WindowCheck = std::function<void(MainFrame&)>;

// A program folder: the shipped data (all of data/ but VYRLUME.INI and leaveOut) and the
// given profile text, if any.
void fillProgramFolder(const std::string& folder, const std::string& profile, const std::string& leaveOut = "");

// Runs the program in the folder, with the given command-line arguments after the program's
// path. The first-run splash is answered with Ok, every message box with its default button.
// tablesFirst: the check waits until the tables are open (or reported); without it Exit
// follows the window at once.
RunResult runProgramIn(const std::string& folder, const WindowCheck& check = {},
                       const std::vector<std::string>& arguments = {}, bool tablesFirst = true);

}  // namespace vyr::app
