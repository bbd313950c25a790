#include "platform/threads.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace vyr {

void setCurrentThreadPriority(PriorityClass priorityClass, int delta) {
  // Linux keeps a nice value per thread. A negative delta lowers the thread (a higher nice);
  // the time-critical class asks for the highest nice the user may set.
  const pid_t tid = static_cast<pid_t>(syscall(SYS_gettid));
  const int nice = priorityClass == PriorityClass::TimeCritical ? -20 : -delta / 2;
  (void)setpriority(PRIO_PROCESS, static_cast<id_t>(tid), nice);
}

}  // namespace vyr
