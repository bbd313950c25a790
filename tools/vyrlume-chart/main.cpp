// vyrlume-chart: draws the chart the program would show for a profile, an instant, a centre,
// a zoom and a window size, and writes it as a PNG. The drawing is PlotThread's own
// (drawChart with the program-wide records), so the picture is the program's to the pel.
//
//   vyrlume-chart --out FILE.png [--program-dir DIR] [--profile FILE] [--size WxH]
//                 [--utc YYYY-MM-DDTHH:MM:SS] [--centre RA_HOURS DEC_DEGREES] [--zoom DEGREES]
//                 [--mode manual|clock|telescope] [--flip-h] [--flip-v] [--name-fit] [--list]
//
// --name-fit sets the labels only where they fit, as the profile's "NameFit=Y" does.
// The PNG's pixel (x, y), y counted from the top, is chart pel (x, H - 1 - y). --list prints
// the display list, one drawn object a line in drawing order: record number, display type,
// x, y (chart pels, origin lower left), name. The settings and catalogue diagnostics that the
// program writes to standard output go to standard error here, so the list stays clean.
#include <QGuiApplication>
#include <QImage>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>
#include <unistd.h>

#include "settings/settings.h"
#include "chart/catalog.h"
#include "chart/catalogloader.h"
#include "chart/chartdraw.h"
#include "coord/coordtext.h"
#include "chart/plotthread.h"
#include "chart/siderealclock.h"
#include "chart/viewstate.h"
#include "ephem/charttime.h"

namespace {

using namespace vyr;

struct Options {
  std::string out;
  std::string programDir;
  std::string profile = settings::kProfileFileName;
  int width = 640;
  int height = 480;
  std::optional<std::time_t> utc;
  std::optional<float> centreRa, centreDec;
  std::optional<float> zoom;
  int mode = chart::kModeClocking;
  bool flipH = false;
  bool flipV = false;
  bool nameFit = false;
  bool list = false;
};

int fail(const std::string& message) {
  std::fprintf(stderr, "vyrlume-chart: %s\n", message.c_str());
  return 1;
}

void usage() {
  std::fputs(
      "usage: vyrlume-chart --out FILE.png [--program-dir DIR] [--profile FILE] [--size WxH]\n"
      "       [--utc YYYY-MM-DDTHH:MM:SS] [--centre RA_HOURS DEC_DEGREES] [--zoom DEGREES]\n"
      "       [--mode manual|clock|telescope] [--flip-h] [--flip-v] [--name-fit] [--list]\n",
      stderr);
}

std::optional<float> number(const char* text) {
  char* end = nullptr;
  const float v = std::strtof(text, &end);
  if (end == text || *end != '\0' || !std::isfinite(v)) return std::nullopt;
  return v;
}

std::optional<std::time_t> parseUtc(const char* text) {
  int y, mo, d, h, mi, s;
  char tail;
  if (std::sscanf(text, "%4d-%2d-%2dT%2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &s, &tail) != 6)
    return std::nullopt;
  if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 60 || h < 0 || mi < 0 || s < 0)
    return std::nullopt;
  std::tm tm{};
  tm.tm_year = y - 1900;
  tm.tm_mon = mo - 1;
  tm.tm_mday = d;
  tm.tm_hour = h;
  tm.tm_min = mi;
  tm.tm_sec = s;
  return timegm(&tm);
}

// Parses the command line; an error message, or nothing when it is fine.
std::optional<std::string> parse(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&](int count = 1) -> bool { return i + count < argc; };
    if (a == "--out" && value()) {
      o.out = argv[++i];
    } else if (a == "--program-dir" && value()) {
      o.programDir = argv[++i];
    } else if (a == "--profile" && value()) {
      o.profile = argv[++i];
    } else if (a == "--size" && value()) {
      int w = 0, h = 0;
      char tail;
      if (std::sscanf(argv[++i], "%dx%d%c", &w, &h, &tail) != 2 || w < 1 || h < 1 || w > 16384 ||
          h > 16384)
        return "bad --size (WxH, 1 to 16384 each): " + std::string(argv[i]);
      o.width = w;
      o.height = h;
    } else if (a == "--utc" && value()) {
      o.utc = parseUtc(argv[++i]);
      if (!o.utc) return "bad --utc (YYYY-MM-DDTHH:MM:SS): " + std::string(argv[i]);
    } else if (a == "--centre" && value(2)) {
      o.centreRa = number(argv[++i]);
      o.centreDec = number(argv[++i]);
      if (!o.centreRa || !o.centreDec) return "bad --centre (RA_HOURS DEC_DEGREES)";
    } else if (a == "--zoom" && value()) {
      o.zoom = number(argv[++i]);
      if (!o.zoom || *o.zoom <= 0.0f) return "bad --zoom (degrees, above 0): " + std::string(argv[i]);
    } else if (a == "--mode" && value()) {
      const std::string m = argv[++i];
      if (m == "manual") o.mode = chart::kModeManual;
      else if (m == "clock") o.mode = chart::kModeClocking;
      else if (m == "telescope") o.mode = chart::kModeTelescope;
      else return "bad --mode (manual, clock or telescope): " + m;
    } else if (a == "--flip-h") {
      o.flipH = true;
    } else if (a == "--flip-v") {
      o.flipV = true;
    } else if (a == "--name-fit") {
      o.nameFit = true;
    } else if (a == "--list") {
      o.list = true;
    } else {
      return "unknown or incomplete option: " + a;
    }
  }
  if (o.out.empty()) return std::string("--out FILE.png is required");
  return std::nullopt;
}

// Runs work with standard output sent to standard error: the program's diagnostics keep
// their words but stay out of the display list.
template <typename Work>
auto withStdoutOnStderr(Work work) {
  std::fflush(stdout);
  const int saved = dup(STDOUT_FILENO);
  if (saved >= 0) dup2(STDERR_FILENO, STDOUT_FILENO);
  auto result = work();
  std::fflush(stdout);
  if (saved >= 0) {
    dup2(saved, STDOUT_FILENO);
    close(saved);
  }
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      usage();
      return 0;
    }
  }
  Options o;
  if (auto error = parse(argc, argv, o)) {
    usage();
    return fail(*error);
  }
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QGuiApplication application(argc, argv);

  // The settings, as the program reads them (its program directory decides the data paths).
  std::string programPath = o.programDir.empty() ? std::string(argv[0])
                                                 : o.programDir + (o.programDir.back() == '/' ? "" : "/") + "vyrlume";
  settings::Settings& settings = settings::programSettings();
  const int read = withStdoutOnStderr(
      [&] { return settings::readSettings(settings, programPath.c_str(), o.profile); });
  if (read != 0) return fail("cannot read the profile " + o.profile);
  // As the program's start-up does next: the site's constants for the ephemeris.
  settings.site.constants = settings::computeSiteConstants(settings.site.latitude, settings.site.longitude);

  // The catalogue, loaded in this thread with the loader's own steps and messages.
  const chart::CatalogLoadStatus load = withStdoutOnStderr(
      [&] { return chart::catalogLoaderThread(chart::catalogue(), chart::catalogSourcesFromSettings()); });
  switch (load) {
    case chart::CatalogLoadStatus::Loaded: break;
    case chart::CatalogLoadStatus::TableOpenFailed:
      return fail("cannot open the object table " + settings.objectTablePath);
    case chart::CatalogLoadStatus::AllocationFailed: return fail("cannot allocate the catalogue");
    case chart::CatalogLoadStatus::IndexFileMissing:
      return fail("cannot open " + settings.catalogueIndexPath);
  }

  // The instant: the chart time for the ephemeris and the sidereal time for the lines.
  const std::time_t now = o.utc ? *o.utc : std::time(nullptr);
  std::tm ut{};
  gmtime_r(&now, &ut);
  ephem::writeChartTime({ut.tm_year + 1900, ut.tm_mon + 1, ut.tm_mday,
                         ut.tm_hour * 3600 + ut.tm_min * 60 + ut.tm_sec});
  const float lst = chart::siderealSecondsAt(now, settings.site.longitude.signedArcSeconds());
  chart::publishSiderealSeconds(lst);

  // The view: the profile's zoom and switches, then what the command line asks for.
  chart::ViewState& view = chart::viewState();
  chart::initViewState(view, static_cast<float>(settings.zoomDegrees), settings.display);
  if (o.zoom) view.zoomDegrees = *o.zoom;
  view.mode = o.mode;
  view.flipHorizontal = o.flipH ? 1 : 0;
  view.flipVertical = o.flipV ? 1 : 0;
  const float ra = o.centreRa ? *o.centreRa : lst / 3600.0f;  // the meridian by default
  const float dec = o.centreDec ? *o.centreDec : 0.0f;
  view.centreRaHours = ra;
  view.centreDecDegrees = dec;
  view.telescopeRaHours = ra;
  view.telescopeDecDegrees = dec;
  view.clientWidth = o.width;
  view.clientHeight = o.height;
  if (o.mode == chart::kModeTelescope) {
    // No telescope is connected: its report is the position it would give.
    const std::string report = coord::formatRa(ra) + " " + coord::formatDec(dec);
    chart::setTelescopeReportSource([report] { return report; });
  }

  QImage image(o.width, o.height, QImage::Format_RGB32);
  if (image.isNull()) return fail("cannot make an image of that size");
  image.fill(Qt::black);
  const chart::Frame frame = chart::takeFrame(view, chart::Frame{});
  chart::ChartInputs inputs = chart::programChartInputs(frame);
  inputs.afterStatusLine = nullptr;
  inputs.nameFit = inputs.nameFit || o.nameFit;
  const chart::ChartResult result = chart::drawChart(image, chart::catalogue(), inputs);

  if (!image.save(QString::fromStdString(o.out), "PNG")) return fail("cannot write " + o.out);

  if (o.list) {
    const chart::Catalogue& cat = chart::catalogue();
    for (std::int32_t n = 0; n < result.drawnCount; ++n) {
      const chart::CatalogObject& object = *cat.objects[n].displayLink;
      std::string name(chart::objectName(object));
      coord::trimBlanks(name);
      std::printf("%d %c %d %d %s\n", object.recordNumber, object.displayType, object.chartX,
                  object.chartY, name.c_str());
    }
  }
  return 0;
}
