// A telescope device of an INDI server as a Mount, through the INDI client library. The
// library reads the server on a thread of its own; its callbacks only copy what this link
// uses (CONNECTION, EQUATORIAL_EOD_COORD, ON_COORD_SET, TELESCOPE_ABORT_MOTION,
// TELESCOPE_PARK, GEOGRAPHIC_COORD, TIME_UTC) into a snapshot under a mutex, which
// TelescopeThread reads. The device's coordinates are of date: they are turned to and from
// the chart's J2000.0 frame (mountframe.h).
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ephem/ephemstate.h"
#include "scope/mount.h"

namespace vyr::scope {

inline constexpr std::chrono::seconds kIndiServerTimeout{3};
inline constexpr std::chrono::seconds kIndiListTimeout{5};     // the device among the server's
inline constexpr std::chrono::seconds kIndiDeviceTimeout{10};  // its connection and coordinates
inline constexpr std::chrono::seconds kIndiSettleTimeout{3};   // its other properties

inline constexpr const char* kIndiNoServer = "Unable to reach the INDI server at ";
inline constexpr const char* kIndiNoDevice = "The INDI server lists no device ";
inline constexpr const char* kIndiNotConnected = "The INDI device did not connect: ";
inline constexpr const char* kIndiNoCoordinates = "The INDI device has no EQUATORIAL_EOD_COORD: ";
inline constexpr const char* kIndiSlewFailed = "The mount did not slew: ";
inline constexpr const char* kIndiParkFailed = "The mount did not park or unpark: ";

class IndiMount : public Mount {
 public:
  IndiMount(MountChoice choice, UniversalClock clock);
  ~IndiMount() override;
  OpenResult open(const OpenAbandoned& abandoned) override;
  MountAbilities abilities() const override;
  void perform(const MountCommand& command) override;
  MountPoll poll(std::chrono::milliseconds period) override;

  class Client;

 private:
  MountChoice choice_;
  UniversalClock clock_;
  ephem::EphemerisState frame_;
  std::unique_ptr<Client> client_;
  int lastSerial_ = 0;
  int lastCoordState_ = 0;  // the INDI property states as the library numbers them
  int lastParkState_ = 0;
};

// The devices an INDI server lists, for the setup dialog: connects, collects the device
// names for up to `wait`, disconnects. Blocks: call it off the GUI thread. Nothing when the
// server cannot be reached.
std::optional<std::vector<std::string>> listIndiDevices(const std::string& host, int port,
                                                        std::chrono::milliseconds wait);

}  // namespace vyr::scope
