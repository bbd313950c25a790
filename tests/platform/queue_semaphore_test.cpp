// Queues, slots and semaphores: the hand-shakes every worker relies on.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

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
  std::atomic<bool> otherAsked{false};
  std::atomic<bool> otherHeld{false};
  std::thread other;
  {
    MutexHold outer(mutex);
    MutexHold inner(mutex);  // recursive: no deadlock
    other = std::thread([&] {
      otherAsked = true;
      MutexHold hold(mutex);
      otherHeld = true;
    });
    while (!otherAsked.load()) std::this_thread::yield();
    // The other thread has asked; while both holds last it must not get in.
    for (int i = 0; i < 50; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      EXPECT_FALSE(otherHeld.load());
    }
    // Released once: still owned.
    {
      MutexHold again(mutex);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_FALSE(otherHeld.load());
  }
  other.join();
  EXPECT_TRUE(otherHeld.load());
}

// Holders never overlap: a read, a pause and a write of a shared count under the mutex lose
// no step, from several threads at once. Without exclusion most steps would be lost.
TEST(MutexSemaphore, HoldersNeverOverlap) {
  MutexSemaphore mutex("test");
  constexpr int kThreads = 4;
  constexpr int kSteps = 200;
  int count = 0;
  int inside = 0;
  int mostInside = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < kSteps; ++i) {
        MutexHold hold(mutex);
        mostInside = std::max(mostInside, ++inside);
        const int seen = count;
        std::this_thread::yield();
        count = seen + 1;
        --inside;
      }
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(count, kThreads * kSteps);
  EXPECT_EQ(mostInside, 1);
}

}  // namespace
}  // namespace vyr
