/*
 * Hands integer messages from thread to thread, first in, first out, through a deque under a
 * mutex. The three ways of taking a message differ only in how long they wait on an empty queue. A
 * slot adds a pointer that its guard sets and clears, under the same lock that posts through the
 * slot take.
 */
#include "platform/msgqueue.h"

namespace vyr {

void MessageQueue::post(int message) {
  {
    std::lock_guard lock(mutex_);
    messages_.push_back(message);
  }
  ready_.notify_one();
}

int MessageQueue::get() {
  std::unique_lock lock(mutex_);
  ready_.wait(lock, [this] { return !messages_.empty(); });
  const int message = messages_.front();
  messages_.pop_front();
  return message;
}

std::optional<int> MessageQueue::getFor(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  if (!ready_.wait_for(lock, timeout, [this] { return !messages_.empty(); })) return std::nullopt;
  const int message = messages_.front();
  messages_.pop_front();
  return message;
}

std::optional<int> MessageQueue::tryGet() {
  std::lock_guard lock(mutex_);
  if (messages_.empty()) return std::nullopt;
  const int message = messages_.front();
  messages_.pop_front();
  return message;
}

std::size_t MessageQueue::size() const {
  std::lock_guard lock(mutex_);
  return messages_.size();
}

bool QueueSlot::post(int message) {
  std::lock_guard lock(mutex_);
  if (!queue_) return false;
  // The slot's lock stays held during this call, so the guard's destructor cannot withdraw the
  // queue halfway through it. The lock order is slot first, then queue.
  queue_->post(message);
  return true;
}

bool QueueSlot::published() const {
  std::lock_guard lock(mutex_);
  return queue_ != nullptr;
}

std::size_t QueueSlot::waiting() const {
  std::lock_guard lock(mutex_);
  return queue_ ? queue_->size() : 0;
}

QueueSlotGuard::QueueSlotGuard(QueueSlot& slot, MessageQueue& queue) : slot_(slot) {
  std::lock_guard lock(slot_.mutex_);
  slot_.queue_ = &queue;
}

QueueSlotGuard::~QueueSlotGuard() {
  std::lock_guard lock(slot_.mutex_);
  slot_.queue_ = nullptr;
}

}  // namespace vyr
