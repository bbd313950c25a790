// Which telescope link a run uses: the key-code controller or an LX200 mount on a serial
// port, or a device of an INDI server. Written as a mount text, the form of the profile's
// "Mount" key and of the --mount option:
//
//   keys:USB0                          the key-code controller (plain "keys": the port in "Com")
//   lx200:/dev/ttyUSB0                 LX200 at 9600 bit/s; "lx200:USB0?speed=19200" sets the speed
//   indi://localhost:7624/Telescope%20Simulator   host, port, device name percent-encoded
//
//   const auto choice = vyr::scope::parseMountText("indi://[::1]:7624/EQMod%20Mount");
//   if (choice) start(*choice);   // nullopt: not a mount text
//
// Pure code, no I/O.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vyr::scope {

enum class MountLink { Keys, Lx200, Indi };

inline constexpr int kDefaultLx200Speed = 9600;
inline constexpr const char* kDefaultIndiHost = "localhost";
inline constexpr int kDefaultIndiPort = 7624;

// The serial speeds an LX200 link can be set to, slowest first.
const std::vector<int>& lx200Speeds();

struct MountChoice {
  MountLink link = MountLink::Keys;
  std::string port;  // serial links: a port name or device path; empty for keys: the "Com" port
  int speed = kDefaultLx200Speed;           // LX200 only, one of lx200Speeds()
  std::string host = kDefaultIndiHost;      // INDI only
  int indiPort = kDefaultIndiPort;          // INDI only, 1..65535
  std::string device;                       // INDI only, not empty
  bool operator==(const MountChoice&) const = default;
};

// Nothing for a text that is none of the forms above (an unknown scheme, a speed not in
// lx200Speeds(), a port out of range, an INDI text without device, a bad percent escape).
std::optional<MountChoice> parseMountText(std::string_view text);
// The text parseMountText reads back as the same choice.
std::string mountText(const MountChoice& choice);

// The choice of a run: the "Mount" text when it parses, else (missing, empty, unreadable) the
// key-code controller. A key-code choice without a port takes comPort.
MountChoice effectiveMount(std::string_view mountSetting, std::string_view comPort);

// What the user reads of a link in messages: the serial port, or "DEVICE on HOST:PORT".
std::string mountName(const MountChoice& choice);

// Percent-encoding of a device name for the INDI form: everything but letters, digits and
// "-._~" as %XX; and its reverse (nothing for a bad escape).
std::string percentEncode(std::string_view text);
std::optional<std::string> percentDecode(std::string_view text);

}  // namespace vyr::scope
