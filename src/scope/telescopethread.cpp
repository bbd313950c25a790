#include "scope/telescopethread.h"

#include "platform/messages.h"
#include "platform/msgqueue.h"
#include "platform/semaphores.h"
#include "platform/workers.h"

namespace vyr::scope {

TelescopeCommand& telescopeCommand() {
  static TelescopeCommand command;
  return command;
}

// Runs on TelescopeThread.
void TelescopeThread() {
  MessageQueue queue;
  QueueSlotGuard published(workerQueues().telescope, queue);
  for (int message; (message = queue.get()) != UM_QUIT;) {
    if (message == UM_SEND) {
      // No port is driven yet: the command counts as written, so its composer may go on.
      semaphores().c14.post();
    }
  }
}

}  // namespace vyr::scope
