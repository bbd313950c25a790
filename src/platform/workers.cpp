/*
 * Holds the one shared set of queues, built on first use.
 */
#include "platform/workers.h"

namespace vyr {

WorkerQueues& workerQueues() {
  static WorkerQueues queues;
  return queues;
}

}  // namespace vyr
