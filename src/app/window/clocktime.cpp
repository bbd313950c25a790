/*
 * Holds the last tick's record and a flag that can be read without the lock.
 */
#include "app/window/clocktime.h"

#include <atomic>

#include "platform/critsec.h"

namespace vyr::app {
namespace {

ClockTime gClockTime;  // guarded by the process critical section
std::atomic<bool> gPublished{false};

}  // namespace

void publishClockTime(const ClockTime& time) {
  CriticalSection guard;
  gClockTime = time;
  // Raised after the copy, so whoever sees true then reads a published record.
  gPublished = true;
}

ClockTime latestClockTime() {
  CriticalSection guard;
  return gClockTime;
}

bool clockTimePublished() { return gPublished.load(); }

}  // namespace vyr::app
