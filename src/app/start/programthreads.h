// The five worker threads: which body each runs, starting them in the order of start-up,
// waiting for the catalogue loader, and the orderly shutdown.
//
// The bodies are hooks so that the program runs while a subsystem is still being built:
// threadBodies() starts with the real body where it exists and a minimal stand-in elsewhere.
//
// Thread: main thread only (start, wait, shutdown); the bodies run on their own threads.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "chart/catalogloader.h"

namespace vyr::app {

using ThreadBody = std::function<void()>;

struct ThreadBodies {
  ThreadBody catalogLoader;  // ends by itself when the catalogue is in memory
  ThreadBody plot;           // serves workerQueues().plot
  ThreadBody clock;          // serves workerQueues().clock
  ThreadBody database;       // serves workerQueues().database
  ThreadBody telescope;      // serves workerQueues().telescope; may end by itself
};

// The bodies the program starts (tests may replace single ones before start-up).
ThreadBodies& threadBodies();
ThreadBodies defaultThreadBodies();
// What the program-wide catalogue loader ended with; the start-up reads it once the loader
// has ended (a missing object table or "vyrlume.ndx", or buffers that cannot be had, end the
// program).
std::atomic<chart::CatalogLoadStatus>& catalogLoadStatus();
// The loader's message for a failure (path, reason, mend); written by the loader before it
// ends, read only after waitForCatalogLoader().
std::string& catalogLoadFailure();

class WorkerThread {
 public:
  void start(const char* name, const ThreadBody& body);
  bool running() const { return thread_.joinable() && !finished_->load(); }
  bool started() const { return thread_.joinable(); }
  bool finished() const { return finished_->load(); }
  void join();
  const char* name() const { return name_; }

 private:
  const char* name_ = "";
  std::thread thread_;
  std::shared_ptr<std::atomic<bool>> finished_ = std::make_shared<std::atomic<bool>>(false);
};

struct ProgramThreads {
  WorkerThread catalogLoader;
  WorkerThread plot;
  WorkerThread clock;
  WorkerThread database;
  WorkerThread telescope;
};

ProgramThreads& programThreads();

// The workers of a start: CatalogLoaderThread, PlotThread and ClockThread, each at its priority.
// loaderEnded runs on the loader's thread once its body has ended (the start-up posts its
// notice to the GUI thread from there).
void startInitialWorkers(const std::function<void()>& loaderEnded = {});
// Waits until CatalogLoaderThread has ended (at once if it already has).
void waitForCatalogLoader();
// DatabaseOpenThread, started once the catalogue has loaded (it opens the tables the loader read).
void startDatabaseThread();
// Menu command Connect: starts TelescopeThread unless it runs. True when it was started.
bool startTelescopeThread();
bool telescopeRunning();

// The shutdown of the client window's destruction: UM_QUIT to TelescopeThread,
// DatabaseOpenThread, PlotThread and ClockThread in this order, then waits for each in the
// same order. A worker that has not yet published its queue is waited for until it has (or
// has ended), so the request cannot be lost and the wait cannot hang.
void shutdownWorkers();

// What the last shutdown did, in order: "post telescope", "join database", ... (for tests
// and diagnostics).
std::vector<std::string> lastShutdownSteps();

}  // namespace vyr::app
