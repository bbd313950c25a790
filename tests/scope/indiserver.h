// An indiserver with the INDI telescope simulator for a test: on a free loopback port the
// test picks, with its own HOME (the driver keeps its park data there) and its own local
// socket, started without a shell and killed at the end (or when the test kills it).
//
//   IndiServer server;
//   ASSERT_TRUE(server.ready());
//   const auto ra = server.number("EQUATORIAL_EOD_COORD", "RA");   // as indi_getprop reads it
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/tempdir.h"

extern char** environ;

namespace vyr::scope::testing {

inline constexpr const char* kSimulatorDevice = "Telescope Simulator";

class IndiServer {
 public:
  IndiServer() {
    // A port the system hands out is free now; should another take it before the server
    // binds, the server ends and the next port is tried.
    for (int attempt = 0; attempt < 5 && !ready_; ++attempt) {
      port_ = freePort();
      if (port_ <= 0) continue;
      start();
      ready_ = waitUntilListening();
      if (!ready_) kill();
    }
  }
  ~IndiServer() { kill(); }
  IndiServer(const IndiServer&) = delete;
  IndiServer& operator=(const IndiServer&) = delete;

  bool ready() const { return ready_; }
  int port() const { return port_; }

  // Ends the server at once, as a crash would.
  void kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    // The driver, the server's child, goes with it.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }

  // One number of the simulator as indi_getprop reads it, nothing when it cannot.
  std::optional<double> number(const std::string& property, const std::string& element) const {
    const std::string out =
        run({"indi_getprop", "-h", "127.0.0.1", "-p", std::to_string(port_), "-t", "3",
             std::string(kSimulatorDevice) + "." + property + "." + element});
    const std::size_t equals = out.find('=');
    if (equals == std::string::npos) return std::nullopt;
    char* end = nullptr;
    const double value = std::strtod(out.c_str() + equals + 1, &end);
    if (end == out.c_str() + equals + 1) return std::nullopt;
    return value;
  }
  // One switch: "On", "Off", or empty.
  std::string switchState(const std::string& property, const std::string& element) const {
    std::string out = run({"indi_getprop", "-h", "127.0.0.1", "-p", std::to_string(port_), "-t", "3",
                           std::string(kSimulatorDevice) + "." + property + "." + element});
    const std::size_t equals = out.find('=');
    if (equals == std::string::npos) return {};
    out = out.substr(equals + 1);
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
    return out;
  }

 private:
  static int freePort() {
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0) return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t size = sizeof address;
    int port = -1;
    if (::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &size) == 0) {
      port = ntohs(address.sin_port);
    }
    ::close(s);
    return port;
  }

  void start() {
    const std::string home = "HOME=" + home_.path().string();
    const std::string socket = (home_.path() / ("indiserver-" + std::to_string(port_))).string();
    std::vector<std::string> args{"indiserver", "-p", std::to_string(port_), "-u", socket, "-r", "0",
                                  "indi_simulator_telescope"};
    std::vector<std::string> env{home};
    for (char** e = environ; *e; ++e) {
      if (std::string(*e).rfind("HOME=", 0) != 0) env.emplace_back(*e);
    }
    pid_ = spawn(args, env, true);
  }

  bool waitUntilListening() const {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < end) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) return false;  // the port was taken
      const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
      sockaddr_in address{};
      address.sin_family = AF_INET;
      address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      address.sin_port = htons(static_cast<std::uint16_t>(port_));
      const bool up = ::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
      ::close(s);
      if (up) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

  static pid_t spawn(std::vector<std::string>& args, std::vector<std::string>& env, bool quiet, int outFd = -1) {
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (quiet) posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", 0, 0);
    if (outFd >= 0) posix_spawn_file_actions_adddup2(&actions, outFd, STDOUT_FILENO);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
  }

  // Runs a tool to its end; its standard output.
  static std::string run(std::vector<std::string> args) {
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return {};
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    const pid_t pid = spawn(args, env, true, out[1]);
    ::close(out[1]);
    std::string text;
    char buffer[512];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
    ::close(out[0]);
    int status = 0;
    if (pid > 0) waitpid(pid, &status, 0);
    return text;
  }

  support::TempDir home_{"vyr-indi"};
  int port_ = -1;
  pid_t pid_ = -1;
  bool ready_ = false;
};

}  // namespace vyr::scope::testing
