/*
 * Hands every caller the same recursive mutex, built on first use.
 */
#include "platform/critsec.h"

namespace vyr {

std::recursive_mutex& processCriticalSection() {
  static std::recursive_mutex section;
  return section;
}

}  // namespace vyr
