// The plan of one night (the night itself, then every object's rise, transit, set, best
// time, altitude now and Moon distance) on one core: the bundled catalogue read from
// data/VyrData.dbf, and a synthetic table of 1,000,000 objects spread over the sky with
// the bundled catalogue's mix of types. Goals: at most 100 ms and 2 s.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <string>

#include "db/tables.h"
#include "db/tonight.h"
#include "db/xbase/xbase.h"

namespace {

using namespace vyr;

const std::vector<db::PlanObject>& bundled() {
  static const std::vector<db::PlanObject> objects = [] {
    xbase::Context ctx;
    xbase::code4init(ctx);
    db::ObjectTable table;
    db::ObjectFields texts{};
    std::vector<db::PlanObject> out;
    if (db::openObjectTable(ctx, std::string(VYR_DATA_DIR) + "/VyrData.dbf", table, texts) == 0) {
      out = db::readPlanObjects(table, texts);
      db::closeTable(table);
    }
    return out;
  }();
  return objects;
}

std::vector<db::PlanObject> synthetic(std::size_t count) {
  std::mt19937 random(20261230);
  std::uniform_real_distribution<float> ra(0.0f, 24.0f), sinDec(-1.0f, 1.0f), mag(2.0f, 16.0f);
  const char types[] = "0123456789GGGGOOBCPDAQ";
  std::vector<db::PlanObject> out(count);
  for (std::size_t i = 0; i < count; ++i) {
    db::PlanObject& o = out[i];
    o.recordNumber = static_cast<std::int32_t>(i + 1);
    o.name = "OBJ " + std::to_string(i + 1);
    o.displayType = types[i % (sizeof types - 1)];
    o.raHours = ra(random);
    o.decDegrees = std::asin(sinDec(random)) * 57.29578f;
    o.magnitude = mag(random);
  }
  return out;
}

db::PlanSite greenwich() {
  db::PlanSite w;
  w.site = ephem::makeSiteConstants(51.48, 0.0);
  w.date = {2026, 12, 30};
  w.nowJdUt = ephem::julianDateFromCalendar(2026, 12, 30.0) + 22.0 / 24.0;
  return w;
}

void plan(benchmark::State& state, const std::vector<db::PlanObject>& objects) {
  if (objects.empty()) {
    state.SkipWithError("no objects");
    return;
  }
  db::PlanRequest request;
  request.minAltitudeDeg = 20.0;
  std::size_t lines = 0;
  for (auto _ : state) {
    ephem::EphemerisContext context;
    db::Plan p = db::planNight(context, greenwich(), objects, request, {});
    db::sortPlan(p, db::PlanSort::kBestTime);
    lines = p.lines.size();
    benchmark::DoNotOptimize(p.lines.data());
  }
  state.counters["objects"] = static_cast<double>(objects.size());
  state.counters["lines"] = static_cast<double>(lines);
}

void BM_PlanBundledCatalogue(benchmark::State& state) { plan(state, bundled()); }
BENCHMARK(BM_PlanBundledCatalogue)->Unit(benchmark::kMillisecond);

void BM_PlanMillionObjects(benchmark::State& state) {
  static const std::vector<db::PlanObject> objects = synthetic(1'000'000);
  plan(state, objects);
}
BENCHMARK(BM_PlanMillionObjects)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
