// Thread priorities as the program asks for them. Best effort: a priority the system does
// not grant (raising one needs privileges on Linux) is ignored silently.
#pragma once

namespace vyr {

enum class PriorityClass { Regular, TimeCritical };

// Calling thread only.
void setCurrentThreadPriority(PriorityClass priorityClass, int delta);

}  // namespace vyr
