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
  bool reported = false;
  while (!mutex_.try_lock_for(kSemaphoreWait)) {
    if (!reported) {
      std::printf("%s busy for more than %lld ms\n", name_,
                  static_cast<long long>(kSemaphoreWait.count()));
      std::fflush(stdout);
      reported = true;
    }
  }
}

void MutexSemaphore::release() { mutex_.unlock(); }

ProgramSemaphores& semaphores() {
  static ProgramSemaphores instance;
  return instance;
}

}  // namespace vyr
