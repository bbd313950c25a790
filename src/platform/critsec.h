// The process-wide critical section. Where a multi-field update must never be seen half
// done by another thread (chart centre and mode, the chart time, each serial read and
// write), the writer and every reader hold this guard for the update or the read.
//
//   { vyr::CriticalSection guard; view.centreRaHours = ra; view.centreDecDegrees = dec; }
#pragma once

#include <mutex>

namespace vyr {

std::recursive_mutex& processCriticalSection();

class CriticalSection {
 public:
  CriticalSection() : lock_(processCriticalSection()) {}
  CriticalSection(const CriticalSection&) = delete;
  CriticalSection& operator=(const CriticalSection&) = delete;

 private:
  std::lock_guard<std::recursive_mutex> lock_;
};

}  // namespace vyr
