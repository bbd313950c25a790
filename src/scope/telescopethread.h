// TelescopeThread, which owns the serial port between Connect and Disconnect, and the two
// buffers it shares: the command other threads compose for it and the last report line.
//
// The thread opens the port named by the site settings, sets the line up, switches the chart
// to Telescope mode and then polls every 100 ms: on UM_SEND it writes TelescopeCommand and
// posts "\sem32\C14SEM"; every 72 characters of the controller's output become the report
// and move the telescope's position; UM_QUIT ends it. A device that vanishes (unplugged)
// ends it as a Disconnect would, with one message naming the port.
//
// Writers of the command use sendCommand (telescopesequences.h), which keeps the hand-shake.
#pragma once

#include <chrono>
#include <mutex>
#include <string>

#include "scope/keycodes.h"

namespace vyr::scope {

inline constexpr std::chrono::milliseconds kPollPeriod{100};
inline constexpr std::size_t kReadChunk = 255;

inline constexpr const char* kUnableToOpen = "Unable to Open ";
inline constexpr const char* kUnableToSetup = "Unable to Setup ";
inline constexpr const char* kConnectionLost = "Connection Lost on ";

// The key codes to write at the next UM_SEND.
class TelescopeCommand {
 public:
  void set(KeyCodes bytes) {
    std::lock_guard lock(mutex_);
    bytes_ = std::move(bytes);
  }
  KeyCodes get() const {
    std::lock_guard lock(mutex_);
    return bytes_;
  }

 private:
  mutable std::mutex mutex_;
  KeyCodes bytes_;
};

TelescopeCommand& telescopeCommand();

// Any thread: the last whole report line (72 characters), empty before the first. It never
// waits, so PlotThread may read it while it draws.
std::string telescopeReport();

// Thread body; takes no argument: the port is the one the site settings hold at its start.
void telescopeThread();

}  // namespace vyr::scope
