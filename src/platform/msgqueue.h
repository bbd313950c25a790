// Per-thread message queues. A worker owns its queue and publishes it through a QueueSlot;
// other threads post message numbers to the slot. A post to a slot with no queue is lost,
// just as a post to a queue handle that is still 0.
//
//   vyr::MessageQueue queue;                 // in the worker
//   vyr::QueueSlotGuard published(slot, queue);
//   for (int msg; (msg = queue.get()) != vyr::UM_QUIT;) handle(msg);
//
//   slot.post(vyr::UM_REDRAW);               // from any thread
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

namespace vyr {

class MessageQueue {
 public:
  MessageQueue() = default;
  MessageQueue(const MessageQueue&) = delete;
  MessageQueue& operator=(const MessageQueue&) = delete;

  // Any thread.
  void post(int message);
  // Owner thread: waits for the next message.
  int get();
  // Owner thread: the next message, or nothing once the time-out has passed.
  std::optional<int> getFor(std::chrono::milliseconds timeout);
  // Owner thread: takes the next message if one is waiting, without blocking.
  std::optional<int> tryGet();
  std::size_t size() const;

 private:
  mutable std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<int> messages_;
};

// The program-wide handle of one worker's queue.
class QueueSlot {
 public:
  // Returns false when no queue is published (the message is lost).
  bool post(int message);
  bool published() const;
  // How many messages wait in the published queue (0 when none is published).
  std::size_t waiting() const;

 private:
  friend class QueueSlotGuard;
  mutable std::mutex mutex_;
  MessageQueue* queue_ = nullptr;
};

// Publishes a queue for the guard's lifetime; withdrawing it is safe against posts in flight.
class QueueSlotGuard {
 public:
  QueueSlotGuard(QueueSlot& slot, MessageQueue& queue);
  ~QueueSlotGuard();
  QueueSlotGuard(const QueueSlotGuard&) = delete;
  QueueSlotGuard& operator=(const QueueSlotGuard&) = delete;

 private:
  QueueSlot& slot_;
};

}  // namespace vyr
