/*
 * Plays a mount that speaks a text protocol: receive() gathers bytes in pending_ from ':' to '#',
 * across calls if need be, and hands each command to answer(), which changes the state and gives
 * the reply. The :Sr and :Sd commands only fill target_; a later move or sync passes it to the
 * Controller in motion_, which does the moving. The faults silence or spoil replies, but commands
 * still take effect.
 */
#include "lx200controller.h"

#include <cmath>
#include <cstdio>
#include <optional>

#include "scope/lx200protocol.h"

namespace vyr::scopesim {
namespace {

std::string raText(double hours, bool high) {
  char text[48];
  if (high) {
    // The modulo sends a round-up to 24 hours back to zero: 23.99999 h becomes 86400 s and prints
    // as 00:00:00.
    const long s = std::lround(hours * 3600.0) % 86400;
    std::snprintf(text, sizeof text, "%02ld:%02ld:%02ld#", s / 3600, s / 60 % 60, s % 60);
  } else {
    const long t = std::lround(hours * 600.0) % (24 * 600);
    std::snprintf(text, sizeof text, "%02ld:%02ld.%ld#", t / 600, t / 10 % 60, t % 10);
  }
  return text;
}

// The degree mark as the mount's own display character.
std::string decText(double degrees, bool high) {
  char text[48];
  const char sign = degrees < 0.0 ? '-' : '+';
  if (high) {
    const long s = std::lround(std::fabs(degrees) * 3600.0);
    // The hex escape \xDF ends at the '%'; a hex digit right after it would be read as part of the
    // escape.
    std::snprintf(text, sizeof text, "%c%02ld\xDF%02ld'%02ld#", sign, s / 3600, s / 60 % 60, s % 60);
  } else {
    const long m = std::lround(std::fabs(degrees) * 60.0);
    std::snprintf(text, sizeof text, "%c%02ld\xDF%02ld#", sign, m / 60, m % 60);
  }
  return text;
}

bool startsWith(const std::string& text, std::string_view prefix) { return text.rfind(prefix, 0) == 0; }

// The argument between the two-letter command and the '#'.
std::string_view argument(const std::string& command) {
  // For :Sr05:34.7#, 11 characters long, this takes 7 from index 3. The view points into command,
  // which must outlive it.
  return std::string_view(command).substr(3, command.size() - 4);
}

}  // namespace

std::string commandText(std::string_view bytes) {
  std::string text;
  for (char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 32 && byte < 127) {
      text += c;
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", byte);
      text += hex;
    }
  }
  return text;
}

Lx200Controller::Lx200Controller(Place start, double rateDegreesPerSecond, Lx200Fault fault, double horizonDec)
    : motion_(start, rateDegreesPerSecond), fault_(fault), horizonDec_(horizonDec), target_(start) {}

Lx200Controller::Output Lx200Controller::receive(std::string_view bytes) {
  Output out;
  for (char c : bytes) {
    // A command starts at ':'; anything before it is line noise.
    if (pending_.empty() && c != ':') continue;
    pending_ += c;
    // A run of over 64 bytes without '#' is dropped, which bounds the buffer; collecting starts
    // again at the next ':'.
    if (pending_.size() > 64) pending_.clear();
    if (c != '#') continue;
    const std::string command = pending_;
    pending_.clear();
    out.log.push_back(commandText(command));
    std::string reply = answer(command, out.log);
    // The silent mount has already carried out the command here; only its reply is held back.
    if (fault_ == Lx200Fault::Silent || reply.empty()) continue;
    ++replies_;
    // Every third reply comes after a burst of noise that ends like a reply.
    if (fault_ == Lx200Fault::Noise && replies_ % 3 == 0) reply = "~?\x15#" + reply;
    out.reply += reply;
  }
  return out;
}

std::string Lx200Controller::answer(const std::string& command, std::vector<std::string>& log) {
  const Place at = motion_.position();
  if (command == scope::kLx200GetRa) return raText(at.raHours, high_);
  if (command == scope::kLx200GetDec) {
    // A cut reply keeps four bytes: the sign, two degree digits and the degree mark. The count
    // rises only in the truncating fault mode.
    std::string reply = decText(at.decDegrees, high_);
    // Every other declination cut short, its '#' never sent.
    if (fault_ == Lx200Fault::Truncate && ++declinationReplies_ % 2 == 0) reply.resize(4);
    return reply;
  }
  if (command == scope::kLx200TogglePrecision) {
    high_ = !high_;
    log.push_back(high_ ? "# high precision" : "# low precision");
    return {};
  }
  if (command == scope::kLx200Stop) {
    motion_.stop();
    log.push_back("# stop");
    return {};
  }
  if (command == scope::kLx200Move) {
    // A declination equal to the horizon passes; a refusal leaves the motion and target_ alone.
    if (target_.decDegrees < horizonDec_) {
      log.push_back("# refused: below the horizon");
      return "1Object Below Horizon #";
    }
    motion_.slewTo(target_);
    log.push_back("# slew to " + placeText(target_));
    return "0";
  }
  if (command == scope::kLx200Sync) {
    motion_.syncTo(target_);
    log.push_back("# sync to " + placeText(target_));
    return " M42 EMISSION NEB MAG 4 SZ 66'#";
  }
  if (startsWith(command, ":Sr")) {
    const auto ra = scope::parseLx200Ra(argument(command));
    // Here "0" means rejected and keeps the old value, whereas the move above answers "0" when it
    // accepts.
    if (!ra) return "0";
    target_.raHours = *ra;
    return "1";
  }
  if (startsWith(command, ":Sd")) {
    const auto dec = scope::parseLx200Dec(argument(command));
    if (!dec) return "0";
    target_.decDegrees = *dec;
    return "1";
  }
  // These are acknowledged and logged without a check of the argument, and no value is stored.
  if (startsWith(command, ":St") || startsWith(command, ":Sg") || startsWith(command, ":SG") ||
      startsWith(command, ":SL")) {
    log.push_back("# set " + std::string(argument(command)));
    return "1";
  }
  if (startsWith(command, ":SC")) {
    log.push_back("# date " + std::string(argument(command)));
    return "1Updating        planetary data. #                                #";
  }
  log.push_back("# unknown command");
  return {};
}

std::string Lx200Controller::lineNoise() const { return fault_ == Lx200Fault::Noise ? "\x7f%9" : std::string(); }

}  // namespace vyr::scopesim
