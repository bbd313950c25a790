// The program-wide queue handles of the worker threads. Each worker publishes its own queue
// here (QueueSlotGuard) before it first waits; anyone may post to them.
#pragma once

#include "platform/msgqueue.h"

namespace vyr {

struct WorkerQueues {
  QueueSlot plot;       // PlotThread: UM_REDRAW, UM_QUIT
  QueueSlot clock;      // ClockThread: UM_QUIT
  QueueSlot database;   // DatabaseOpenThread: 1331, 1332, 1341, 1342, UM_QUERY, UM_QUIT
  QueueSlot telescope;  // TelescopeThread: UM_SEND, UM_QUIT
};

WorkerQueues& workerQueues();

}  // namespace vyr
