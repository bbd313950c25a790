// The key-code controller as a Mount: the serial line at 9600 bit/s with even parity, the
// commands written as their key codes, the 72-character reports read as they come.
#pragma once

#include <string>

#include "scope/mount.h"
#include "scope/report.h"
#include "scope/serialport.h"

namespace vyr::scope {

inline constexpr std::size_t kReadChunk = 255;

class KeyCodeMount : public Mount {
 public:
  explicit KeyCodeMount(std::string portName) : portName_(std::move(portName)) {}
  OpenResult open(const OpenAbandoned& abandoned) override;
  MountAbilities abilities() const override { return {true, true, true, true, true}; }
  void perform(const MountCommand& command) override;
  MountPoll poll(std::chrono::milliseconds period) override;

 private:
  std::string portName_;
  SerialPort port_;
  ReportLine line_;
  bool vanished_ = false;
};

}  // namespace vyr::scope
