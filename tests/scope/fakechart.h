// The chart and the menu as the telescope link sees them, for the link tests: hooks that
// note what the link does, a stand-in PlotThread that takes the report on every UM_REDRAW,
// message boxes noted and answered, and TelescopeThread started as Connect starts it.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/messagebox.h"
#include "platform/messages.h"
#include "platform/msgqueue.h"
#include "platform/semaphores.h"
#include "platform/workers.h"
#include "scope/telescopehooks.h"
#include "scope/telescopethread.h"

namespace vyr::scope::testing {

using namespace std::chrono_literals;

// Waits for done, generously: the link tests run beside the whole suite.
inline bool eventually(const std::function<bool()>& done, std::chrono::milliseconds limit = 20s) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

// The chart and the menu as the telescope link sees them, and a stand-in PlotThread that
// draws (takes the report) on every UM_REDRAW and then posts VLOGSEM as the status line does.
class FakeChart {
 public:
  FakeChart() {
    hooks.chartCentreRaHours = [] { return 7.25f; };
    hooks.chartFollowsTelescope = [this] { return following.load(); };
    hooks.setTelescopePosition = [this](float ra, float dec) {
      raHours = ra;
      decDegrees = dec;
      ++positions;
    };
    hooks.showPortOpen = [this](bool open, MountAbilities can, MountLink) {
      {
        std::lock_guard lock(mutex_);
        abilities_ = can;
      }
      note(open ? "port open" : "port closed");
    };
    hooks.tell = [this](const std::string& text) { note("tell: " + text); };
    hooks.changeChartMode = [this](ChartModeChange change) {
      switch (change) {
        case ChartModeChange::FollowTelescope:
          following = true;
          note("follow");
          break;
        case ChartModeChange::ManualAtTelescope:
          following = false;
          note("manual");
          break;
        case ChartModeChange::ClockAtTelescope:
          if (following) note("clock");
          following = false;
          break;
      }
    };
    boxes_ = setMessageBoxHandler([this](const BoxRequest& box) {
      note(box.title + ": " + box.text);
      return box.kind == BoxKind::Information ? BoxAnswer::Enter : BoxAnswer::Ok;
    });
    semaphores().c14.post();
    semaphores().vlog.post();
  }
  ~FakeChart() {
    stopDrawing();
    setMessageBoxHandler(boxes_);
  }

  void startDrawing() {
    plot_ = std::thread([this] {
      MessageQueue queue;
      QueueSlotGuard published(workerQueues().plot, queue);
      for (int message; (message = queue.get()) != UM_QUIT;) {
        if (message != UM_REDRAW) continue;
        {
          std::lock_guard lock(mutex_);
          drawn_.push_back(telescopeReport());
        }
        semaphores().vlog.post();
      }
    });
    while (!workerQueues().plot.published()) std::this_thread::yield();
  }
  void stopDrawing() {
    if (!plot_.joinable()) return;
    workerQueues().plot.post(UM_QUIT);
    plot_.join();
  }

  void note(const std::string& what) {
    std::lock_guard lock(mutex_);
    events_.push_back(what);
  }
  std::vector<std::string> events() {
    std::lock_guard lock(mutex_);
    return events_;
  }
  bool saw(const std::string& what) {
    for (const std::string& e : events()) {
      if (e == what) return true;
    }
    return false;
  }
  std::string lastDrawn() {
    std::lock_guard lock(mutex_);
    return drawn_.empty() ? std::string() : drawn_.back();
  }
  bool at(float ra, float dec) const {
    return std::fabs(raHours.load() - ra) < 1e-4f && std::fabs(decDegrees.load() - dec) < 1e-4f;
  }

  MountAbilities abilities() {
    std::lock_guard lock(mutex_);
    return abilities_;
  }

  TelescopeHooks hooks;
  std::atomic<bool> following{false};
  std::atomic<float> raHours{0.0f};
  std::atomic<float> decDegrees{0.0f};
  std::atomic<int> positions{0};

 private:
  BoxHandler boxes_;
  std::thread plot_;
  std::mutex mutex_;
  std::vector<std::string> events_;
  std::vector<std::string> drawn_;
  MountAbilities abilities_;
};

// TelescopeThread as Connect starts it: the key-code controller on a port, or any link.
class Connection {
 public:
  Connection(const FakeChart& chart, const std::string& port) : Connection(chart, effectiveMount("", port)) {}
  Connection(const FakeChart& chart, const MountChoice& mount) {
    thread_ = std::thread([this, start = TelescopeStart{chart.hooks, mount}] {
      telescopeThread(start);
      ended_ = true;
    });
  }
  ~Connection() {
    if (!thread_.joinable()) return;
    workerQueues().telescope.post(UM_QUIT);
    thread_.join();
  }
  bool ended() const { return ended_.load(); }
  void join() { thread_.join(); }

 private:
  std::atomic<bool> ended_{false};
  std::thread thread_;
};

}  // namespace vyr::scope::testing
