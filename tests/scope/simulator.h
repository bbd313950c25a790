// Runs vyrlume-scope-sim for a test: started without a shell, its standard output read line by
// line on a thread of its own, ended with SIGTERM unless it has ended by itself.
//
//   Simulator sim({"--start", "5.5", "22"});
//   const std::string port = sim.devicePath();
//   EXPECT_TRUE(sim.waitForLine("0 4 1"));
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace vyr::scope::testing {

inline std::string simulatorPath() { return std::string(VYR_BINARY_DIR) + "/bin/vyrlume-scope-sim"; }

class Simulator {
 public:
  explicit Simulator(std::vector<std::string> args = {}) {
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return;
    std::vector<std::string> all{simulatorPath()};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    // Forked rather than spawned, for the parent-death signal: a test process that ends
    // without its destructors (a sanitizer's halt, a crash) takes the simulator with it,
    // instead of leaving it to hold the test runner's output pipe open. Between fork and exec
    // only system calls. The signal follows the forking thread: create the simulator on the
    // thread that outlives it (the test's main thread).
    const pid_t parent = ::getpid();
    pid_ = ::fork();
    if (pid_ == 0) {
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (::getppid() != parent) ::_exit(127);  // the parent ended before the signal was set
      ::dup2(out[1], STDOUT_FILENO);
      ::execve(argv[0], argv.data(), environ);
      ::_exit(127);
    }
    ::close(out[1]);
    reader_ = std::thread([this, fd = out[0]] { readLines(fd); });
  }
  ~Simulator() {
    terminate();
    if (reader_.joinable()) reader_.join();
  }
  Simulator(const Simulator&) = delete;
  Simulator& operator=(const Simulator&) = delete;

  // The first line: the pseudo-terminal's path (empty when the simulator did not start).
  std::string devicePath() {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, std::chrono::seconds(10), [this] { return !lines_.empty() || ended_; });
    return lines_.empty() ? std::string() : lines_.front();
  }

  // Waits for a line equal to text after the first `from` lines; returns its index or -1.
  int waitForLine(const std::string& text, std::size_t from = 1,
                  std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    std::unique_lock lock(mutex_);
    int found = -1;
    changed_.wait_for(lock, limit, [&] {
      for (std::size_t i = from; i < lines_.size(); ++i) {
        if (lines_[i] == text) {
          found = static_cast<int>(i);
          return true;
        }
      }
      return ended_;
    });
    return found;
  }

  // The logged bursts: the lines of codes after the device path, not the "#" notes.
  std::vector<std::string> codeLines() {
    std::lock_guard lock(mutex_);
    return codeLinesLocked();
  }

  // Waits until at least count bursts have been logged; returns whether they have.
  bool waitForCodeLines(std::size_t count, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [&] { return codeLinesLocked().size() >= count || ended_; }) &&
           codeLinesLocked().size() >= count;
  }

  // Waits until the simulator has ended by itself; its exit status, or -1 after the limit.
  int waitForExit(std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (pid_ > 0 && std::chrono::steady_clock::now() < end) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
  }

  void terminate() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
  }

 private:
  void readLines(int fd) {
    std::string partial;
    char buffer[512];
    for (;;) {
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n <= 0) break;
      std::lock_guard lock(mutex_);
      for (ssize_t i = 0; i < n; ++i) {
        if (buffer[i] != '\n') {
          partial += buffer[i];
          continue;
        }
        lines_.push_back(partial);
        partial.clear();
      }
      changed_.notify_all();
    }
    ::close(fd);
    std::lock_guard lock(mutex_);
    ended_ = true;
    changed_.notify_all();
  }

  std::vector<std::string> codeLinesLocked() const {
    std::vector<std::string> codes;
    for (std::size_t i = 1; i < lines_.size(); ++i) {
      if (lines_[i].empty() || lines_[i][0] != '#') codes.push_back(lines_[i]);
    }
    return codes;
  }

  pid_t pid_ = -1;
  std::thread reader_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> lines_;
  bool ended_ = false;
};

}  // namespace vyr::scope::testing
