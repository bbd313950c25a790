// How long the start-up load of the whole bundled catalogue takes (object table under the
// default load filter, plus vyrlume.ndx), next to the time it takes just to read the table
// file's bytes. The goal is a load within three times the plain read; the ratio is printed.
// Both run warm: the files in the page cache, the buffers' memory reused from the previous
// iteration; BM_LoadCatalogueFreshMemory adds what fresh memory costs a real start.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <vector>

#include "chart/catalogloader.h"

namespace {

const std::string kDataDir = VYR_DATA_DIR;

vyr::chart::CatalogSources bundled() {
  vyr::chart::CatalogSources s;
  s.objectTablePath = kDataDir + "/VyrData.dbf";
  s.indexFilePath = kDataDir + "/vyrlume.ndx";
  s.objectEntries = 60000;  // the bundled profile's "Objects"
  return s;
}

double readSeconds = 0, loadSeconds = 0, freshSeconds = 0;
bool fromMedians = false;

void BM_ReadTableBytes(benchmark::State& state) {
  const std::string path = bundled().objectTablePath;
  std::vector<char> buf(1 << 16);
  std::size_t total = 0;
  for (auto _ : state) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) {
      state.SkipWithError("no bundled VyrData.dbf");
      return;
    }
    total = 0;
    for (std::size_t n; (n = std::fread(buf.data(), 1, buf.size(), f)) > 0;) total += n;
    std::fclose(f);
    benchmark::DoNotOptimize(total);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * total));
}

// One start-up load per iteration, the buffers' allocation included (the loader's own step).
// Freed buffers go back to the C library, which hands the same block out again on the next
// iteration and must then zero it; at a real start the block is fresh and its pages are
// zeroed by the system as they are first touched instead. With freshMemory the heap is
// given back to the system between iterations (outside the timing), so every iteration
// pays that first touch as the program does.
void loadCatalogue(benchmark::State& state, bool freshMemory) {
  const auto sources = bundled();
  std::int32_t kept = 0;
  for (auto _ : state) {
    if (freshMemory) {
      state.PauseTiming();
      malloc_trim(0);
      state.ResumeTiming();
    }
    auto cat = std::make_unique<vyr::chart::Catalogue>();
    // The counter lines go to standard output; send them to /dev/null for the run.
    std::fflush(stdout);
    const int saved = dup(1);
    const int devnull = open("/dev/null", O_WRONLY);
    dup2(devnull, 1);
    const auto status = vyr::chart::catalogLoaderThread(*cat, sources);
    std::fflush(stdout);
    dup2(saved, 1);
    close(saved);
    close(devnull);
    if (status != vyr::chart::CatalogLoadStatus::Loaded) {
      state.SkipWithError("the bundled catalogue did not load");
      return;
    }
    kept = cat->objectCount;
    // Releasing the buffers is no part of a start.
    state.PauseTiming();
    cat.reset();
    state.ResumeTiming();
  }
  state.counters["objects"] = kept;
}

void BM_LoadCatalogue(benchmark::State& state) { loadCatalogue(state, false); }
void BM_LoadCatalogueFreshMemory(benchmark::State& state) { loadCatalogue(state, true); }

BENCHMARK(BM_ReadTableBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadCatalogue)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadCatalogueFreshMemory)->Unit(benchmark::kMillisecond);

// Collects the two times to print their ratio after the run: the medians when the run has
// repetitions (not the last aggregate row, which is the spread), else the single run's times.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
      const bool single = r.run_type == Run::RT_Iteration && r.repetitions <= 1;
      if (!median && !single) continue;
      fromMedians = median;
      const double s = r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r.time_unit);
      if (r.run_name.function_name.find("ReadTableBytes") != std::string::npos) readSeconds = s;
      if (r.run_name.function_name == "BM_LoadCatalogue") loadSeconds = s;
      if (r.run_name.function_name == "BM_LoadCatalogueFreshMemory") freshSeconds = s;
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  if (readSeconds > 0 && loadSeconds > 0) {
    std::fprintf(stderr, "load / read = %.2f (%s; goal: at most 3)\n", loadSeconds / readSeconds,
                 fromMedians ? "medians" : "single runs");
  }
  if (readSeconds > 0 && freshSeconds > 0) {
    std::fprintf(stderr, "load on fresh memory / read = %.2f (the first touch of the buffers' pages included)\n",
                 freshSeconds / readSeconds);
  }
  return 0;
}
