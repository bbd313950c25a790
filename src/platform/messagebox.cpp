/*
 * Sends the different message boxes down one path: the public routines fill in kind and title, and
 * show passes the request to the installed handler or, without one, to a printed fallback. One
 * mutex guards the handler, so it can be swapped while other threads report.
 */
#include "platform/messagebox.h"

#include <cstdio>
#include <mutex>

namespace vyr {
namespace {

std::mutex& handlerMutex() {
  static std::mutex m;
  return m;
}

BoxHandler& handlerSlot() {
  static BoxHandler handler;
  return handler;
}

BoxAnswer fallback(const BoxRequest& request) {
  std::printf("[%s] %s\n", request.title.c_str(), request.text.c_str());
  std::fflush(stdout);
  switch (request.kind) {
    case BoxKind::Information: return BoxAnswer::Enter;
    case BoxKind::Warning: return BoxAnswer::No;
    default: return BoxAnswer::Ok;
  }
}

BoxAnswer show(BoxKind kind, const std::string& title, const std::string& text) {
  BoxHandler handler;
  {
    // The handler is copied and called outside the lock: it may block until the user answers, and
    // other threads must still get through meanwhile.
    std::lock_guard lock(handlerMutex());
    handler = handlerSlot();
  }
  const BoxRequest request{kind, title, text};
  return handler ? handler(request) : fallback(request);
}

}  // namespace

BoxHandler setMessageBoxHandler(BoxHandler handler) {
  std::lock_guard lock(handlerMutex());
  BoxHandler previous = std::move(handlerSlot());
  handlerSlot() = std::move(handler);
  return previous;
}

BoxAnswer informationBox(const std::string& title, const std::string& text) {
  return show(BoxKind::Information, title, text);
}

BoxAnswer warningBox(const std::string& text) { return show(BoxKind::Warning, kWarningTitle, text); }

void errorBox(const std::string& text) { show(BoxKind::Error, kErrorTitle, text); }

std::string formatWithCode(const std::string& text, unsigned long systemCode) {
  char line[80];
  // The code is lower-case hexadecimal without a prefix: "Open failed" with 255 gives "Open failed
  // ff".
  std::snprintf(line, sizeof line, "%s %lx", text.c_str(), systemCode);
  return line;
}

void errorBoxWithCode(const std::string& text, unsigned long systemCode) {
  const std::string line = formatWithCode(text, systemCode);
  // Written before the box blocks, so the line is out while the box waits.
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
  show(BoxKind::ErrorWithCode, kErrorIdTitle, line);
}

BoxAnswer firstRunBox(const std::string& title, const std::string& text) {
  return show(BoxKind::FirstRun, title, text);
}

}  // namespace vyr
