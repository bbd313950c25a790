/*
 * Routes a message to the tell hook, or to an error box without one.
 */
#include "scope/telescopehooks.h"

#include "platform/messagebox.h"

namespace vyr::scope {

void TelescopeHooks::say(const std::string& text) const {
  if (tell) {
    tell(text);
  } else {
    errorBox(text);
  }
}

}  // namespace vyr::scope
