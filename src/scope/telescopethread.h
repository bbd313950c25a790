// The telescope thread and the command buffer other threads fill for it. The thread owns
// the serial port between Connect and Disconnect; for now it serves its queue only: UM_SEND
// marks the command as written (posting "\sem32\C14SEM"), UM_QUIT ends it.
//
// Writers of the command first wait for C14SEM (at most 5000 ms), reset it, then compose:
//   vyr::semaphores().c14.wait(); vyr::semaphores().c14.reset();
//   vyr::scope::telescopeCommand().set({0});
//   vyr::workerQueues().telescope.post(vyr::UM_SEND);
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

namespace vyr::scope {

// The key-code bytes to write at the next UM_SEND.
class TelescopeCommand {
 public:
  void set(std::vector<std::uint8_t> bytes) {
    std::lock_guard lock(mutex_);
    bytes_ = std::move(bytes);
  }
  std::vector<std::uint8_t> get() const {
    std::lock_guard lock(mutex_);
    return bytes_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::uint8_t> bytes_;
};

TelescopeCommand& telescopeCommand();

// Thread body: publishes workerQueues().telescope, serves it until UM_QUIT.
void TelescopeThread();

}  // namespace vyr::scope
