// The chart's drawing cost with the bundled catalogue: one full drawing (object pass and every
// pass, every line and label switched on) at 640x480 and 1920x1080, zoom 100 and 10, with the
// labels where the name rules put them (fit:0) and with names that fit (fit:1), in the
// readable palette with its grid labels and north and east mark (pal:0) and in the classic one
// (pal:1); the bare object pass (filter test and projection of every kept object, nothing
// drawn); and a drag: the centre moved a few pels and the chart drawn and copied to a window's
// worth of pels, as each mouse move of a drag does, at 1920x1080.
//
// Goals: a full drawing at 1920x1080, zoom 100, within 3x the bare object pass (in either
// palette), the bare pass at no more than 60 ns per kept object, and a drag at 30 or more
// repaints a second. The figures and the ratio are printed at the end,
// from the fastest of nine runs of each: on a shared machine the other runs measure the
// neighbours' load as much as the code.
//
//   bench_chart [--data DIR] [benchmark options]     (DIR holds VyrData.dbf and vyrlume.ndx)
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "ephem/chartclock.h"
#include "ephem/horizontal.h"
#include "chart/catalogloader.h"
#include "chart/chartdraw.h"
#include "chart/solarsystemobject.h"
#include "ephem/charttime.h"

namespace {

using namespace vyr::chart;

std::string dataDir = std::string(VYR_SOURCE_DIR) + "/data";
Catalogue* cat = nullptr;

constexpr int kRepetitions = 9;
constexpr vyr::ephem::ChartTime kChartTime{2026, 12, 21, 3 * 3600};
double Fastest(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

ChartInputs inputsFor(int width, int height, float zoom) {
  ChartInputs in;
  in.frame = makeFrame(zoom, width, height, 5.6f, 0.0f, 0, 0, 2);
  in.siderealSeconds = 5.6f * 3600.0f;
  in.latitudeDegrees = 30.27;
  return in;
}

void FullDrawing(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  const float zoom = static_cast<float>(state.range(2));
  QImage image(w, h, QImage::Format_RGB32);
  ChartInputs in = inputsFor(w, h, zoom);  // every switch on (the default)
  in.nameFit = state.range(3) != 0;
  in.palette = state.range(4) != 0 ? PaletteKind::kClassic : PaletteKind::kReadable;
  static vyr::ephem::EphemerisContext context;
  const vyr::ephem::SiteConstants site{-97.73, 30.27, 30.1, 0.9987};
  in.updateSolarSystem = [&](CatalogObject& o) { return updateSolarSystemObject(o, context, kChartTime, site); };
  std::int32_t drawn = 0;
  for (auto _ : state) {
    drawn = drawChart(image, *cat, in).drawnCount;
    benchmark::DoNotOptimize(image.constBits());
  }
  state.counters["drawn"] = drawn;
}
BENCHMARK(FullDrawing)
    ->ArgNames({"w", "h", "zoom", "fit", "pal"})
    ->Args({640, 480, 100, 0, 0})
    ->Args({640, 480, 10, 0, 0})
    ->Args({1920, 1080, 100, 0, 0})
    ->Args({1920, 1080, 10, 0, 0})
    ->Args({640, 480, 100, 1, 0})
    ->Args({640, 480, 10, 1, 0})
    ->Args({1920, 1080, 100, 1, 0})
    ->Args({1920, 1080, 10, 1, 0})
    ->Args({1920, 1080, 100, 0, 1})
    ->Args({1920, 1080, 100, 1, 1})
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(kRepetitions)
    ->ComputeStatistics("min", Fastest);

// A drag at 1920x1080, zoom 100, as shipped (names that fit, the readable palette): each step
// moves the centre by a twentieth of a degree, draws the chart and copies it to the window.
void DragRepaint(benchmark::State& state) {
  QImage image(1920, 1080, QImage::Format_RGB32);
  QImage window(1920, 1080, QImage::Format_RGB32);
  ChartInputs in = inputsFor(1920, 1080, 100.0f);
  in.nameFit = true;
  float ra = 5.6f;
  for (auto _ : state) {
    ra += 0.05f / 15.0f;
    in.frame = makeFrame(100.0f, 1920, 1080, ra, 0.0f, 0, 0, 1);
    drawChart(image, *cat, in);
    QPainter painter(&window);
    painter.drawImage(0, 0, image);
    benchmark::DoNotOptimize(window.constBits());
  }
  state.counters["repaints_per_s"] = benchmark::Counter(1.0, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(DragRepaint)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions)->ComputeStatistics("min", Fastest);

void BareObjectPass(benchmark::State& state) {
  const ChartInputs in = inputsFor(1920, 1080, 100.0f);
  for (auto _ : state) benchmark::DoNotOptimize(objectPass(*cat, in).drawnCount);
  // Seconds per kept object (shown with its SI prefix, "n" for nanoseconds).
  state.counters["per_object"] = benchmark::Counter(
      static_cast<double>(cat->Vdat_cnt.load()),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BareObjectPass)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(kRepetitions)
    ->ComputeStatistics("min", Fastest);

// A frame of a run at 3600x: every drawing is a new instant (720 s on, a fifth of a second of
// real time at that rate), so no body's place is cached, and with names on every body asks
// whether it is below the horizon. It must fit well inside the 200 ms between frames.
void FastRunFrame(benchmark::State& state) {
  QImage image(1920, 1080, QImage::Format_RGB32);
  ChartInputs in = inputsFor(1920, 1080, 100.0f);
  in.nameFit = true;
  vyr::ephem::EphemerisContext context;
  const vyr::ephem::SiteConstants site = vyr::ephem::makeSiteConstants(30.27, 97.73);
  double instant = 1.8e9;
  for (auto _ : state) {
    instant += 720.0;
    const vyr::ephem::ChartTime time = vyr::ephem::chartTimeFromSeconds(instant);
    in.instantSeconds = instant;
    in.updateSolarSystem = [&](CatalogObject& o) { return updateSolarSystemObject(o, context, time, site); };
    in.belowHorizon = [&](const CatalogObject& o) {
      const auto h = vyr::ephem::objectHorizontal(context, objectName(o), o.raHours, o.decDegrees, instant, site,
                                                  vyr::ephem::Refraction::kIncluded);
      return h.valid && !h.aboveHorizon();
    };
    benchmark::DoNotOptimize(drawChart(image, *cat, in).drawnCount);
  }
}
BENCHMARK(FastRunFrame)->Unit(benchmark::kMicrosecond)->Repetitions(kRepetitions)->ComputeStatistics("min", Fastest);

// Keeps each benchmark's fastest run (or its only one), to print the goals' figures at the end.
class GoalReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.error_occurred) continue;
      const bool fastest = r.run_type == Run::RT_Aggregate && r.aggregate_name == "min";
      if (!fastest && r.run_type != Run::RT_Iteration) continue;
      const std::string name = r.run_name.function_name + (r.run_name.args.empty() ? "" : "/" + r.run_name.args);
      const double ns = r.GetAdjustedRealTime() * (r.time_unit == benchmark::kMillisecond   ? 1e6
                                                   : r.time_unit == benchmark::kMicrosecond ? 1e3
                                                                                            : 1.0);
      if (fastest || !nanoseconds.count(name) || ns < nanoseconds[name]) nanoseconds[name] = ns;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> nanoseconds;
};

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], "--data") == 0 && i + 1 < argc) {
      dataDir = argv[++i];
      continue;
    }
    args.push_back(argv[i]);
  }
  // Repetitions of different benchmarks interleaved, so a burst of load on a shared machine
  // falls on all of them rather than on one.
  std::string interleave = "--benchmark_enable_random_interleaving=true";
  args.insert(args.begin() + 1, interleave.data());
  int n = static_cast<int>(args.size());
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QGuiApplication app(n, args.data());

  cat = new Catalogue;
  CatalogSources src;
  src.objectTablePath = dataDir + "/VyrData.dbf";
  src.indexFilePath = dataDir + "/vyrlume.ndx";
  src.objectEntries = 60000;
  if (catalogLoaderThread(*cat, src) != CatalogLoadStatus::Loaded) {
    std::fprintf(stderr, "bench_chart: cannot load the catalogue from %s\n", dataDir.c_str());
    return 1;
  }

  benchmark::Initialize(&n, args.data());
  GoalReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  const auto bare = reporter.nanoseconds.find("BareObjectPass");
  if (bare != reporter.nanoseconds.end()) {
    const double kept = cat->Vdat_cnt.load();
    std::printf("\nkept objects: %.0f\n", kept);
    std::printf("bare object pass:                %.1f us (%.1f ns per kept object; goal <= 60)\n",
                bare->second / 1e3, bare->second / kept);
    for (const char* pal : {"0", "1"})
      for (const char* fit : {"0", "1"}) {
        const auto full = reporter.nanoseconds.find(std::string("FullDrawing/w:1920/h:1080/zoom:100/fit:") + fit +
                                                    "/pal:" + pal);
        if (full == reporter.nanoseconds.end()) continue;
        const char* what = *fit == '1' ? "names that fit" : "labels as placed";
        std::printf("full drawing 1920x1080 zoom 100, %s, %s palette: %.1f us, ratio full / bare %.2f (goal <= 3)\n",
                    what, *pal == '1' ? "classic" : "readable", full->second / 1e3, full->second / bare->second);
      }
  }
  const auto drag = reporter.nanoseconds.find("DragRepaint");
  if (drag != reporter.nanoseconds.end())
    std::printf("drag at 1920x1080: %.1f ms a repaint, %.0f repaints a second (goal >= 30)\n", drag->second / 1e6,
                1e9 / drag->second);
  const auto frame = reporter.nanoseconds.find("FastRunFrame");
  if (frame != reporter.nanoseconds.end())
    std::printf("frame of a 3600x run, 1920x1080, names that fit: %.1f ms (goal: well under the 200 ms between frames)\n",
                frame->second / 1e6);
  return 0;
}
