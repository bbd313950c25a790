// Queues, slots and semaphores: the hand-shakes every worker relies on.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/messages.h"
#include "platform/msgqueue.h"
#include "platform/semaphores.h"

namespace vyr {
namespace {

TEST(QueueSlot, PostToUnpublishedSlotIsLost) {
  QueueSlot slot;
  EXPECT_FALSE(slot.published());
  EXPECT_FALSE(slot.post(UM_REDRAW));
  MessageQueue queue;
  {
    QueueSlotGuard published(slot, queue);
    EXPECT_TRUE(slot.post(UM_REDRAW));
  }
  // Withdrawn again: later posts are lost, the one that arrived stays in the queue.
  EXPECT_FALSE(slot.post(UM_QUIT));
  EXPECT_EQ(queue.size(), 1u);
  EXPECT_EQ(queue.get(), UM_REDRAW);
  EXPECT_FALSE(queue.tryGet().has_value());
}

TEST(QueueSlot, MessagesArriveInOrderAcrossThreads) {
  QueueSlot slot;
  MessageQueue queue;
  QueueSlotGuard published(slot, queue);
  std::thread poster([&] {
    for (int i = 0; i < 100; ++i) slot.post(1000 + i);
    slot.post(UM_QUIT);
  });
  int expected = 1000;
  for (int m; (m = queue.get()) != UM_QUIT;) EXPECT_EQ(m, expected++);
  EXPECT_EQ(expected, 1100);
  poster.join();
}

TEST(EventSemaphore, TimeOutReturnsAndCallerGoesOn) {
  EventSemaphore event("test", false);
  // Not posted: the wait ends after its time-out with false, which callers take as a post.
  EXPECT_FALSE(event.wait(std::chrono::milliseconds(5)));
  event.post();
  EXPECT_TRUE(event.wait(std::chrono::milliseconds(5)));
  // Posted stays posted until reset.
  EXPECT_TRUE(event.isPosted());
  event.reset();
  EXPECT_FALSE(event.isPosted());
}

TEST(EventSemaphore, PostFromAnotherThreadWakesTheWaiter) {
  EventSemaphore event("test", false);
  std::thread poster([&] { event.post(); });
  EXPECT_TRUE(event.wait(std::chrono::seconds(60)));
  poster.join();
}

TEST(MutexSemaphore, OwnerMayRequestAgainAndOthersWait) {
  MutexSemaphore mutex("test");
  std::atomic<bool> otherHeld{false};
  std::thread other;
  {
    MutexHold outer(mutex);
    MutexHold inner(mutex);  // recursive: no deadlock
    other = std::thread([&] {
      MutexHold hold(mutex);
      otherHeld = true;
    });
    EXPECT_FALSE(otherHeld.load());
  }
  other.join();
  EXPECT_TRUE(otherHeld.load());
}

}  // namespace
}  // namespace vyr
