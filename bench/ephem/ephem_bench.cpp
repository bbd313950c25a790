// How long the chart's solar-system update takes: one chart's worth (the twelve
// solar-system records of the catalogue) and each body alone, next to the same apparent
// topocentric places from Swiss Ephemeris in its analytical mode (SEFLG_MOSEPH) and from
// its JPL-derived files, and the apparent places from libnova. Every iteration moves the
// instant on by a minute, so no library answers from a cache of the previous call.
//
// The chart's group runs nine times each and the ratios take the fastest run of each: on a
// shared machine the other runs measure the neighbours' load as much as the code.
//
//   bench_ephem                         all, then the ratios
//   bench_ephem --benchmark_filter=Chart
#include <benchmark/benchmark.h>
#include <libnova/libnova.h>
#include <swephexp.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ephem/charttime.h"
#include "ephem/solarsystem.h"

namespace {

using namespace vyr::ephem;

constexpr double kStartJdUt = 2460676.5;  // 2025 January 1, 0h UT
constexpr double kStepDays = 1.0 / 1440.0;
constexpr double kLatitudeDeg = 33.0886;
constexpr double kEastLongitudeDeg = -97.7911;

// The solar-system records of the catalogue, as the plot thread meets them.
const char* const kCatalogueNames[] = {"Sun",    "Moon",   "Mercury", "Venus",   "Mars",  "Jupiter",
                                       "Saturn", "Uranus", "Neptune", "Pluto",   "Earth", "Comet"};

struct Library {
  int sweBody;
  void (*nova)(double, ln_equ_posn*);
};

Library LibraryBody(SolarSystemBody body) {
  switch (body) {
    case SolarSystemBody::kSun: return {SE_SUN, ln_get_solar_equ_coords};
    case SolarSystemBody::kMoon: return {SE_MOON, ln_get_lunar_equ_coords};
    case SolarSystemBody::kMercury: return {SE_MERCURY, ln_get_mercury_equ_coords};
    case SolarSystemBody::kVenus: return {SE_VENUS, ln_get_venus_equ_coords};
    case SolarSystemBody::kMars: return {SE_MARS, ln_get_mars_equ_coords};
    case SolarSystemBody::kJupiter: return {SE_JUPITER, ln_get_jupiter_equ_coords};
    case SolarSystemBody::kSaturn: return {SE_SATURN, ln_get_saturn_equ_coords};
    case SolarSystemBody::kUranus: return {SE_URANUS, ln_get_uranus_equ_coords};
    case SolarSystemBody::kNeptune: return {SE_NEPTUNE, ln_get_neptune_equ_coords};
    case SolarSystemBody::kPluto: return {SE_PLUTO, ln_get_pluto_equ_coords};
    default: return {-1, nullptr};
  }
}

ChartTime ChartTimeOf(double jdUt) {
  // Calendar of the start date plus whole seconds; the date stays 2025 January 1..31.
  const double seconds = (jdUt - kStartJdUt) * 86400.0;
  const int whole = static_cast<int>(seconds);
  return {2025, 1, 1 + whole / 86400, whole % 86400};
}

// --- ours -------------------------------------------------------------------------------

void Ours(benchmark::State& st, std::vector<std::string> names) {
  EphemerisContext context;
  const SiteConstants site = makeSiteConstants(kLatitudeDeg, -kEastLongitudeDeg);
  double jd = kStartJdUt;
  for (auto _ : st) {
    const ChartTime time = ChartTimeOf(jd);
    for (const std::string& name : names) {
      const SolarSystemUpdate u = updateSolarSystemBodyAt(context, name, time, site);
      benchmark::DoNotOptimize(u);
    }
    jd += kStepDays;
  }
}

// --- Swiss Ephemeris --------------------------------------------------------------------

void Swiss(benchmark::State& st, std::vector<int> bodies, int32 mode) {
  swe_set_ephe_path(const_cast<char*>("/usr/share/libswe/ephe"));
  swe_set_topo(kEastLongitudeDeg, kLatitudeDeg, 0.0);
  double jd = kStartJdUt;
  double xx[6];
  char err[AS_MAXCH];
  for (auto _ : st) {
    for (int body : bodies) {
      swe_calc_ut(jd, body, mode | SEFLG_EQUATORIAL | SEFLG_TOPOCTR, xx, err);
      // The refraction of the chart's last step, as Swiss Ephemeris applies it.
      benchmark::DoNotOptimize(swe_refrac(xx[1], 1010.0, 12.0, SE_TRUE_TO_APP));
    }
    jd += kStepDays;
  }
}

// --- libnova ----------------------------------------------------------------------------

void Nova(benchmark::State& st, std::vector<void (*)(double, ln_equ_posn*)> bodies) {
  double jd = kStartJdUt;
  ln_equ_posn pos;
  for (auto _ : st) {
    for (auto f : bodies) {
      f(jd, &pos);
      benchmark::DoNotOptimize(pos);
    }
    jd += kStepDays;
  }
}

constexpr int kChartRepetitions = 9;

double Fastest(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

void RegisterAll() {
  std::vector<std::string> chart(std::begin(kCatalogueNames), std::end(kCatalogueNames));
  std::vector<int> sweChart;
  std::vector<void (*)(double, ln_equ_posn*)> novaChart;
  for (const char* name : kCatalogueNames) {
    const Library lib = LibraryBody(solarSystemBodyFromName(name));
    if (lib.sweBody >= 0) {
      sweChart.push_back(lib.sweBody);
      novaChart.push_back(lib.nova);
    }
  }
  for (benchmark::internal::Benchmark* b :
       {benchmark::RegisterBenchmark("Chart/ours", Ours, chart),
        benchmark::RegisterBenchmark("Chart/swiss_moseph", Swiss, sweChart, SEFLG_MOSEPH),
        benchmark::RegisterBenchmark("Chart/swiss_files", Swiss, sweChart, SEFLG_SWIEPH),
        benchmark::RegisterBenchmark("Chart/libnova", Nova, novaChart)})
    b->Repetitions(kChartRepetitions)->ComputeStatistics("min", Fastest);
  for (const char* name : kCatalogueNames) {
    const SolarSystemBody body = solarSystemBodyFromName(name);
    if (body == SolarSystemBody::kEarth) continue;
    const std::string n = name;
    benchmark::RegisterBenchmark((n + "/ours").c_str(), Ours, std::vector<std::string>{n});
    const Library lib = LibraryBody(body);
    if (lib.sweBody < 0) continue;  // the comet: no element set shared with the libraries
    benchmark::RegisterBenchmark((n + "/swiss_moseph").c_str(), Swiss, std::vector<int>{lib.sweBody},
                                 SEFLG_MOSEPH);
    benchmark::RegisterBenchmark((n + "/swiss_files").c_str(), Swiss, std::vector<int>{lib.sweBody},
                                 SEFLG_SWIEPH);
    benchmark::RegisterBenchmark((n + "/libnova").c_str(), Nova,
                                 std::vector<void (*)(double, ln_equ_posn*)>{lib.nova});
  }
}

// Keeps each benchmark's time per iteration (the fastest run when it ran more than once,
// else the median of the repetitions asked for) so the ratios can be printed after the table.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      const std::string name = r.run_name.function_name;
      if (r.run_type == Run::RT_Aggregate) {
        if (r.aggregate_name == "min") {
          fastest_.insert(name);
          times_[name] = r.GetAdjustedRealTime();
        } else if (r.aggregate_name == "median" && !fastest_.count(name)) {
          medians_.insert(name);
          times_[name] = r.GetAdjustedRealTime();
        }
      } else if (!fastest_.count(name) && !medians_.count(name)) {
        times_[name] = r.GetAdjustedRealTime();
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void PrintRatios() const {
    std::map<std::string, std::map<std::string, double>> byGroup;
    for (const auto& [name, t] : times_) {
      const auto slash = name.find('/');
      if (slash == std::string::npos) continue;
      byGroup[name.substr(0, slash)][name.substr(slash + 1)] = t;
    }
    std::printf("\nSpeed-up of ours (their time / our time; goal: >= 2 against swiss_moseph and "
                "libnova, >= 1 against swiss_files)\n");
    std::printf("%-10s %14s %14s %14s\n", "", "swiss_moseph", "swiss_files", "libnova");
    for (const auto& [group, t] : byGroup) {
      const auto ours = t.find("ours");
      if (ours == t.end() || ours->second <= 0.0) continue;
      std::printf("%-10s", group.c_str());
      for (const char* other : {"swiss_moseph", "swiss_files", "libnova"}) {
        const auto o = t.find(other);
        if (o == t.end()) {
          std::printf(" %14s", "-");
        } else {
          std::printf(" %13.2fx", o->second / ours->second);
        }
      }
      std::printf("\n");
    }
    std::printf("(libnova gives geocentric apparent places: its figures leave out the topocentric "
                "stage; Comet has no counterpart in the libraries)\n");
  }

 private:
  std::map<std::string, double> times_;
  std::set<std::string> fastest_;
  std::set<std::string> medians_;
};

}  // namespace

int main(int argc, char** argv) {
  RegisterAll();
  // Repetitions of different benchmarks interleaved, so a burst of load on a shared machine
  // falls on all of them rather than on one.
  std::string interleave = "--benchmark_enable_random_interleaving=true";
  std::vector<char*> args(argv, argv + argc);
  args.insert(args.begin() + 1, interleave.data());
  int n = static_cast<int>(args.size());
  benchmark::Initialize(&n, args.data());
  if (benchmark::ReportUnrecognizedArguments(n, args.data())) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  swe_close();
  benchmark::Shutdown();
  return 0;
}
