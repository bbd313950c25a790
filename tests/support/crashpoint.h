// Crash tests: file work run in a forked child that is killed, as by a crash or power cut, at a
// chosen step. The steps are those the table engine counts for its fault switch: every write,
// truncation, sync, rename and removal (db/xbase/fileio.h).
//
//   const long steps = crashpoint::atEveryStep(
//       [&] { writeFreshTable(); },                        // before each run, in this process
//       [&] { Context c; auto t = d4open(c, path); d4pack(*t); d4close(t); },
//       [&](long step, bool finished) { checkTable(step, finished); });
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "db/xbase/fileio.h"

namespace crashpoint {

enum class Outcome {
  Finished,  // the work ran to its end
  Crashed,   // the child was cut off at the step
  Broken,    // it ended some other way (a signal, another exit status): a fault of the test
};

// Ends the calling process as a crash at this point would: for work that picks a point of its
// own (directly or from a hook it installed) under runUntilCrash.
[[noreturn]] inline void crashHere() { _exit(vyr::xbase::kFaultExitStatus); }

// Runs `work` in a forked child (fork while no other thread of the test runs); the child's work
// is all that may touch the files meanwhile.
inline Outcome runUntilCrash(const std::function<void()>& work) {
  const pid_t child = fork();
  if (child == 0) {
    work();
    _exit(0);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return Outcome::Broken;
  if (WEXITSTATUS(status) == 0) return Outcome::Finished;
  return WEXITSTATUS(status) == vyr::xbase::kFaultExitStatus ? Outcome::Crashed : Outcome::Broken;
}

// Runs `work` in a child process that ends at once, without any clean-up, at its step `step`
// (0 for the first).
inline Outcome runWithCrashAt(long step, const std::function<void()>& work) {
  return runUntilCrash([&] {
    vyr::xbase::setWriteFault(vyr::xbase::WriteFault::Exit, step);
    work();
  });
}

// Runs `work` killed at step 0, then at step 1, and so on until a run is not cut off:
// `setUp` prepares the files before each run, `check` looks at them after it (`finished` is
// true for the last run only). Returns the number of steps the work takes, or -1 when a run
// broke or the work did not end within `maxSteps`.
inline long atEveryStep(const std::function<void()>& setUp, const std::function<void()>& work,
                        const std::function<void(long step, bool finished)>& check, long maxSteps = 100000) {
  for (long step = 0; step < maxSteps; ++step) {
    setUp();
    const Outcome outcome = runWithCrashAt(step, work);
    if (outcome == Outcome::Broken) return -1;
    check(step, outcome == Outcome::Finished);
    if (outcome == Outcome::Finished) return step;
  }
  return -1;
}

}  // namespace crashpoint
