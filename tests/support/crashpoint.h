// Runs a piece of work in a forked child that dies the way a crash or a power cut would: at
// once, with no clean-up and nothing flushed. The parent then looks at the files it left.
//
//   const auto end = vyr::support::runWithCrashAt(n, [&] { purge(table); });
//   ASSERT_NE(end, vyr::support::ChildEnd::Failed);
//   if (end == vyr::support::ChildEnd::Crashed) { /* the files as the crash left them */ }
//
// runWithCrashAt ends the child at the table engine's n-th file write, truncation or rename
// (n = 0: the first). For a point of its own, the work calls crashHere() there (directly or
// from a hook it installed) under runUntilCrash. The child is forked, not started anew, so it
// works on the very files of the test; fork while no other thread of the test runs.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "db/xbase/fileio.h"

namespace vyr::support {

enum class ChildEnd {
  Finished,  // the work returned before the crash point
  Crashed,   // the crash point was reached
  Failed,    // anything else: the work failed or died of its own
};

// Ends the calling process as a crash at this point would.
[[noreturn]] inline void crashHere() { ::_exit(xbase::kWriteFaultExitStatus); }

inline ChildEnd runUntilCrash(const std::function<void()>& work) {
  const pid_t child = ::fork();
  if (child < 0) return ChildEnd::Failed;
  if (child == 0) {
    work();
    ::_exit(0);
  }
  int status = 0;
  if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return ChildEnd::Failed;
  if (WEXITSTATUS(status) == 0) return ChildEnd::Finished;
  return WEXITSTATUS(status) == xbase::kWriteFaultExitStatus ? ChildEnd::Crashed : ChildEnd::Failed;
}

inline ChildEnd runWithCrashAt(long n, const std::function<void()>& work) {
  return runUntilCrash([&] {
    xbase::setWriteFault(xbase::WriteFault::Exit, n);
    work();
  });
}

}  // namespace vyr::support
