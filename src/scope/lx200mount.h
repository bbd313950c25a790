// An LX200 mount on a serial line (8N1 at the chosen speed) as a Mount. Every command is an
// exchange: written when the one before has been answered or has timed out, its reply read
// as it arrives over the polling periods, so no wait is ever longer than a period. Between
// commands the position is asked for (":GR#", ":GD#") every half second; the first
// low-precision answer makes the link ask for high precision (":U#").
#pragma once

#include <chrono>
#include <deque>
#include <optional>
#include <string>

#include "ephem/ephemstate.h"
#include "scope/mount.h"
#include "scope/serialport.h"

namespace vyr::scope {

inline constexpr std::chrono::milliseconds kLx200ReplyTimeout{1000};
inline constexpr std::chrono::milliseconds kLx200PositionPeriod{500};
inline constexpr std::chrono::milliseconds kLx200ConnectTimeout{3000};
// Unanswered exchanges in a row after which the mount counts as gone.
inline constexpr int kLx200SilentLimit = 12;
inline constexpr std::size_t kLx200ReplyChars = 64;

inline constexpr const char* kLx200NoAnswer = "No answer from an LX200 mount on ";
inline constexpr const char* kLx200SlewRefused = "The mount refused the slew: ";
inline constexpr const char* kLx200TargetRefused = "The mount refused the target place.";
inline constexpr const char* kLx200SiteRefused = "The mount refused the site or the time: ";

class Lx200Mount : public Mount {
 public:
  Lx200Mount(MountChoice choice, UniversalClock clock);
  OpenResult open(const OpenAbandoned& abandoned) override;
  MountAbilities abilities() const override { return {true, true, true, true, false}; }
  void perform(const MountCommand& command) override;
  MountPoll poll(std::chrono::milliseconds period) override;

 private:
  using Clock = std::chrono::steady_clock;
  enum class Reply { None, Digit, Text, Slew, Date };
  enum class Purpose { Ra, Dec, Precision, Target, Move, Stop, Sync, Site };
  struct Exchange {
    std::string command;
    Reply reply = Reply::None;
    Purpose purpose = Purpose::Ra;
    int group = 0;  // the exchanges of one command: a refusal drops the rest
  };

  void queue(std::string command, Reply reply, Purpose purpose, int group);
  void queueTarget(SkyPlace j2000, int group);
  // Writes the next exchange when none is waiting for its reply.
  void startNext(MountPoll& out);
  // Takes received bytes into the reply; true when it is whole.
  bool takeByte(char byte);
  void finish(MountPoll& out, bool answered);
  void dropGroup(int group);

  MountChoice choice_;
  UniversalClock clock_;
  ephem::EphemerisState frame_;
  SerialPort port_;
  std::deque<Exchange> queue_;
  std::optional<Exchange> current_;
  std::string reply_;
  int hashes_ = 0;
  Clock::time_point deadline_{};
  Clock::time_point nextPosition_{};
  int nextGroup_ = 1;
  int silent_ = 0;
  bool vanished_ = false;
  bool high_ = false;
  bool precisionAsked_ = false;
  std::optional<double> pendingRa_;  // of date, waiting for its declination
  std::optional<SkyPlace> lastOfDate_;
};

}  // namespace vyr::scope
