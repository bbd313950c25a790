// The hand-over of work to the GUI thread: work posted from a worker runs there in order, work
// posted while an item runs a nested loop (a message box) still runs, and a GUI thread with
// nothing to do sleeps instead of waking to look.
#include "platform/gui/guibridge.h"

#include <gtest/gtest.h>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <thread>
#include <vector>

#include "platform/guipost.h"

namespace vyr::gui {
namespace {

// Runs the GUI thread's loop until quit() or, as a safety net, a minute. True when quit() ended it.
bool runLoop(QEventLoop& loop) {
  bool gaveUp = false;
  QTimer::singleShot(60000, &loop, [&] {
    gaveUp = true;
    loop.quit();
  });
  loop.exec();
  return !gaveUp;
}

TEST(GuiBridge, WorkFromAWorkerRunsOnTheGuiThreadInOrder) {
  GuiBridge bridge;
  QEventLoop loop;
  QThread* const gui = QThread::currentThread();
  std::vector<int> order;
  bool allOnGui = true;
  std::thread worker([&] {
    for (int i = 0; i < 100; ++i) {
      postToGui([&, i] {
        allOnGui = allOnGui && QThread::currentThread() == gui;
        order.push_back(i);
      });
    }
    postToGui([&] { loop.quit(); });
  });
  EXPECT_TRUE(runLoop(loop));
  worker.join();
  ASSERT_EQ(order.size(), 100u);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(order[static_cast<std::size_t>(i)], i);
  EXPECT_TRUE(allOnGui);
}

TEST(GuiBridge, WorkPostedDuringANestedLoopRunsInIt) {
  GuiBridge bridge;
  QEventLoop outer;
  bool innerRan = false;
  bool nestedQuit = false;
  postToGui([&] {
    // As a message box does: a loop of its own, left only once later work has run.
    QEventLoop nested;
    std::thread worker([&] { postToGui([&] { innerRan = true; nested.quit(); }); });
    nestedQuit = runLoop(nested);
    worker.join();
    outer.quit();
  });
  EXPECT_TRUE(runLoop(outer));
  EXPECT_TRUE(innerRan);
  EXPECT_TRUE(nestedQuit);
}

TEST(GuiBridge, AnIdleGuiThreadSleeps) {
  GuiBridge bridge;
  QEventLoop loop;
  int wakeUps = 0;
  QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::awake, [&] { ++wakeUps; });
  // Half a second with nothing posted: the loop wakes for the end of the wait and little else
  // (a bridge that looks for work every 10 ms wakes fifty times).
  QTimer::singleShot(500, &loop, &QEventLoop::quit);
  loop.exec();
  EXPECT_LE(wakeUps, 5);
}

}  // namespace
}  // namespace vyr::gui
