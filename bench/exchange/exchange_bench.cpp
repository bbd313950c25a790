// The exchange work a user waits for: a finder chart of the bundled catalogue written as a
// PDF, an SVG and a PNG page, and a log of a thousand entries written as an OAL document.
// The goal for each is at most a second.
//
//   build/bin/bench_exchange
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <filesystem>

#include "chart/catalogloader.h"
#include "chart/finderchart.h"
#include "db/oal.h"
#include "db/tabletags.h"
#include "db/xbase/mdx.h"
#include "db/xbase/xbase.h"
#include "support/tempdir.h"

namespace {

using namespace vyr;

// The first call loads the catalogue and later calls return the same object, so the finderChart
// cases share one load. It is held by pointer and not deleted, so no destructor runs for it at
// exit.
chart::Catalogue& bundled() {
  static chart::Catalogue* cat = [] {
    auto* c = new chart::Catalogue;
    chart::CatalogSources src;
    src.objectTablePath = std::string(VYR_SOURCE_DIR) + "/data/VyrData.dbf";
    src.indexFilePath = std::string(VYR_SOURCE_DIR) + "/data/vyrlume.ndx";
    src.objectEntries = 60000;
    chart::catalogLoaderThread(*c, src);
    return c;
  }();
  return *cat;
}

// state.range(0) serves twice, as the FinderFormat value and as the index into names, so the file
// names must stand in the order of the enum's values.
void finderChart(benchmark::State& state) {
  const auto format = static_cast<chart::FinderFormat>(state.range(0));
  const float zoom = static_cast<float>(state.range(1));
  support::TempDir dir("vyr-bench");
  chart::FinderRequest r;
  r.inputs.frame = chart::makeFrame(zoom, 1024, 768, 5.6f, -2.0f, 0, 0);
  r.fields = chart::telradCircles();
  r.title = "Orion";
  const char* names[] = {"chart.pdf", "chart.svg", "chart.png"};
  for (auto _ : state) {
    auto error = chart::writeFinderChart(dir.file(names[state.range(0)]), format, {}, bundled(), r);
    if (error) state.SkipWithError(error->c_str());
  }
}
BENCHMARK(finderChart)->ArgsProduct({{0, 1, 2}, {100, 10}})->Unit(benchmark::kMillisecond);

// A copy of the shipped tables whose log holds a thousand entries.
struct ThousandEntries {
  support::TempDir dir{"vyr-bench"};
  ThousandEntries() {
    for (const char* f : {"VyrData.dbf", "VyrData.mdx", "VyrLogf.dbf", "VyrLogf.mdx"})
      std::filesystem::copy_file(std::string(VYR_SOURCE_DIR) + "/data/" + f, dir.file(f));
    xbase::Context ctx;
    xbase::code4init(ctx);
    ctx.autoOpen = true;
    auto log = xbase::d4open(ctx, dir.file("VyrLogf.dbf"));
    std::vector<std::string> records;
    const char* objects[] = {"M 42", "M 31", "M 45", "M 13", "Sun", "Alp Ori"};
    // This makes 999 records. oalExport checks for 1000 observations, so the shipped log has to
    // bring one entry of its own.
    for (int i = 1; i < 1000; ++i) {
      // The leading space is the dBASE mark of a record that is not deleted.
      std::string r = " ";
      // Pads with spaces or cuts to the field's width, since a record has no separators: "M 42"
      // becomes 18 characters. The widths below add up to 230.
      auto put = [&](std::string text, int width) {
        text.resize(static_cast<std::size_t>(width), ' ');
        r += text;
      };
      char date[8], time[16];
      // Days stop at 28, so they exist in every month. For i = 100 the date is "240517" and the
      // time "22:40 CST".
      std::snprintf(date, sizeof date, "%02d%02d%02d", 20 + i % 6, 1 + i % 12, 1 + i % 28);
      std::snprintf(time, sizeof time, "%02d:%02d CST", 18 + i % 6, i % 60);
      put(objects[i % 6], 18), put(date, 6), put(time, 9), put(std::to_string(1 + i % 5), 5), put("10'", 4),
          put("120", 3), put("8in SCT f/10", 15), put("A line of notes about what was seen at the eyepiece", 50),
          put("Another line", 50), put("", 50), put("", 12), put("", 3), put("", 1), put("", 3), put("", 1);
      records.push_back(r);
    }
    xbase::d4appendAll(*log, records);
    xbase::d4close(log);
  }
};

// The library may call this function several times to settle the iteration count. The static
// tables are built on the first call only, and opening them stays outside the timed loop.
void oalExport(benchmark::State& state) {
  static ThousandEntries tables;
  xbase::Context ctx;
  xbase::code4init(ctx);
  ctx.readOnly = true;
  auto objects = xbase::d4open(ctx, tables.dir.file("VyrData.dbf"));
  auto log = xbase::d4open(ctx, tables.dir.file("VyrLogf.dbf"));
  db::OalExportOptions options;
  options.clock = db::oalClockForZone("CST+06CDT");
  for (auto _ : state) {
    const db::OalExport out = db::exportOal(*objects, *log, options);
    if (out.observations != 1000) state.SkipWithError("not a thousand observations");
    benchmark::DoNotOptimize(out.xml.data());
  }
  xbase::d4close(log);
  xbase::d4close(objects);
}
BENCHMARK(oalExport)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Must come before QGuiApplication is built, which reads it; the final 0 keeps a value already
  // set in the environment.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
