/*
 * Turns the asynchronous property traffic of an INDI device into blocking calls. The client's
 * callbacks edit one shared snapshot under a lock, while open() and poll() sleep on a condition
 * variable until something in it moves. open() has to succeed first: it connects the server, then
 * the device, and waits for a first position. After that perform() sends properties without
 * waiting for their outcome, which shows up later in poll() as a new position or an alert. Listing
 * a server's devices reuses the same client.
 */
#include "scope/indimount.h"

#include <libindi/baseclient.h>
#include <libindi/basedevice.h>
#include <libindi/indiproperty.h>
#include <libindi/indipropertynumber.h>
#include <libindi/indipropertyswitch.h>
#include <libindi/indipropertytext.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <thread>

#include "scope/mountframe.h"

namespace vyr::scope {
namespace {

using Clock = std::chrono::steady_clock;

// What this link keeps of the device, as the library's thread last saw it.
struct DeviceState {
  // Set when the connection drops and not cleared again; the waits in open() test it, so they end
  // early instead of running to their limit.
  bool serverGone = false;
  bool deviceSeen = false;
  bool connected = false;
  std::set<std::string> properties;         // the names the device defines
  std::set<std::string> coordSetElements;   // SLEW, TRACK, SYNC
  std::optional<SkyPlace> ofDate;           // EQUATORIAL_EOD_COORD
  IPState coordState = IPS_IDLE;
  IPState parkState = IPS_IDLE;
  // Starts at 0, as lastSerial_ does, so the position that arrived during open() still counts as
  // new in the first poll().
  int positionSerial = 0;                   // counts the coordinate updates
  std::vector<std::string> deviceNames;     // every device the server lists
  std::string lastMessage;                  // the device's last message
};

constexpr const char* kConnection = "CONNECTION";
constexpr const char* kCoordinates = "EQUATORIAL_EOD_COORD";
constexpr const char* kCoordSet = "ON_COORD_SET";
constexpr const char* kAbort = "TELESCOPE_ABORT_MOTION";
constexpr const char* kPark = "TELESCOPE_PARK";
constexpr const char* kSite = "GEOGRAPHIC_COORD";
constexpr const char* kTime = "TIME_UTC";

}  // namespace

// Joins the two threads: callbacks write through change(), the other side uses read() and the two
// waits. state_ and changes_ are touched only with mutex_ held; device_ stays as constructed and
// is read without it.
class IndiMount::Client : public INDI::BaseClient {
 public:
  explicit Client(std::string device) : device_(std::move(device)) {}
  // Disconnects while the mutex and the snapshot still exist. The base class destructor runs after
  // these members are destroyed, too late for a callback that locks them.
  ~Client() override { disconnectServer(); }

  // Returns f's result by value, so the caller holds a copy once the lock is released. f must not
  // call read() or a wait itself, because the mutex is not recursive.
  template <typename F>
  auto read(F f) {
    std::lock_guard lock(mutex_);
    return f(static_cast<const DeviceState&>(state_));
  }
  // Waits until done holds or the time is up; whether it holds.
  template <typename F>
  bool waitFor(F done, Clock::duration limit) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [&] { return done(static_cast<const DeviceState&>(state_)); });
  }
  // Waits for any change, at most limit.
  // Waits for any change, at most limit; whether one came.
  bool waitForChange(Clock::duration limit) {
    std::unique_lock lock(mutex_);
    // Counts from this call on: a change that came earlier does not end the wait, so callers look
    // at the snapshot as well.
    const int before = changes_;
    return changed_.wait_for(lock, limit, [&] { return changes_ != before; });
  }

  const std::string& device() const { return device_; }

  void sendSwitch(const char* property, const char* element) {
    INDI::PropertySwitch vector(1);
    vector.setDeviceName(device_.c_str());
    vector.setName(property);
    vector[0].setName(element);
    vector[0].setState(ISS_ON);
    sendNewSwitch(vector);
  }
  void sendNumbers(const char* property, std::initializer_list<std::pair<const char*, double>> values) {
    INDI::PropertyNumber vector(values.size());
    vector.setDeviceName(device_.c_str());
    vector.setName(property);
    std::size_t i = 0;
    for (const auto& [name, value] : values) {
      vector[i].setName(name);
      vector[i].setValue(value);
      ++i;
    }
    sendNewNumber(vector);
  }
  void sendTexts(const char* property, std::initializer_list<std::pair<const char*, std::string>> values) {
    INDI::PropertyText vector(values.size());
    vector.setDeviceName(device_.c_str());
    vector.setName(property);
    std::size_t i = 0;
    for (const auto& [name, value] : values) {
      vector[i].setName(name);
      vector[i].setText(value);
      ++i;
    }
    sendNewText(vector);
  }

 protected:
  // The library's thread.
  void newDevice(INDI::BaseDevice device) override {
    change([&](DeviceState& s) {
      const std::string name = device.getDeviceName();
      // Names are kept for any device, not just the watched one, because listIndiDevices() returns
      // this list; the search keeps a device announced twice from appearing twice.
      if (std::find(s.deviceNames.begin(), s.deviceNames.end(), name) == s.deviceNames.end())
        s.deviceNames.push_back(name);
      if (name == device_) s.deviceSeen = true;
    });
  }
  void newProperty(INDI::Property property) override { take(property, true); }
  void updateProperty(INDI::Property property) override { take(property, false); }
  void removeProperty(INDI::Property property) override {
    if (device_ != property.getDeviceName()) return;
    change([&](DeviceState& s) { s.properties.erase(property.getName()); });
  }
  void newMessage(INDI::BaseDevice device, int messageId) override {
    if (device_ != device.getDeviceName()) return;
    std::string text = device.messageQueue(messageId);
    change([&](DeviceState& s) { s.lastMessage = std::move(text); });
  }
  void serverDisconnected(int) override {
    change([](DeviceState& s) { s.serverGone = true; });
  }

 private:
  // The one way the snapshot is written. The edit and the counter move under the same lock, so a
  // waiter that sees the new count also sees the new data.
  template <typename F>
  void change(F f) {
    {
      std::lock_guard lock(mutex_);
      f(state_);
      ++changes_;
    }
    changed_.notify_all();
  }

  void take(const INDI::Property& property, bool defined) {
    if (device_ != property.getDeviceName()) return;
    const std::string name = property.getName();
    change([&](DeviceState& s) {
      s.deviceSeen = true;
      if (defined) s.properties.insert(name);
      if (name == kConnection) {
        if (auto* sw = property.getSwitch()) {
          if (auto* on = sw->findWidgetByName("CONNECT")) s.connected = on->getState() == ISS_ON;
        }
      } else if (name == kCoordinates) {
        if (auto* n = property.getNumber()) {
          auto* ra = n->findWidgetByName("RA");
          auto* dec = n->findWidgetByName("DEC");
          // The state is kept even when an element is missing, but place and serial move only when
          // both are there, so half a coordinate pair cannot become a position.
          s.coordState = n->getState();
          if (ra && dec) {
            s.ofDate = SkyPlace{ra->getValue(), dec->getValue()};
            ++s.positionSerial;
          }
        }
      } else if (name == kCoordSet) {
        if (auto* sw = property.getSwitch()) {
          for (const auto& element : *sw) s.coordSetElements.insert(element.getName());
        }
      } else if (name == kPark) {
        if (auto* sw = property.getSwitch()) s.parkState = sw->getState();
      }
    });
  }

  std::string device_;
  std::mutex mutex_;
  std::condition_variable changed_;
  DeviceState state_;
  int changes_ = 0;
};

IndiMount::IndiMount(MountChoice choice, UniversalClock clock)
    : choice_(std::move(choice)), clock_(std::move(clock)), client_(std::make_unique<Client>(choice_.device)) {}

// Defined here because destroying the unique_ptr needs the complete Client, which the header only
// declares.
IndiMount::~IndiMount() = default;

// Passes three stages, each with its own limit: the device defines CONNECTION, then connects and
// sends a position, then gets a short time to define the rest. Failing one of the first two
// returns an error text, empty if the caller abandoned the attempt; running out of time in the
// third still counts as success.
OpenResult IndiMount::open(const OpenAbandoned& abandoned) {
  const std::string server = choice_.host + ":" + std::to_string(choice_.indiPort);
  client_->setServer(choice_.host.c_str(), static_cast<unsigned>(choice_.indiPort));
  client_->setConnectionTimeout(static_cast<std::uint32_t>(kIndiServerTimeout.count()), 0);
  client_->watchDevice(choice_.device.c_str());
  if (!client_->connectServer()) return {false, kIndiNoServer + server};
  const auto gone = [](const DeviceState& s) { return s.serverGone; };
  // Waits in short steps, so that an Exit meanwhile is not kept waiting.
  bool given = false;
  // Returns false both on timeout and when abandoned; given tells the two apart. With a 5 s limit
  // and 200 ms steps, abandoned is asked about 25 times before the wait gives up.
  const auto waitFor = [&](const auto& done, Clock::duration limit) {
    const auto end = Clock::now() + limit;
    while (Clock::now() < end) {
      if (abandoned && abandoned()) {
        given = true;
        return false;
      }
      if (client_->waitFor(done, std::chrono::milliseconds(200))) return true;
    }
    return false;
  };
  // A lost server also makes this wait return true, so gone is read again to keep that from
  // passing as success.
  if (!waitFor([&](const DeviceState& s) { return s.serverGone || s.properties.count(kConnection) > 0; },
               kIndiListTimeout) ||
      client_->read(gone)) {
    if (given) return {false, {}};
    return {false, client_->read(gone) ? kIndiNoServer + server
                                       : kIndiNoDevice + ("\"" + choice_.device + "\" at " + server)};
  }
  client_->connectDevice(choice_.device.c_str());
  if (!waitFor([&](const DeviceState& s) { return s.serverGone || (s.connected && s.ofDate); }, kIndiDeviceTimeout) ||
      client_->read(gone)) {
    if (given) return {false, {}};
    if (client_->read(gone)) return {false, kIndiNoServer + server};
    // Which half of the condition was missing picks the text: connected but without a position, or
    // not connected at all.
    const bool connected = client_->read([](const DeviceState& s) { return s.connected; });
    const std::string last = client_->read([](const DeviceState& s) { return s.lastMessage; });
    return {false, (connected ? kIndiNoCoordinates : kIndiNotConnected) + mountName(choice_) +
                       (last.empty() ? std::string() : "\n" + last)};
  }
  // A driver defines its properties one after the other once connected: what the link can do
  // is judged when the ones it uses are there, or after a short while without more.
  const auto all = [](const DeviceState& s) {
    for (const char* name : {kCoordSet, kAbort, kPark, kSite, kTime}) {
      if (s.properties.count(name) == 0) return false;
    }
    return true;
  };
  const auto settle = Clock::now() + kIndiSettleTimeout;
  // Ends when all five names are defined, when 3 s have passed, or after 500 ms without any
  // change. A device with no park property therefore leaves by silence or time, and abilities()
  // shows what it lacks.
  while (!client_->read(all) && Clock::now() < settle) {
    if ((abandoned && abandoned()) || !client_->waitForChange(std::chrono::milliseconds(500))) break;
  }
  return {true, {}};
}

MountAbilities IndiMount::abilities() const {
  return client_->read([](const DeviceState& s) {
    const auto has = [&](const char* name) { return s.properties.count(name) > 0; };
    MountAbilities can;
    can.slew = has(kCoordinates) && has(kCoordSet) &&
               (s.coordSetElements.count("TRACK") > 0 || s.coordSetElements.count("SLEW") > 0);
    can.align = has(kCoordinates) && has(kCoordSet) && s.coordSetElements.count("SYNC") > 0;
    can.stop = has(kAbort);
    can.end = has(kPark);
    can.begin = has(kSite) || has(kTime) || has(kPark);
    return can;
  });
}

void IndiMount::perform(const MountCommand& command) {
  Client& c = *client_;
  const auto has = [&](const char* name) {
    return c.read([&](const DeviceState& s) { return s.properties.count(name) > 0; });
  };
  switch (command.kind) {
    case MountCommand::Kind::Slew:
    case MountCommand::Kind::Sync: {
      const bool sync = command.kind == MountCommand::Kind::Sync;
      const bool track = c.read([](const DeviceState& s) { return s.coordSetElements.count("TRACK") > 0; });
      // The mode goes out before the coordinates, because a driver treats new coordinates as
      // ON_COORD_SET stands when they arrive. SLEW is the fallback for a device that defines no
      // TRACK element.
      c.sendSwitch(kCoordSet, sync ? "SYNC" : track ? "TRACK" : "SLEW");
      const SkyPlace ofDate = placeOfDate(command.place, clock_(), frame_);
      c.sendNumbers(kCoordinates, {{"RA", ofDate.raHours}, {"DEC", ofDate.decDegrees}});
      return;
    }
    case MountCommand::Kind::Stop: c.sendSwitch(kAbort, "ABORT"); return;
    case MountCommand::Kind::End: c.sendSwitch(kPark, "PARK"); return;
    case MountCommand::Kind::Begin: {
      const SiteAndTime& site = command.site;
      if (has(kSite)) {
        // INDI counts longitude east from Greenwich, 0..360.
        double east = -site.longitudeWestDegrees;
        // 97.5 degrees west becomes -97.5 and then 262.5; 10 degrees east, held as -10, becomes 10
        // and needs no turn.
        if (east < 0.0) east += 360.0;
        c.sendNumbers(kSite, {{"LAT", site.latitudeDegrees}, {"LONG", east}});
      }
      if (has(kTime)) {
        char utc[32];
        std::snprintf(utc, sizeof utc, "%04d-%02d-%02dT%02d:%02d:%02d", site.utc.year, site.utc.month, site.utc.day,
                      site.utc.hour, site.utc.minute, site.utc.second);
        c.sendTexts(kTime, {{"UTC", utc}, {"OFFSET", "0"}});
      }
      // Sent last, so that the site and time have gone out before the mount is released.
      if (has(kPark)) c.sendSwitch(kPark, "UNPARK");
      return;
    }
    case MountCommand::Kind::Keys: return;
  }
}

MountPoll IndiMount::poll(std::chrono::milliseconds period) {
  MountPoll out;
  // Also caps the closing sleep: in a 100 ms period, a change after 30 ms adds 20 ms of sleep, one
  // after 95 ms only the remaining 5.
  const auto end = Clock::now() + period;
  client_->waitForChange(period);
  struct Seen {
    bool gone;
    int serial;
    std::optional<SkyPlace> ofDate;
    IPState coordState;
    IPState parkState;
    std::string message;
  };
  // One read under one lock, so the position, states and message belong to the same moment.
  const Seen seen = client_->read([](const DeviceState& s) {
    return Seen{s.serverGone, s.positionSerial, s.ofDate, s.coordState, s.parkState, s.lastMessage};
  });
  if (seen.gone) {
    out.lost = true;
    return out;
  }
  if (seen.serial != lastSerial_ && seen.ofDate) {
    lastSerial_ = seen.serial;
    const SkyPlace j2000 = placeOfJ2000(*seen.ofDate, clock_(), frame_);
    out.reports.push_back({positionText(j2000, choice_.device), j2000});
  }
  // A motion or a park the driver turned down says why in its last message.
  if (seen.coordState == IPS_ALERT && lastCoordState_ != IPS_ALERT)
    out.messages.push_back(kIndiSlewFailed + (seen.message.empty() ? mountName(choice_) : seen.message));
  if (seen.parkState == IPS_ALERT && lastParkState_ != IPS_ALERT)
    out.messages.push_back(kIndiParkFailed + (seen.message.empty() ? mountName(choice_) : seen.message));
  // Remembering the states reports an alert when it is first seen, not on each poll while it
  // lasts.
  lastCoordState_ = seen.coordState;
  lastParkState_ = seen.parkState;
  // The rest of the period when the change came early: the thread's loop keeps its pace.
  std::this_thread::sleep_until(std::min(end, Clock::now() + std::chrono::milliseconds(20)));
  return out;
}

std::optional<std::vector<std::string>> listIndiDevices(const std::string& host, int port,
                                                        std::chrono::milliseconds wait) {
  IndiMount::Client client("");
  client.setServer(host.c_str(), static_cast<unsigned>(port));
  client.setConnectionTimeout(static_cast<std::uint32_t>(kIndiServerTimeout.count()), 0);
  if (!client.connectServer()) return std::nullopt;
  // The server sends every device's properties at once; a quiet spell ends the list.
  const auto end = Clock::now() + wait;
  while (Clock::now() < end) {
    // Silence ends the loop only once a name has arrived; until then a slow server gets the full
    // wait.
    const bool quiet = !client.waitForChange(std::chrono::milliseconds(500));
    if (quiet && client.read([](const DeviceState& s) { return !s.deviceNames.empty(); })) break;
  }
  return client.read([](const DeviceState& s) { return s.deviceNames; });
}

}  // namespace vyr::scope
