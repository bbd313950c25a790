#include "app/clockthread.h"

#include <chrono>

#include "platform/messages.h"
#include "platform/msgqueue.h"
#include "platform/semaphores.h"
#include "platform/workers.h"

namespace vyr::app {
namespace {
constexpr std::chrono::milliseconds kTick{1000};
constexpr int kTicksPerRedraw = 60;  // counted down to 0, so a chart every 61 ticks
}  // namespace

// Runs on ClockThread.
void ClockThread() {
  MessageQueue queue;
  QueueSlotGuard published(workerQueues().clock, queue);
  int redrawCountdown = kTicksPerRedraw;
  while (true) {
    semaphores().timer.post();
    if (redrawCountdown == 0) {
      redrawCountdown = kTicksPerRedraw;
      workerQueues().plot.post(UM_REDRAW);
    } else {
      --redrawCountdown;
    }
    // The one-second sleep, cut short by UM_QUIT so shutdown does not wait for the tick.
    const auto message = queue.getFor(kTick);
    if (message && *message == UM_QUIT) break;
  }
}

}  // namespace vyr::app
