// The simulated LX200 mount behind vyrlume-scope-sim --protocol lx200: it answers the
// commands of the LX200 set the program uses (":GR#", ":GD#", ":U#", ":Sr", ":Sd", ":MS#",
// ":Q#", ":CM#", ":St", ":Sg", ":SG", ":SL", ":SC"), starts in low precision as many mounts
// do, and moves as the key-code controller does. A fault mode plays a mount that answers
// nothing, one that cuts every other declination reply short, or a line with noise on it.
//
//   Lx200Controller mount({5.5, 22.0}, 4.0, Lx200Fault::None, -90.0);
//   const Lx200Controller::Output out = mount.receive(bytes);   // replies and log lines
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "controller.h"

namespace vyr::scopesim {

enum class Lx200Fault { None, Silent, Truncate, Noise };

class Lx200Controller {
 public:
  // A slew to a declination below horizonDec is refused as below the horizon.
  Lx200Controller(Place start, double rateDegreesPerSecond, Lx200Fault fault, double horizonDec);

  struct Output {
    std::string reply;             // the bytes to send back
    std::vector<std::string> log;  // each command received as text (bytes below 32 as \xHH),
                                   // and "# ..." lines saying what it did
  };
  // Takes received bytes; a command is complete at its '#'.
  Output receive(std::string_view bytes);
  void advance(double seconds) { motion_.advance(seconds); }
  // What a noisy line adds between commands (empty unless the fault is Noise).
  std::string lineNoise() const;

  Place position() const { return motion_.position(); }

 private:
  std::string answer(const std::string& command, std::vector<std::string>& log);

  Controller motion_;
  Lx200Fault fault_;
  double horizonDec_;
  std::string pending_;
  bool high_ = false;
  Place target_;
  int declinationReplies_ = 0;
  int replies_ = 0;
};

// A command as the log shows it: printable bytes as they are, others as \xHH.
std::string commandText(std::string_view bytes);

}  // namespace vyr::scopesim
