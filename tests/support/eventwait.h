// For GUI tests: lets the Qt event loop run until a condition holds, so that queued work,
// worker posts and deferred deletions are handled meanwhile.
//
//   ASSERT_TRUE(vyr::support::waitFor([&] { return window.isVisible(); }));
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QThread>
#include <functional>

namespace vyr::support {

// True once `done` holds; false when it still does not after limitMs.
inline bool waitFor(const std::function<bool()>& done, int limitMs = 20000) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > limitMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QThread::msleep(1);
  }
  return true;
}

}  // namespace vyr::support
