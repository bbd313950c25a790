// vyrlume-scope-sim: a telescope controller on a pseudo-terminal, so that the telescope link
// can be tried and tested without hardware.
//
//   vyrlume-scope-sim [--protocol keys|lx200] [--link PATH] [--rate DEGREES_PER_SECOND]
//                     [--start RA_HOURS DEC_DEGREES] [--fault silent|truncate|noise]
//                     [--horizon DEC_DEGREES]
//
// The first line of standard output is the device path to enter as the telescope port (or
// give --link and enter that path). The key-code controller (the default) sends a report line
// with the position every half second, ended by a carriage return, and logs each burst of
// bytes received as one line of decimal codes. The LX200 mount (--protocol lx200) answers
// each command and logs it as its text; --fault makes it answer nothing, cut every other
// declination reply short or put noise on the line, and --horizon refuses slews below that
// declination. Lines starting with "#" say what a command does. The simulator ends on
// SIGTERM or SIGINT, or when the program closes the port.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "controller.h"
#include "toolargs.h"
#include "lx200controller.h"

namespace {

using Clock = std::chrono::steady_clock;
using vyr::scopesim::Controller;
using vyr::scopesim::Lx200Controller;
using vyr::scopesim::Lx200Fault;
using vyr::scopesim::Place;

constexpr auto kReportPeriod = std::chrono::milliseconds(500);
// Bytes closer together than this belong to one write of the program.
constexpr auto kBurstGap = std::chrono::milliseconds(40);

volatile sig_atomic_t gStop = 0;

void onSignal(int) { gStop = 1; }

struct Options {
  std::string link;
  double rate = 4.0;
  Place start{0.0, 0.0};
  bool lx200 = false;
  Lx200Fault fault = Lx200Fault::None;
  double horizon = -90.0;
};

void usage() {
  std::fprintf(stderr,
               "usage: vyrlume-scope-sim [--protocol keys|lx200] [--link PATH] [--rate DEGREES_PER_SECOND]\n"
               "                         [--start RA_HOURS DEC_DEGREES] [--fault silent|truncate|noise]\n"
               "                         [--horizon DEC_DEGREES]\n");
}

std::optional<Options> parseOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--link" && i + 1 < argc) {
      options.link = argv[++i];
    } else if (arg == "--protocol" && i + 1 < argc) {
      const std::string protocol = argv[++i];
      if (protocol != "keys" && protocol != "lx200") return std::nullopt;
      options.lx200 = protocol == "lx200";
    } else if (arg == "--fault" && i + 1 < argc) {
      const std::string fault = argv[++i];
      if (fault == "silent") options.fault = Lx200Fault::Silent;
      else if (fault == "truncate") options.fault = Lx200Fault::Truncate;
      else if (fault == "noise") options.fault = Lx200Fault::Noise;
      else return std::nullopt;
    } else if (arg == "--horizon" && i + 1 < argc) {
      const auto dec = vyr::tools::parseNumber(argv[++i]);
      if (!dec || !(*dec >= -90.0 && *dec <= 90.0)) return std::nullopt;
      options.horizon = *dec;
    } else if (arg == "--rate" && i + 1 < argc) {
      const auto rate = vyr::tools::parseNumber(argv[++i]);
      if (!rate || !(*rate > 0.0 && *rate <= 3600.0)) return std::nullopt;
      options.rate = *rate;
    } else if (arg == "--start" && i + 2 < argc) {
      const auto ra = vyr::tools::parseNumber(argv[++i]);
      const auto dec = vyr::tools::parseNumber(argv[++i]);
      if (!ra || !dec || !(*ra >= 0.0 && *ra < 24.0) || !(*dec >= -90.0 && *dec <= 90.0)) return std::nullopt;
      options.start = {*ra, *dec};
    } else {
      return std::nullopt;
    }
  }
  return options;
}

// The master side of a new pseudo-terminal, set to the controller's line: 9600 bit/s, 8 data
// bits, even parity, raw. Raw matters: the program reads the reports' carriage returns as sent.
int openTerminal(std::string& slavePath, bool evenParity) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return -1;
  char path[256];
  if (ptsname_r(master, path, sizeof path) != 0) return -1;
  slavePath = path;
  termios line{};
  if (tcgetattr(master, &line) != 0) return -1;
  cfmakeraw(&line);
  line.c_cflag |= CS8 | CREAD | CLOCAL;
  if (evenParity) line.c_cflag |= PARENB;
  cfsetispeed(&line, B9600);
  cfsetospeed(&line, B9600);
  if (tcsetattr(master, TCSANOW, &line) != 0) return -1;
  fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
  fcntl(master, F_SETFD, FD_CLOEXEC);
  return master;
}

// A symbolic link at path to the device; an old link there is replaced, anything else is not.
bool makeLink(const std::string& path, const std::string& target) {
  struct stat old {};
  if (lstat(path.c_str(), &old) == 0) {
    if (!S_ISLNK(old.st_mode)) {
      std::fprintf(stderr, "vyrlume-scope-sim: %s exists and is no symbolic link\n", path.c_str());
      return false;
    }
    unlink(path.c_str());
  }
  if (symlink(target.c_str(), path.c_str()) != 0) {
    std::fprintf(stderr, "vyrlume-scope-sim: cannot link %s: %s\n", path.c_str(), std::strerror(errno));
    return false;
  }
  return true;
}

// Removes the link if it still points at this simulator's device.
void removeLink(const std::string& path, const std::string& target) {
  char points[512];
  const ssize_t n = readlink(path.c_str(), points, sizeof points - 1);
  if (n < 0) return;
  points[n] = '\0';
  if (target == points) unlink(path.c_str());
}

void logBurst(const std::vector<std::uint8_t>& burst, Controller& scope) {
  std::string codes;
  for (std::uint8_t code : burst) {
    if (!codes.empty()) codes += ' ';
    codes += std::to_string(code);
  }
  std::printf("%s\n", codes.c_str());
  for (std::uint8_t code : burst) {
    const std::string what = scope.key(code);
    if (!what.empty()) std::printf("# %s\n", what.c_str());
  }
  std::fflush(stdout);
}

int milliseconds(Clock::duration d) {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
  return ms < 0 ? 0 : static_cast<int>(ms + 1);
}

void run(int master, Controller& scope) {
  auto nextReport = Clock::now();
  auto lastMove = nextReport;
  std::vector<std::uint8_t> burst;
  Clock::time_point burstEnd{};
  while (!gStop) {
    auto now = Clock::now();
    if (now >= nextReport) {
      scope.advance(std::chrono::duration<double>(now - lastMove).count());
      lastMove = now;
      const std::string line = scope.report() + '\r';
      // Nobody reading and the buffer full: this report is lost, as on a real line.
      if (write(master, line.data(), line.size()) < 0 && errno != EAGAIN && errno != EINTR) return;
      nextReport += kReportPeriod;
      if (nextReport < now) nextReport = now + kReportPeriod;
    }
    if (!burst.empty() && now >= burstEnd) {
      logBurst(burst, scope);
      burst.clear();
    }
    auto wakeAt = nextReport;
    if (!burst.empty() && burstEnd < wakeAt) wakeAt = burstEnd;
    pollfd watch{master, POLLIN, 0};
    const int ready = poll(&watch, 1, milliseconds(wakeAt - Clock::now()));
    if (ready < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (watch.revents & POLLIN) {
      std::uint8_t buffer[256];
      const ssize_t got = read(master, buffer, sizeof buffer);
      if (got > 0) {
        burst.insert(burst.end(), buffer, buffer + got);
        burstEnd = Clock::now() + kBurstGap;
        continue;
      }
    }
    // The program has closed the port.
    if (watch.revents & (POLLHUP | POLLERR)) break;
  }
  if (!burst.empty()) logBurst(burst, scope);
}

// The LX200 mount: every command answered as it completes; the motion advanced as time goes.
void runLx200(int master, Lx200Controller& mount) {
  constexpr auto kNoisePeriod = std::chrono::milliseconds(300);
  auto lastMove = Clock::now();
  auto nextNoise = lastMove + kNoisePeriod;
  while (!gStop) {
    const auto now = Clock::now();
    mount.advance(std::chrono::duration<double>(now - lastMove).count());
    lastMove = now;
    if (now >= nextNoise) {
      const std::string noise = mount.lineNoise();
      if (!noise.empty() && write(master, noise.data(), noise.size()) < 0 && errno != EAGAIN && errno != EINTR) return;
      nextNoise = now + kNoisePeriod;
    }
    pollfd watch{master, POLLIN, 0};
    const int ready = poll(&watch, 1, 50);
    if (ready < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (watch.revents & POLLIN) {
      char buffer[256];
      const ssize_t got = read(master, buffer, sizeof buffer);
      if (got > 0) {
        const Lx200Controller::Output out = mount.receive({buffer, static_cast<std::size_t>(got)});
        for (const std::string& line : out.log) std::printf("%s\n", line.c_str());
        std::fflush(stdout);
        if (!out.reply.empty() && write(master, out.reply.data(), out.reply.size()) < 0 && errno != EAGAIN &&
            errno != EINTR)
          return;
        continue;
      }
    }
    if (watch.revents & (POLLHUP | POLLERR)) break;
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::optional<Options> options = parseOptions(argc, argv);
  if (!options) {
    usage();
    return 2;
  }
  std::string device;
  const int master = openTerminal(device, !options->lx200);
  if (master < 0) {
    std::fprintf(stderr, "vyrlume-scope-sim: no pseudo-terminal: %s\n", std::strerror(errno));
    return 1;
  }
  if (!options->link.empty() && !makeLink(options->link, device)) return 1;

  struct sigaction action {};
  action.sa_handler = onSignal;  // no SA_RESTART: poll returns at once
  sigemptyset(&action.sa_mask);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGHUP, &action, nullptr);
  signal(SIGPIPE, SIG_IGN);

  std::printf("%s\n", device.c_str());
  std::fflush(stdout);

  if (options->lx200) {
    Lx200Controller mount(options->start, options->rate, options->fault, options->horizon);
    runLx200(master, mount);
  } else {
    Controller scope(options->start, options->rate);
    run(master, scope);
  }

  if (!options->link.empty()) removeLink(options->link, device);
  close(master);
  return 0;
}
