// The serial device: which device each port name means, the line settings on a real
// pseudo-terminal, bytes both ways, stale input discarded, and a vanished device told apart
// from a quiet one.
#include "scope/serialport.h"
#include "support/tempdir.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace vyr::scope {
namespace {

TEST(PortDevicePath, Names) {
  struct Case {
    const char* name;
    const char* path;  // nullptr: no device
  };
  const Case cases[] = {
      {"COM1", "/dev/ttyS0"},     {"COM9", "/dev/ttyS8"},     {"com2", "/dev/ttyS1"},
      {"USB0", "/dev/ttyUSB0"},   {"USB9", "/dev/ttyUSB9"},   {"ACM0", "/dev/ttyACM0"},
      {"acm3", "/dev/ttyACM3"},   {"/dev/pts/7", "/dev/pts/7"}, {"/run/user/1000/scope-link", "/run/user/1000/scope-link"},
      {"COM0", nullptr},          {"COM10", nullptr},         {"USB", nullptr},
      {"USBX", nullptr},          {"LPT1", nullptr},          {"", nullptr},
      {"dev/ttyS0", nullptr},     {"COM1 ", nullptr},         {"../etc", nullptr},
  };
  for (const Case& c : cases) {
    const auto path = portDevicePath(c.name);
    if (c.path) {
      ASSERT_TRUE(path) << c.name;
      EXPECT_EQ(*path, c.path) << c.name;
    } else {
      EXPECT_FALSE(path) << c.name << " -> " << path.value_or("");
    }
  }
}

// A pseudo-terminal whose master side the test holds; raw from the start, as a serial line
// is (a cooked one would echo what arrives before the port is set up).
struct Terminal {
  Terminal() {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master >= 0 && grantpt(master) == 0 && unlockpt(master) == 0) slave = ptsname(master);
    termios line{};
    tcgetattr(master, &line);
    cfmakeraw(&line);
    tcsetattr(master, TCSANOW, &line);
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
  }
  ~Terminal() { closeMaster(); }
  void closeMaster() {
    if (master >= 0) ::close(master);
    master = -1;
  }
  std::string drain() {
    std::string got;
    char buffer[256];
    for (int tries = 0; tries < 200; ++tries) {
      const ssize_t n = ::read(master, buffer, sizeof buffer);
      if (n > 0) {
        got.append(buffer, static_cast<std::size_t>(n));
        continue;
      }
      if (!got.empty()) break;
      usleep(1000);
    }
    return got;
  }
  int master = -1;
  std::string slave;
};

std::string readAll(SerialPort& port) {
  std::string got;
  std::uint8_t buffer[255];
  for (int tries = 0; tries < 200 && got.size() < 1; ++tries) {
    const auto t = port.read(buffer);
    got.append(reinterpret_cast<const char*>(buffer), t.bytes);
    if (got.empty()) usleep(1000);
  }
  return got;
}

TEST(SerialPort, OpensOnlyWhatExists) {
  SerialPort port;
  EXPECT_FALSE(port.open("/dev/vyrlume-no-such-port"));
  EXPECT_FALSE(port.open("LPT1"));
  EXPECT_FALSE(port.isOpen());
  EXPECT_FALSE(std::filesystem::exists("/dev/vyrlume-no-such-port"));
}

TEST(SerialPort, AFileIsNoSerialDevice) {
  const support::TempDir scratch("vyr-scope-not-a-port");
  const auto path = scratch / "file";
  std::ofstream(path) << "keep me";
  SerialPort port;
  ASSERT_TRUE(port.open(path.string()));
  EXPECT_FALSE(port.setup());
  port.close();
  std::ifstream in(path);
  std::string text;
  std::getline(in, text);
  EXPECT_EQ(text, "keep me");
}

TEST(SerialPort, LineSettingsOnAPseudoTerminal) {
  Terminal t;
  ASSERT_FALSE(t.slave.empty());
  SerialPort port;
  ASSERT_TRUE(port.open(t.slave));
  ASSERT_TRUE(port.setup());
  const int fd = ::open(t.slave.c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(fd, 0);
  termios line{};
  ASSERT_EQ(tcgetattr(fd, &line), 0);
  ::close(fd);
  EXPECT_EQ(cfgetospeed(&line), B9600);
  EXPECT_EQ(cfgetispeed(&line), B9600);
  EXPECT_EQ(line.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_FALSE(line.c_cflag & CSTOPB);
  EXPECT_TRUE(line.c_cflag & CLOCAL);
  EXPECT_FALSE(line.c_cflag & CRTSCTS);
  EXPECT_FALSE(line.c_iflag & (IXON | IXOFF | ICRNL | IGNCR | INLCR));
  EXPECT_FALSE(line.c_lflag & (ICANON | ECHO | ISIG));
  EXPECT_FALSE(line.c_oflag & OPOST);
  EXPECT_EQ(line.c_cc[VMIN], 0);
  EXPECT_EQ(line.c_cc[VTIME], 0);
}

TEST(SerialPort, BytesBothWaysAndStaleInputDiscarded) {
  Terminal t;
  SerialPort port;
  ASSERT_TRUE(port.open(t.slave));
  // Sent before anyone listened: the set-up discards it.
  ASSERT_EQ(::write(t.master, "stale\r", 6), 6);
  usleep(20000);
  ASSERT_TRUE(port.setup());
  std::uint8_t buffer[255];
  EXPECT_EQ(port.read(buffer).bytes, 0u);

  // A carriage return and a NUL arrive as sent (the line is raw).
  ASSERT_EQ(::write(t.master, "ab\r\0c", 5), 5);
  EXPECT_EQ(readAll(port), std::string("ab\r\0c", 5));
  const std::uint8_t codes[] = {0, 12, 3, 1, 10, 13};
  const auto put = port.write(codes);
  EXPECT_EQ(put.bytes, sizeof codes);
  EXPECT_FALSE(put.vanished);
  EXPECT_EQ(t.drain(), std::string("\0\x0c\x03\x01\x0a\x0d", 6));
}

TEST(SerialPort, AQuietLineIsNoVanishedOne) {
  Terminal t;
  SerialPort port;
  ASSERT_TRUE(port.open(t.slave));
  ASSERT_TRUE(port.setup());
  std::uint8_t buffer[255];
  const auto quiet = port.read(buffer);
  EXPECT_EQ(quiet.bytes, 0u);
  EXPECT_FALSE(quiet.vanished);

  t.closeMaster();  // the device is gone, as an unplugged adapter
  EXPECT_TRUE(port.read(buffer).vanished);
  const std::uint8_t stop[] = {0};
  EXPECT_TRUE(port.write(stop).vanished);
}

}  // namespace
}  // namespace vyr::scope
