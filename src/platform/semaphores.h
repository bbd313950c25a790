// The program's named event semaphores and the bitmap mutex.
//
// Every wait is limited to kSemaphoreWait, and a time-out is not an error: the waiter goes on
// as if the event had been posted. The PLOT mutex is the exception to "going on": a drawing
// that went on without owning it would scribble over a bitmap the window is replacing, so a
// request that times out is reported once and keeps waiting.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace vyr {

inline constexpr const char* kSemTimerName = "\\sem32\\TIMER";
inline constexpr const char* kSemVlogName = "\\sem32\\VLOGSEM";
inline constexpr const char* kSemC14Name = "\\sem32\\C14SEM";
inline constexpr const char* kSemPlotName = "\\sem32\\PLOT";
inline constexpr std::chrono::milliseconds kSemaphoreWait{5000};

class EventSemaphore {
 public:
  EventSemaphore(const char* name, bool posted) : name_(name), posted_(posted) {}
  EventSemaphore(const EventSemaphore&) = delete;
  EventSemaphore& operator=(const EventSemaphore&) = delete;

  void post();
  void reset();
  bool isPosted() const;
  // Returns true when the event was posted, false when the time-out passed first (which
  // callers treat as a post).
  bool wait(std::chrono::milliseconds timeout = kSemaphoreWait);
  const char* name() const { return name_; }

 private:
  const char* name_;
  mutable std::mutex mutex_;
  std::condition_variable posted_cv_;
  bool posted_;
};

// A recursive mutex: the owning thread may request it again, as a mutex semaphore allows.
class MutexSemaphore {
 public:
  explicit MutexSemaphore(const char* name) : name_(name) {}
  MutexSemaphore(const MutexSemaphore&) = delete;
  MutexSemaphore& operator=(const MutexSemaphore&) = delete;

  void request();
  void release();
  const char* name() const { return name_; }

 private:
  const char* name_;
  // Owner and depth under a plain mutex rather than a timed mutex: the timed lock is not
  // visible to ThreadSanitizer, which then reports every release as a stray unlock.
  std::mutex mutex_;
  std::condition_variable free_;
  std::thread::id owner_;
  int depth_ = 0;
};

// Holds a MutexSemaphore for a scope.
class MutexHold {
 public:
  explicit MutexHold(MutexSemaphore& mutex) : mutex_(mutex) { mutex_.request(); }
  ~MutexHold() { mutex_.release(); }
  MutexHold(const MutexHold&) = delete;
  MutexHold& operator=(const MutexHold&) = delete;

 private:
  MutexSemaphore& mutex_;
};

// The four semaphores live for the whole run; the events start posted.
struct ProgramSemaphores {
  EventSemaphore timer{kSemTimerName, true};
  EventSemaphore vlog{kSemVlogName, true};
  EventSemaphore c14{kSemC14Name, true};
  MutexSemaphore plot{kSemPlotName};
};

ProgramSemaphores& semaphores();

}  // namespace vyr
