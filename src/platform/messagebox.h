// The four message-box routines every part of the program reports through. They run on the
// calling thread and block it until the box is answered. The window layer installs the
// handler that shows real boxes (on the GUI thread, with the alarm); without one, as in the
// command-line tools and core tests, a box is written to standard output and answered with
// its safe button (No for a confirmation).
#pragma once

#include <functional>
#include <string>

namespace vyr {

enum class BoxKind {
  Information,    // given title, Enter button, information icon, moveable; warning alarm
  Warning,        // "Warning!", Yes and No, question icon; warning alarm
  Error,          // "Error!", Ok, error icon; error alarm
  ErrorWithCode,  // "Error ID!", Ok, error icon; error alarm; text already carries the code
  FirstRun,       // the first-run box: given title, Ok, information icon, no alarm
};

enum class BoxAnswer { Enter, Ok, Yes, No };

struct BoxRequest {
  BoxKind kind;
  std::string title;
  std::string text;
};

inline constexpr const char* kWarningTitle = "Warning!";
inline constexpr const char* kErrorTitle = "Error!";
inline constexpr const char* kErrorIdTitle = "Error ID!";

using BoxHandler = std::function<BoxAnswer(const BoxRequest&)>;

// Installs the handler (nullptr restores the standard-output fallback). Returns the previous one.
BoxHandler setMessageBoxHandler(BoxHandler handler);

BoxAnswer informationBox(const std::string& title, const std::string& text);
BoxAnswer warningBox(const std::string& text);
void errorBox(const std::string& text);
// Formats "%s %x" from the text and the system code into at most 79 characters, writes that
// line and a line feed to standard output, and shows it in the "Error ID!" box.
void errorBoxWithCode(const std::string& text, unsigned long systemCode);
// The same text without showing a box: what errorBoxWithCode displays.
std::string formatWithCode(const std::string& text, unsigned long systemCode);
BoxAnswer firstRunBox(const std::string& title, const std::string& text);

}  // namespace vyr
