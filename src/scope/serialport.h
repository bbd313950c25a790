// The telescope's serial device through POSIX termios: which device a port name means, and
// the open port with the line settings the controller needs (9600 bit/s, 8 data bits, even
// parity, 1 stop bit, raw, reads that return at once, no hand-shake, DTR and RTS raised).
//
//   SerialPort port;
//   if (!port.open("USB0") || !port.setup()) { /* report it */ }
//   std::uint8_t buffer[255];
//   const SerialPort::Transfer got = port.read(buffer);   // at once, with what has arrived
//
// Thread: one owner at a time (TelescopeThread).
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vyr::scope {

// COM1..COM9 are /dev/ttyS0..8, USB0..9 /dev/ttyUSB0..9, ACM0..9 /dev/ttyACM0..9 (letters in
// either case), and a name that starts with "/" is the device path itself. Nothing for any
// other name.
std::optional<std::string> portDevicePath(std::string_view portName);

// The line a link speaks: the key-code controller 9600 bit/s with even parity, LX200 mounts
// 8N1 at their own speed.
struct LineSettings {
  int speed = 9600;  // bit/s: 1200..115200 in the standard steps
  bool evenParity = true;
};
inline constexpr LineSettings kKeyCodeLine{9600, true};

class SerialPort {
 public:
  SerialPort() = default;
  ~SerialPort() { close(); }
  SerialPort(const SerialPort&) = delete;
  SerialPort& operator=(const SerialPort&) = delete;

  // Opens the existing device that portName names, for reading and writing, without making it
  // the controlling terminal. False when the name means no device or the open fails.
  bool open(std::string_view portName);
  // Applies the line settings and discards whatever the device buffered before. False when
  // the device takes no terminal settings (it is no serial device) or the speed is not one of
  // the standard steps.
  bool setup(const LineSettings& settings = kKeyCodeLine);
  // Waits up to timeout for something to read (or the line to hang up); false on time-out.
  bool waitReadable(std::chrono::milliseconds timeout);
  // Drops what has arrived and not been read.
  void discardInput();
  void close();
  bool isOpen() const { return fd_ >= 0; }

  struct Transfer {
    std::size_t bytes = 0;  // moved
    bool vanished = false;  // the device is gone (unplugged, hung up, the other end closed)
  };
  // Reads what has arrived, up to the buffer's size, without waiting.
  Transfer read(std::span<std::uint8_t> buffer);
  // Writes the bytes; the device's own buffer takes them without waiting.
  Transfer write(std::span<const std::uint8_t> bytes);

 private:
  int fd_ = -1;
};

}  // namespace vyr::scope
