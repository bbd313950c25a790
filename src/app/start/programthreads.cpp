/*
 * Runs the program's worker threads from start-up to shutdown. Each body is copied out of a
 * replaceable set of hooks into a WorkerThread, which raises a shared flag when the body returns.
 * Start-up launches the loader, plot and clock together; the database and telescope threads have
 * their own start calls. Shutdown asks the four queue-serving workers to quit, joins them, and
 * notes its steps in a mutex-guarded list.
 */
#include "app/start/programthreads.h"

#include <chrono>

#include "app/window/clockthread.h"
#include "chart/catalogloader.h"
#include "chart/chartsurface.h"
#include "chart/plotthread.h"
#include "chart/viewstate.h"
#include "db/busymarks.h"
#include "db/databasethread.h"
#include "platform/critsec.h"
#include "platform/messages.h"
#include "platform/msgqueue.h"
#include "platform/semaphores.h"
#include "platform/threads.h"
#include "platform/workers.h"
#include "app/window/telescopelink.h"
#include "scope/telescopethread.h"

namespace vyr::app {
namespace {

std::mutex& stepsMutex() {
  static std::mutex m;
  return m;
}

std::vector<std::string>& steps() {
  static std::vector<std::string> s;
  return s;
}

void recordStep(std::string step) {
  std::lock_guard lock(stepsMutex());
  steps().push_back(std::move(step));
}

// Posts UM_QUIT once the worker's queue is published; gives up only when the worker has
// ended (it then has nothing left to stop).
void postQuit(QueueSlot& slot, WorkerThread& worker) {
  // finished() is also false for a worker that was never started, so without this check the loop
  // could wait for ever.
  if (!worker.started()) return;
  while (!slot.post(UM_QUIT)) {
    if (worker.finished()) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  recordStep(std::string("post ") + worker.name());
}

}  // namespace

ThreadBodies defaultThreadBodies() {
  ThreadBodies bodies;
  bodies.catalogLoader = [] {
    std::string failure;
    const chart::CatalogLoadStatus status = chart::catalogLoaderThread(&failure);
    // The text is a plain string, so a reader must join the loader first; the join makes this
    // write visible.
    catalogLoadFailure() = failure;
    catalogLoadStatus() = status;
  };
  bodies.plot = [] {
    setCurrentThreadPriority(PriorityClass::Regular, -10);
    chart::plotThread();
  };
  bodies.clock = [] {
    setCurrentThreadPriority(PriorityClass::TimeCritical, 10);
    clockThread();
  };
  bodies.database = [] { db::databaseOpenThread(); };
  // The thread takes its hooks and its link once, at its start.
  bodies.telescope = [] { scope::telescopeThread(telescopeStart()); };
  return bodies;
}

std::atomic<chart::CatalogLoadStatus>& catalogLoadStatus() {
  static std::atomic<chart::CatalogLoadStatus> status{chart::CatalogLoadStatus::Loaded};
  return status;
}

std::string& catalogLoadFailure() {
  static std::string text;
  return text;
}

ThreadBodies& threadBodies() {
  static ThreadBodies bodies = defaultThreadBodies();
  return bodies;
}

void WorkerThread::start(const char* name, const ThreadBody& body) {
  // Assigning over a joinable std::thread terminates the process, so an ended run is collected
  // first; a run still going blocks the caller until it ends.
  if (thread_.joinable()) join();
  name_ = name;
  finished_ = std::make_shared<std::atomic<bool>>(false);
  auto finished = finished_;
  ThreadBody run = body;
  thread_ = std::thread([run, finished] {
    // An empty std::function would throw when called and end the process; here it counts as a run
    // that ends at once.
    if (run) run();
    finished->store(true);
  });
}

void WorkerThread::join() {
  if (thread_.joinable()) thread_.join();
}

ProgramThreads& programThreads() {
  static ProgramThreads threads;
  return threads;
}

void startInitialWorkers(const std::function<void()>& loaderEnded) {
  ProgramThreads& t = programThreads();
  const ThreadBodies& bodies = threadBodies();
  // The plot thread's start set-up, before any worker runs: the clock's first tick then
  // always comes after it.
  chart::preparePlotStart();
  catalogLoadFailure().clear();
  const ThreadBody loader = bodies.catalogLoader;
  // The callback is part of the body, so it has returned before a join on the loader does.
  t.catalogLoader.start("loader", [loader, loaderEnded] {
    if (loader) loader();
    if (loaderEnded) loaderEnded();
  });
  t.plot.start("plot", bodies.plot);
  t.clock.start("clock", bodies.clock);
}

void waitForCatalogLoader() { programThreads().catalogLoader.join(); }

void startDatabaseThread() {
  db::DatabaseBusy = true;  // until the thread has opened the tables
  programThreads().database.start("database", threadBodies().database);
}

bool startTelescopeThread() {
  WorkerThread& telescope = programThreads().telescope;
  // A telescope thread that ended by itself is still joinable but not running, so start() collects
  // it and begins a new one.
  if (telescope.running()) return false;
  telescope.start("telescope", threadBodies().telescope);
  return true;
}

bool telescopeRunning() { return programThreads().telescope.running(); }

void shutdownWorkers() {
  {
    std::lock_guard lock(stepsMutex());
    steps().clear();
  }
  ProgramThreads& t = programThreads();
  WorkerQueues& q = workerQueues();
  // The requests go out before the first join, so the workers wind down side by side. With only
  // plot and clock started and still serving, the steps read: post plot, post clock, join plot,
  // join clock.
  postQuit(q.telescope, t.telescope);
  postQuit(q.database, t.database);
  postQuit(q.plot, t.plot);
  postQuit(q.clock, t.clock);
  for (WorkerThread* worker : {&t.telescope, &t.database, &t.plot, &t.clock}) {
    if (!worker->started()) continue;
    worker->join();
    recordStep(std::string("join ") + worker->name());
  }
  // The loader ended long ago (start-up waited for it); collect it in case start-up failed
  // before that wait.
  t.catalogLoader.join();
}

std::vector<std::string> lastShutdownSteps() {
  std::lock_guard lock(stepsMutex());
  return steps();
}

}  // namespace vyr::app
