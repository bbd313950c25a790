/*
 * Takes key codes one at a time, turns them into telescope actions and moves a simulated position
 * over time. key() dispatches on entry_; states that collect digits go on to entryKey(), and Enter
 * leads to complete(), which acts on the digits and may open the next entry through expect(). The
 * keys and the direct calls slewTo(), stop() and syncTo() share position_, target_ and slewing_. A
 * slew only sets the target: the position follows in advance(), so a caller runs that before
 * report() to get a current place.
 */
#include "controller.h"

#include <cmath>
#include <cstdio>

#include "scope/keycodes.h"

namespace vyr::scopesim {
namespace {

using scope::kKeyEnter;
using scope::kKeyEscape;
using scope::kKeyMinus;

constexpr std::size_t kReportWidth = 72;
// Zero-based offset: the 14 characters of placeText() fill 43 to 56, and spaces pad the line to
// 72.
constexpr std::size_t kPositionColumn = 43;

double wrapHours(double hours) {
  // fmod keeps the sign of its argument, so -1.5 stays -1.5 and the next line lifts it to 22.5.
  hours = std::fmod(hours, 24.0);
  return hours < 0.0 ? hours + 24.0 : hours;
}

// Moves value toward goal by at most step.
double approach(double value, double goal, double step) {
  if (std::fabs(goal - value) <= step) return goal;
  return value + (goal > value ? step : -step);
}

int number(const std::string& digits, std::size_t from, std::size_t count) {
  return std::stoi(digits.substr(from, count));
}

}  // namespace

std::string placeText(Place place) {
  // Rounding to whole tenths of a minute first lets the carry run up: 5.5783 h gives 3347, printed
  // as 05:34.7, while 23.9999 h gives 14400, which the next line turns into 00:00.0.
  long tenths = std::lround(wrapHours(place.raHours) * 600.0);
  if (tenths >= 24 * 600) tenths -= 24 * 600;
  const long arcMinutes = std::lround(std::fabs(place.decDegrees) * 60.0);
  char text[128];
  std::snprintf(text, sizeof text, "%02ld:%02ld.%ld %c%02ld:%02ld", tenths / 600, tenths / 10 % 60, tenths % 10,
                place.decDegrees < 0.0 && arcMinutes > 0 ? '-' : '+', arcMinutes / 60, arcMinutes % 60);
  return text;
}

Controller::Controller(Place start, double rateDegreesPerSecond)
    : position_(start), target_(start), rate_(rateDegreesPerSecond) {}

void Controller::expect(Entry entry, std::size_t digits) {
  entry_ = entry;
  digitsWanted_ = digits;
  digits_.clear();
  negative_ = false;
}

std::string Controller::unexpected(std::uint8_t code) {
  entry_ = Entry::Idle;
  return "unexpected key " + std::to_string(code);
}

std::string Controller::key(std::uint8_t code) {
  if (code == kKeyEscape) {
    // The escape key ends any entry and stops the motion.
    const bool wasSlewing = slewing_;
    slewing_ = false;
    target_ = position_;
    // Escape is tested before entry_, so it opens a new command from any state, even halfway
    // through a number.
    entry_ = Entry::Escape;
    if (!wasSlewing) return "";
    status_ = "STOPPED";
    return "stop";
  }
  switch (entry_) {
    case Entry::Idle: return code == kKeyEnter ? "enter" : unexpected(code);
    case Entry::Escape:
      switch (code) {
        case scope::kKeyStart: expect(Entry::Start, 1); return "";
        case scope::kKeySetTime: expect(Entry::Time, 7); return "";
        case scope::kKeyAlign:
          entry_ = Entry::Confirm;
          confirmsLeft_ = 2;
          status_ = "ALIGNING";
          return "align";
        case scope::kKeyShutdown: entry_ = Entry::Shutdown; return "";
        // The digit 0 and then the five digits of the right ascension.
        case scope::kKeySlew: expect(Entry::SlewRa, 6); return "";
        default: return unexpected(code);
      }
    case Entry::Confirm:
      if (code != kKeyEnter) return unexpected(code);
      // Both Enters return "confirm"; the second takes the count from 1 to 0 and ends the
      // alignment.
      if (--confirmsLeft_ == 0) {
        entry_ = Entry::Idle;
        status_ = "TRACKING";
      }
      return "confirm";
    case Entry::Shutdown:
      if (code != kKeyEnter) return unexpected(code);
      entry_ = Entry::Idle;
      status_ = "PARKED";
      return "shutdown";
    default: return entryKey(code);
  }
}

std::string Controller::entryKey(std::uint8_t code) {
  const bool signedEntry = entry_ == Entry::Longitude || entry_ == Entry::Latitude || entry_ == Entry::SlewDec;
  if (code == kKeyMinus && signedEntry && digits_.empty() && !negative_) {
    negative_ = true;
    return "";
  }
  // Enter closes an entry only at its exact length; a short one is abandoned, as is one that gets
  // a digit too many.
  if (code == kKeyEnter) return digits_.size() == digitsWanted_ ? complete() : unexpected(code);
  const int digit = scope::digitOfCode(code);
  if (digit < 0 || digits_.size() == digitsWanted_) return unexpected(code);
  digits_ += static_cast<char>('0' + digit);
  return "";
}

std::string Controller::complete() {
  const std::string sign = negative_ ? "-" : "+";
  const std::string d = digits_;  // a copy: expect() starts the next entry afresh
  switch (entry_) {
    case Entry::Start:
      if (d != "0") return unexpected(kKeyEnter);
      entry_ = Entry::Idle;
      status_ = "STARTING";
      return "start";
    case Entry::Time: {
      const std::string text = "time " + d.substr(0, 2) + ":" + d.substr(2, 2) + ":" + d.substr(4, 2);
      // Time, date, longitude and latitude form one chain: each completed entry opens the next
      // without another Escape.
      expect(Entry::Date, 6);
      return text;
    }
    case Entry::Date: {
      const std::string text = "date " + d.substr(0, 2) + "-" + d.substr(2, 2) + "-" + d.substr(4, 2);
      expect(Entry::Longitude, 5);
      return text;
    }
    case Entry::Longitude: {
      const std::string text = "longitude " + sign + d.substr(0, 3) + ":" + d.substr(3, 2);
      expect(Entry::Latitude, 4);
      return text;
    }
    case Entry::Latitude: {
      const std::string text = "latitude " + sign + d.substr(0, 2) + ":" + d.substr(2, 2);
      // The alignment follows the site: two confirmations.
      entry_ = Entry::Confirm;
      confirmsLeft_ = 2;
      status_ = "ALIGNING";
      return text;
    }
    case Entry::SlewRa:
      if (d[0] != '0') return unexpected(kKeyEnter);
      // 005347 splits into the leading 0, 05 hours and 347 tenths of a minute: 5 + 347 / 600 =
      // 5.5783 h. It is kept until the declination is in.
      slewRaHours_ = number(d, 1, 2) + number(d, 3, 3) / 600.0;
      expect(Entry::SlewDec, 4);
      return "";
    case Entry::SlewDec: {
      // The sign is applied to the sum, so 2230 with a minus gives -22.5 and 0030 gives -0.5.
      const double degrees = number(d, 0, 2) + number(d, 2, 2) / 60.0;
      target_ = {wrapHours(slewRaHours_), negative_ ? -degrees : degrees};
      if (std::fabs(target_.decDegrees) > 90.0) return unexpected(kKeyEnter);
      slewing_ = true;
      entry_ = Entry::Idle;
      status_ = "SLEWING";
      return "slew to " + placeText(target_);
    }
    default: return unexpected(kKeyEnter);
  }
}

void Controller::slewTo(Place target) {
  target_ = {wrapHours(target.raHours), target.decDegrees};
  slewing_ = true;
  status_ = "SLEWING";
}

void Controller::stop() {
  if (slewing_) status_ = "STOPPED";
  slewing_ = false;
  target_ = position_;
}

void Controller::syncTo(Place place) {
  position_ = {wrapHours(place.raHours), place.decDegrees};
  target_ = position_;
  slewing_ = false;
}

void Controller::advance(double seconds) {
  if (!slewing_ || seconds <= 0.0) return;
  // Both axes get the full step, so the one with less to go arrives first and waits.
  const double step = rate_ * seconds;
  // Right ascension the short way round, in degrees of arc.
  double toGoDegrees = (target_.raHours - position_.raHours) * 15.0;
  // remainder() gives -180 to 180: from 23 h to 1 h the raw -330 degrees become +30, so the slew
  // crosses 0 h.
  toGoDegrees = std::remainder(toGoDegrees, 360.0);
  const double movedDegrees = approach(0.0, toGoDegrees, step);
  // On arrival the target's own value is stored, because a rounding error in the sum could keep
  // the == test below from ending the slew.
  position_.raHours = movedDegrees == toGoDegrees ? target_.raHours : wrapHours(position_.raHours + movedDegrees / 15.0);
  position_.decDegrees = approach(position_.decDegrees, target_.decDegrees, step);
  if (position_.raHours == target_.raHours && position_.decDegrees == target_.decDegrees) {
    slewing_ = false;
    status_ = "TRACKING";
  }
}

std::string Controller::report() const {
  char head[96];
  std::snprintf(head, sizeof head, "%-10s%-10s RATE %5.1f DEG/S", "SCOPE SIM", status_.c_str(), rate_);
  std::string line(head);
  // resize() pads or cuts the head, so the position starts in its column whatever the status and
  // rate take up.
  line.resize(kPositionColumn, ' ');
  line += placeText(position_);
  line.resize(kReportWidth, ' ');
  return line;
}

}  // namespace vyr::scopesim
