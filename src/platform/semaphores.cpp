/*
 * Events are a flag under a mutex with a condition variable: a post stays set and lets every wait
 * through until a reset clears it. The mutex semaphore records its owning thread and a depth
 * instead. Nested requests only count up, so each needs its own release.
 */
#include "platform/semaphores.h"

#include <cstdio>

namespace vyr {

void EventSemaphore::post() {
  {
    std::lock_guard lock(mutex_);
    posted_ = true;
  }
  posted_cv_.notify_all();
}

void EventSemaphore::reset() {
  std::lock_guard lock(mutex_);
  posted_ = false;
}

bool EventSemaphore::isPosted() const {
  std::lock_guard lock(mutex_);
  return posted_;
}

bool EventSemaphore::wait(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  return posted_cv_.wait_for(lock, timeout, [this] { return posted_; });
}

void MutexSemaphore::request() {
  const std::thread::id me = std::this_thread::get_id();
  std::unique_lock lock(mutex_);
  if (depth_ > 0 && owner_ == me) {
    ++depth_;
    return;
  }
  bool reported = false;
  // The loop ends only with depth_ at 0 and the lock held, so ownership is taken below without a
  // gap.
  while (!free_.wait_for(lock, kSemaphoreWait, [this] { return depth_ == 0; })) {
    if (!reported) {
      std::printf("%s busy for more than %lld ms\n", name_,
                  static_cast<long long>(kSemaphoreWait.count()));
      std::fflush(stdout);
      reported = true;
    }
  }
  owner_ = me;
  depth_ = 1;
}

void MutexSemaphore::release() {
  std::lock_guard lock(mutex_);
  if (depth_ == 0 || owner_ != std::this_thread::get_id()) return;  // not ours to release
  if (--depth_ == 0) {
    owner_ = std::thread::id();
    free_.notify_one();
  }
}

ProgramSemaphores& semaphores() {
  static ProgramSemaphores instance;
  return instance;
}

}  // namespace vyr
