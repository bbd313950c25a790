// The mount interface under the telescope sequences: what every link (the key-code
// controller, an LX200 mount, an INDI device) does for Connect, the position reports, Esc,
// Slew, Begin, Align and End, so that the thread and the sequences treat them alike.
//
//   std::unique_ptr<Mount> mount = makeMount(choice, clock);
//   const OpenResult opened = mount->open([&] { return quitWaiting(); });
//   if (!opened.ok) { if (!opened.failure.empty()) errorBox(opened.failure); return; }
//   mount->perform(MountCommand::slewTo({5.588, -5.391}));   // at once; the mount answers later
//   for (;;) { const MountPoll got = mount->poll(kPollPeriod); ... }
//
// Thread: a Mount belongs to TelescopeThread; only its commands are composed elsewhere.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "scope/keycodes.h"
#include "scope/mountchoice.h"

namespace vyr::scope {

// A place in the chart's frame, the mean equator and equinox of J2000.0 (the key-code
// controller, which knows no frame, is taken to speak it).
struct SkyPlace {
  double raHours = 0.0;     // 0 <= ra < 24
  double decDegrees = 0.0;  // -90..+90
};

enum class MountAction { Begin, Align, Slew, Stop, End };

struct MountAbilities {
  bool begin = false;  // key codes: the start sequence; else site, UTC time (and unpark)
  bool align = false;  // key codes: the alignment; else a sync on the chart centre
  bool slew = false;
  bool stop = false;
  bool end = false;    // key codes: shutdown; INDI: park
  bool can(MountAction action) const;
  bool operator==(const MountAbilities&) const = default;
};

// Begin's site and time for the links that take them as values.
struct SiteAndTime {
  UniversalTime utc;
  double longitudeWestDegrees = 0.0;  // west positive, -180..+180
  double latitudeDegrees = 0.0;       // north positive
};

struct MountCommand {
  enum class Kind { Keys, Slew, Stop, Sync, Begin, End };
  Kind kind = Kind::Keys;
  KeyCodes keys;     // Keys: written as they are (the key-code controller only)
  SkyPlace place;    // Slew, Sync
  SiteAndTime site;  // Begin

  static MountCommand keyCodes(KeyCodes codes) { return {Kind::Keys, std::move(codes), {}, {}}; }
  static MountCommand slewTo(SkyPlace at) { return {Kind::Slew, {}, at, {}}; }
  static MountCommand syncOn(SkyPlace at) { return {Kind::Sync, {}, at, {}}; }
};

// One position report: the status line's text, and the place when the report could be read
// (a damaged one keeps the last good place).
struct PositionReport {
  std::string text;
  std::optional<SkyPlace> place;
};

struct MountPoll {
  std::vector<PositionReport> reports;
  std::vector<std::string> messages;  // for the user: refusals, failed commands
  bool lost = false;                  // the device or the server has gone
};

// How an open ended: ok, or not with the message for the user (none when it was abandoned).
struct OpenResult {
  bool ok = false;
  std::string failure;
};

// Whether whoever waits for the open has gone (UM_QUIT came): a long open gives up.
using OpenAbandoned = std::function<bool()>;

// The universal time as a Julian date (days); the real clock unless a test sets another.
using UniversalClock = std::function<double()>;
double systemJulianDate();

class Mount {
 public:
  virtual ~Mount() = default;
  // Opens the link and waits, a bounded time, for the mount to answer; gives up without a
  // message as soon as abandoned() holds.
  virtual OpenResult open(const OpenAbandoned& abandoned) = 0;
  // What the link can do, known once open() succeeded.
  virtual MountAbilities abilities() const = 0;
  // Takes a command without waiting for the mount (its answers come through poll).
  virtual void perform(const MountCommand& command) = 0;
  // Works on the link for about `period` (sends, replies, position queries) and returns
  // what came of it.
  virtual MountPoll poll(std::chrono::milliseconds period) = 0;
};

std::unique_ptr<Mount> makeMount(const MountChoice& choice, UniversalClock clock);

// The words for a link that cannot do an action ("This INDI mount cannot park.").
std::string unsupportedText(MountAction action, MountLink link);

}  // namespace vyr::scope
