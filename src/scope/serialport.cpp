#include "scope/serialport.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

namespace vyr::scope {
namespace {

struct PortFamily {
  std::string_view prefix;  // upper case
  std::string_view device;  // the number follows
  int first;                // the number of the device for port number 0
  int lowest;               // the lowest port number
};

constexpr PortFamily kFamilies[] = {
    {"COM", "/dev/ttyS", -1, 1},
    {"USB", "/dev/ttyUSB", 0, 0},
    {"ACM", "/dev/ttyACM", 0, 0},
};

bool startsWithUpper(std::string_view name, std::string_view prefix) {
  if (name.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    const char c = name[i];
    const char upper = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    if (upper != prefix[i]) return false;
  }
  return true;
}

// Errors that mean the device itself has gone, not a passing condition.
bool deviceGone(int error) { return error == EIO || error == ENXIO || error == ENODEV; }

std::optional<speed_t> lineSpeed(int bitsPerSecond) {
  switch (bitsPerSecond) {
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    default: return std::nullopt;
  }
}

}  // namespace

std::optional<std::string> portDevicePath(std::string_view portName) {
  if (!portName.empty() && portName.front() == '/') return std::string(portName);
  for (const PortFamily& family : kFamilies) {
    if (portName.size() != family.prefix.size() + 1 || !startsWithUpper(portName, family.prefix)) continue;
    const char digit = portName.back();
    if (digit < '0' || digit > '9' || digit - '0' < family.lowest) return std::nullopt;
    return std::string(family.device) + std::to_string(digit - '0' + family.first);
  }
  return std::nullopt;
}

bool SerialPort::open(std::string_view portName) {
  close();
  const std::optional<std::string> path = portDevicePath(portName);
  if (!path) return false;
  // Non-blocking: opening a line without carrier must not hang, and reads return at once.
  // No O_CREAT: only an existing device is opened. Shared: no exclusive lock.
  fd_ = ::open(path->c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  return fd_ >= 0;
}

bool SerialPort::setup(const LineSettings& settings) {
  const std::optional<speed_t> speed = lineSpeed(settings.speed);
  if (!speed) return false;
  termios line{};
  if (fd_ < 0 || tcgetattr(fd_, &line) != 0) return false;
  cfmakeraw(&line);
  // 8 data bits, even parity checked on input, 1 stop bit; modem lines ignored (no carrier
  // needed), no output hand-shake.
  line.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARODD | CSTOPB | CRTSCTS);
  line.c_cflag |= CS8 | CREAD | CLOCAL;
  if (settings.evenParity) line.c_cflag |= PARENB;
  else line.c_cflag &= ~static_cast<tcflag_t>(PARENB);
  // A byte with a parity error, and a break, arrive as 0, which the report reader takes as a
  // blank. No XON/XOFF either way.
  line.c_iflag &= ~static_cast<tcflag_t>(IGNPAR | PARMRK | IGNBRK | BRKINT | IXON | IXOFF | IXANY);
  if (settings.evenParity) line.c_iflag |= INPCK;
  line.c_cc[VMIN] = 0;
  line.c_cc[VTIME] = 0;
  if (cfsetispeed(&line, *speed) != 0 || cfsetospeed(&line, *speed) != 0) return false;
  if (tcsetattr(fd_, TCSANOW, &line) != 0) return false;
  // DTR and RTS up where the device has modem lines; a pseudo-terminal has none.
  int lines = TIOCM_DTR | TIOCM_RTS;
  (void)ioctl(fd_, TIOCMBIS, &lines);
  // Reports that piled up before anyone listened are stale.
  (void)tcflush(fd_, TCIOFLUSH);
  return true;
}

void SerialPort::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

SerialPort::Transfer SerialPort::read(std::span<std::uint8_t> buffer) {
  Transfer result;
  if (fd_ < 0) return result;
  // A hung-up line reads as empty for ever; only poll tells it from a quiet one.
  pollfd watch{fd_, POLLIN, 0};
  if (::poll(&watch, 1, 0) < 0) return result;
  if (watch.revents & (POLLHUP | POLLERR | POLLNVAL)) {
    result.vanished = true;
    return result;
  }
  if (!(watch.revents & POLLIN)) return result;
  const ssize_t got = ::read(fd_, buffer.data(), buffer.size());
  if (got > 0) {
    result.bytes = static_cast<std::size_t>(got);
  } else if (got < 0 && deviceGone(errno)) {
    result.vanished = true;
  }
  return result;
}

bool SerialPort::waitReadable(std::chrono::milliseconds timeout) {
  if (fd_ < 0) return false;
  pollfd watch{fd_, POLLIN, 0};
  int ready;
  do {
    ready = ::poll(&watch, 1, static_cast<int>(timeout.count()));
  } while (ready < 0 && errno == EINTR);
  return ready > 0;
}

void SerialPort::discardInput() {
  if (fd_ >= 0) (void)tcflush(fd_, TCIFLUSH);
}

SerialPort::Transfer SerialPort::write(std::span<const std::uint8_t> bytes) {
  Transfer result;
  if (fd_ < 0 || bytes.empty()) return result;
  ssize_t put;
  do {
    put = ::write(fd_, bytes.data(), bytes.size());
  } while (put < 0 && errno == EINTR);
  if (put > 0) {
    result.bytes = static_cast<std::size_t>(put);
  } else if (put < 0 && deviceGone(errno)) {
    result.vanished = true;
  }
  return result;
}

}  // namespace vyr::scope
