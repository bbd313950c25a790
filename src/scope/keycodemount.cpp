/*
 * Drives the serial controller by writing key codes and gathering the bytes that come back into
 * report lines. perform() writes at once and returns no result, so a port that disappears during a
 * write is remembered in vanished_ and reported as lost by the next poll(). The port must be
 * opened and set up by open() before either is used.
 */
#include "scope/keycodemount.h"

#include <array>
#include <thread>

#include "platform/critsec.h"
#include "scope/telescopethread.h"

namespace vyr::scope {

OpenResult KeyCodeMount::open(const OpenAbandoned&) {
  if (!port_.open(portName_)) return {false, kUnableToOpen + portName_};
  if (!port_.setup(kKeyCodeLine)) return {false, kUnableToSetup + portName_};
  return {true, {}};
}

void KeyCodeMount::perform(const MountCommand& command) {
  KeyCodes codes;
  switch (command.kind) {
    case MountCommand::Kind::Keys: codes = command.keys; break;
    case MountCommand::Kind::Stop: codes = stopCommand(); break;
    case MountCommand::Kind::End: codes = shutdownCommand(); break;
    case MountCommand::Kind::Slew:
      // The controller takes the place as the chart gives it; the sequences refuse a place
      // out of range before it comes here.
      codes = slewCommand(static_cast<float>(command.place.raHours), static_cast<float>(command.place.decDegrees))
                  .value_or(KeyCodes{});
      break;
    case MountCommand::Kind::Sync:
    case MountCommand::Kind::Begin: return;  // composed as key codes by the sequences
  }
  SerialPort::Transfer put;
  {
    // The guard covers the write alone and is released before the result is looked at.
    CriticalSection guard;
    put = port_.write(codes);
  }
  if (put.vanished) vanished_ = true;
}

MountPoll KeyCodeMount::poll(std::chrono::milliseconds period) {
  MountPoll out;
  out.lost = vanished_;
  if (out.lost) return out;
  std::array<std::uint8_t, kReadChunk> received;
  SerialPort::Transfer got;
  {
    CriticalSection guard;
    got = port_.read(received);
  }
  if (got.vanished) {
    out.lost = vanished_ = true;
    return out;
  }
  for (std::size_t i = 0; i < got.bytes; ++i) {
    // A report may be split over several reads: line_ keeps the unfinished part between polls and
    // is cleared after each complete one.
    if (!line_.add(received[i])) continue;
    PositionReport report{std::string(line_.text()), std::nullopt};
    if (const auto at = parseReportPosition(line_.text())) report.place = SkyPlace{at->raHours, at->decDegrees};
    out.reports.push_back(std::move(report));
    line_.clear();
  }
  std::this_thread::sleep_for(period);
  return out;
}

}  // namespace vyr::scope
