/*
 * Talks to an LX200 mount as a series of exchanges, one command and its reply at a time. perform()
 * only queues; poll() does the work, sending the next exchange through startNext(), feeding
 * received bytes to takeByte() and closing the exchange in finish(), on its reply or its deadline.
 * Exchanges of one command share a group, so a refusal can drop those that depend on it. open()
 * runs the same poll() until a first position arrives.
 */
#include "scope/lx200mount.h"

#include <thread>

#include "platform/critsec.h"
#include "scope/lx200protocol.h"
#include "scope/mountframe.h"

namespace vyr::scope {

Lx200Mount::Lx200Mount(MountChoice choice, UniversalClock clock)
    : choice_(std::move(choice)), clock_(std::move(clock)) {}

OpenResult Lx200Mount::open(const OpenAbandoned& abandoned) {
  if (!port_.open(choice_.port)) return {false, "Unable to Open " + choice_.port};
  if (!port_.setup({choice_.speed, false})) return {false, "Unable to Setup " + choice_.port};
  // The mount answers a position query before the link counts as up: a port with nothing on
  // it, or something that is no LX200 mount, is said so at Connect.
  const auto end = Clock::now() + kLx200ConnectTimeout;
  while (Clock::now() < end) {
    if (abandoned && abandoned()) return {false, {}};
    const MountPoll got = poll(std::chrono::milliseconds(100));
    if (got.lost) return {false, std::string("Connection Lost on ") + choice_.port};
    if (!got.reports.empty()) {
      // The first position goes out with the first poll of the running link.
      nextPosition_ = Clock::now();
      return {true, {}};
    }
  }
  return {false, kLx200NoAnswer + choice_.port};
}

void Lx200Mount::queue(std::string command, Reply reply, Purpose purpose, int group) {
  queue_.push_back({std::move(command), reply, purpose, group});
}

// The place is converted and formatted when queued, in the precision the last readable right
// ascension reply showed. Both halves precede the move or sync that uses them.
void Lx200Mount::queueTarget(SkyPlace j2000, int group) {
  const SkyPlace ofDate = placeOfDate(j2000, clock_(), frame_);
  queue(lx200TargetRa(ofDate.raHours, high_), Reply::Digit, Purpose::Target, group);
  queue(lx200TargetDec(ofDate.decDegrees, high_), Reply::Digit, Purpose::Target, group);
}

void Lx200Mount::perform(const MountCommand& command) {
  const int group = nextGroup_++;
  switch (command.kind) {
    case MountCommand::Kind::Stop:
      // Ahead of everything queued: a slew not yet sent is not sent.
      queue_.clear();
      // Only waiting exchanges are cleared. One already sent keeps current_, and the stop follows
      // once that has been answered or has timed out.
      queue_.push_front({kLx200Stop, Reply::None, Purpose::Stop, group});
      return;
    case MountCommand::Kind::Slew:
      queueTarget(command.place, group);
      queue(kLx200Move, Reply::Slew, Purpose::Move, group);
      return;
    case MountCommand::Kind::Sync:
      queueTarget(command.place, group);
      queue(kLx200Sync, Reply::Text, Purpose::Sync, group);
      return;
    case MountCommand::Kind::Begin: {
      const SiteAndTime& site = command.site;
      queue(lx200Latitude(site.latitudeDegrees), Reply::Digit, Purpose::Site, group);
      queue(lx200Longitude(site.longitudeWestDegrees), Reply::Digit, Purpose::Site, group);
      queue(lx200UtcOffset(), Reply::Digit, Purpose::Site, group);
      queue(lx200Time(site.utc), Reply::Digit, Purpose::Site, group);
      queue(lx200Date(site.utc), Reply::Date, Purpose::Site, group);
      return;
    }
    case MountCommand::Kind::Keys:
    case MountCommand::Kind::End: return;  // not offered (abilities)
  }
}

void Lx200Mount::dropGroup(int group) {
  std::erase_if(queue_, [group](const Exchange& e) { return e.group == group; });
}

void Lx200Mount::startNext(MountPoll& out) {
  while (!current_) {
    if (queue_.empty()) {
      // Position queries are added only when the queue is empty, so commands go first.
      if (Clock::now() < nextPosition_) return;
      nextPosition_ = Clock::now() + kLx200PositionPeriod;
      queue(kLx200GetRa, Reply::Text, Purpose::Ra, 0);
      queue(kLx200GetDec, Reply::Text, Purpose::Dec, 0);
    }
    Exchange next = std::move(queue_.front());
    queue_.pop_front();
    // Whatever arrived unasked (late answers, noise) would be read as this reply.
    port_.discardInput();
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(next.command.data());
    SerialPort::Transfer put;
    {
      CriticalSection guard;
      put = port_.write({bytes, next.command.size()});
    }
    if (put.vanished) {
      vanished_ = true;
      out.lost = true;
      return;
    }
    // Without a reply to wait for, the loop goes straight on to the next exchange.
    if (next.reply == Reply::None) continue;
    current_ = std::move(next);
    reply_.clear();
    hashes_ = 0;
    deadline_ = Clock::now() + kLx200ReplyTimeout;
  }
}

// Adds a byte to the current reply and returns true once the reply is complete.
bool Lx200Mount::takeByte(char byte) {
  if (reply_.size() >= kLx200ReplyChars) return true;  // noise without end: judged as it is
  reply_ += byte;
  switch (current_->reply) {
    case Reply::None: return true;
    case Reply::Digit:
      // Noise ahead of the digit is passed over.
      if (byte != '0' && byte != '1') {
        reply_.pop_back();
        return false;
      }
      return true;
    case Reply::Text: return byte == '#';
    // "0" is complete by itself; "1" or "2" is followed by a reason that runs to '#'. Any other
    // first byte ends the reply at once.
    case Reply::Slew: return reply_.size() == 1 ? byte == '0' || (byte != '1' && byte != '2') : byte == '#';
    case Reply::Date:
      // "1" and then two texts ("Updating Planetary Data#", a line of blanks and '#'), or "0".
      if (reply_.size() == 1) return byte != '1';
      if (byte == '#') ++hashes_;
      return hashes_ >= 2;
  }
  return true;
}

void Lx200Mount::finish(MountPoll& out, bool answered) {
  // The date's texts may take the mount a while after its "1"; the "1" is the answer.
  if (!answered && current_->reply == Reply::Date && reply_.rfind('1', 0) == 0) answered = true;
  const Exchange done = std::move(*current_);
  current_.reset();
  // Counts unanswered exchanges in a row; a single answer sets it back to 0.
  silent_ = answered ? 0 : silent_ + 1;
  std::string text = reply_;
  if (!text.empty() && text.back() == '#') text.pop_back();
  switch (done.purpose) {
    case Purpose::Ra: {
      bool high = false;
      pendingRa_ = answered ? parseLx200Ra(text, &high) : std::nullopt;
      if (pendingRa_) {
        high_ = high;
        // The command toggles, so it is sent once at most: a second one would switch the mount
        // back to low precision. It goes ahead of the declination query already waiting.
        if (!high && !precisionAsked_) {
          precisionAsked_ = true;
          queue_.push_front({kLx200TogglePrecision, Reply::None, Purpose::Precision, 0});
        }
      } else {
        // The declination of this query would stand alone: it is not asked.
        dropGroup(0);
      }
      return;
    }
    case Purpose::Dec: {
      const auto dec = answered ? parseLx200Dec(text) : std::nullopt;
      if (!dec || !pendingRa_) return;  // a reply that cannot be read keeps the last position
      const SkyPlace ofDate{*pendingRa_, *dec};
      // Used up here, so that a right ascension is paired with one declination only.
      pendingRa_.reset();
      lastOfDate_ = ofDate;
      const SkyPlace j2000 = placeOfJ2000(ofDate, clock_(), frame_);
      out.reports.push_back({positionText(j2000, "LX200 " + choice_.port), j2000});
      return;
    }
    case Purpose::Target:
      if (answered && text == "1") return;
      // Takes the waiting move or sync out too, which would otherwise act on a target the mount
      // did not accept.
      dropGroup(done.group);
      out.messages.push_back(kLx200TargetRefused);
      return;
    case Purpose::Move:
      if (!answered) {
        out.messages.push_back(std::string(kLx200SlewRefused) + "no answer.");
      } else if (!text.empty() && text.front() != '0') {
        // "1Below Horizon" loses its leading digit and any blanks after it, leaving "Below
        // Horizon" as the reason.
        std::string why = text.size() > 1 && (text.front() == '1' || text.front() == '2') ? text.substr(1) : text;
        const std::size_t from = why.find_first_not_of(' ');
        why = from == std::string::npos ? "no reason given." : why.substr(from);
        out.messages.push_back(kLx200SlewRefused + why);
      }
      return;
    case Purpose::Site:
      // Only the first character counts, because the date's reply carries texts after its "1".
      if (answered && !text.empty() && text.front() == '1') return;
      dropGroup(done.group);
      out.messages.push_back(kLx200SiteRefused + done.command);
      return;
    case Purpose::Sync:
    case Purpose::Stop:
    case Purpose::Precision: return;
  }
}

MountPoll Lx200Mount::poll(std::chrono::milliseconds period) {
  MountPoll out;
  const auto end = Clock::now() + period;
  while (!out.lost) {
    startNext(out);
    if (out.lost) break;
    const auto now = Clock::now();
    if (now >= end) break;
    if (!current_) {
      // Nothing to ask until the next position query.
      std::this_thread::sleep_until(std::min(end, nextPosition_));
      continue;
    }
    const auto until = std::min(end, deadline_);
    // The cast cuts off fractions: with 0.4 ms left it gives 0, and the added millisecond keeps
    // the loop from spinning.
    if (until > now && !port_.waitReadable(std::chrono::duration_cast<std::chrono::milliseconds>(until - now) +
                                            std::chrono::milliseconds(1))) {
      // Only the deadline closes a silent exchange. If the period ends first, it stays in current_
      // and the next poll() goes on waiting.
      if (Clock::now() >= deadline_) finish(out, false);
      continue;
    }
    std::uint8_t buffer[kLx200ReplyChars];
    SerialPort::Transfer got;
    {
      CriticalSection guard;
      got = port_.read(buffer);
    }
    if (got.vanished) {
      vanished_ = out.lost = true;
      break;
    }
    for (std::size_t i = 0; i < got.bytes && current_; ++i) {
      if (takeByte(static_cast<char>(buffer[i]))) finish(out, true);
    }
    // Checked after reading too, so a trickle of bytes that never completes a reply cannot hold
    // the exchange open.
    if (current_ && Clock::now() >= deadline_) finish(out, false);
  }
  if (silent_ >= kLx200SilentLimit) out.lost = true;
  return out;
}

}  // namespace vyr::scope
