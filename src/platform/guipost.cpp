/*
 * Holds one process-wide poster under a mutex and hands posted work to it, or runs the work in
 * place when none is set.
 */
#include "platform/guipost.h"

#include <mutex>

namespace vyr {
namespace {

std::mutex& posterMutex() {
  static std::mutex m;
  return m;
}

GuiPoster& posterSlot() {
  static GuiPoster poster;
  return poster;
}

}  // namespace

GuiPoster setGuiPoster(GuiPoster poster) {
  std::lock_guard lock(posterMutex());
  GuiPoster previous = std::move(posterSlot());
  posterSlot() = std::move(poster);
  return previous;
}

void postToGui(GuiWork work) {
  GuiPoster poster;
  {
    // Copied out so the lock is free while the work runs.
    std::lock_guard lock(posterMutex());
    poster = posterSlot();
  }
  if (poster) {
    poster(std::move(work));
  } else {
    work();
  }
}

}  // namespace vyr
