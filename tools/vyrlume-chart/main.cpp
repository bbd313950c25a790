// vyrlume-chart: draws the chart the program would show for a profile, an instant, a centre,
// a zoom and a window size, and writes it as a PNG. The drawing is PlotThread's own
// (drawChart with the program-wide records), so the picture is the program's to the pel.
//
//   vyrlume-chart --out FILE.png [--program-dir DIR] [--profile FILE] [--size WxH]
//                 [--utc YYYY-MM-DDTHH:MM:SS] [--centre RA_HOURS DEC_DEGREES] [--zoom DEGREES]
//                 [--mode manual|clock|telescope] [--flip-h] [--flip-v] [--name-fit] [--list]
//                 [--palette readable|classic] [--night]
//                 [--pdf FILE.pdf] [--svg FILE.svg] [--style print|screen] [--page a4|letter[-landscape]]
//                 [--fov NAME=ARCMIN | NAME=SCOPE_MM/EYEPIECE_MM/FIELD_DEG | telrad]... [--mark-observed]
//                 [--title TEXT]
//
// --pdf and --svg write a finder chart of the same view as a page (the objects where the PNG
// has them, texts a reader can find, lines and symbols as paths); with --style, --page,
// --fov or --mark-observed the PNG of --out is that page too. --mark-observed rings every
// object the profile's observing log holds an entry of.
//
// --palette chooses the colours (the profile's "Palette" otherwise, readable when it has
// none); --night draws in night vision's dim red, as the profile's "Night=Y" does.
// --name-fit sets the labels only where they fit, as the profile's "NameFit=Y" does.
// The PNG's pixel (x, y), y counted from the top, is chart pel (x, H - 1 - y). --list prints
// the display list, one drawn object a line in drawing order: record number, display type,
// x, y (chart pels, origin lower left), name; then every label drawn, one a line: "label",
// the text, and its box x0 y0 x1 y1 in image pels (origin top left, edges included). The settings and catalogue diagnostics that the
// program writes to standard output go to standard error here, so the list stays clean.
// --help prints the usage to standard output; a refused argument is named, with the reason,
// on standard error, and the status is then 1.
#include <QGuiApplication>
#include <QImage>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <set>
#include <vector>
#include <string>
#include <unistd.h>

#include "settings/settings.h"
#include "chart/catalog.h"
#include "chart/catalogloader.h"
#include "chart/chartdraw.h"
#include "chart/palette.h"
#include "chart/finderchart.h"
#include <filesystem>

#include "db/observedobjects.h"
#include "coord/coordtext.h"
#include "chart/plotthread.h"
#include "chart/siderealclock.h"
#include "chart/viewstate.h"
#include "ephem/chartclock.h"
#include "ephem/charttime.h"
#include "ephem/solarsystem.h"
#include "ephem/timescales.h"
#include "platform/installlayout.h"
#include "toolargs.h"

namespace {

using namespace vyr;

struct Options {
  std::string out;
  std::string programDir;
  std::string profile = settings::kProfileFileName;
  int width = 640;
  int height = 480;
  std::optional<tools::CivilInstant> utc;
  std::optional<float> centreRa, centreDec;
  std::optional<float> zoom;
  int mode = chart::kModeClocking;
  bool flipH = false;
  bool flipV = false;
  bool nameFit = false;
  bool list = false;
  std::optional<chart::PaletteKind> palette;
  bool night = false;
  // The finder chart.
  std::string pdf, svg, title;
  bool finder = false;
  chart::FinderStyle style = chart::FinderStyle::Print;
  chart::FinderPage page;
  std::vector<chart::FieldCircle> fields;
  bool markObserved = false;
};

int fail(const std::string& message) {
  std::fprintf(stderr, "vyrlume-chart: %s\n", message.c_str());
  return 1;
}

void usage(std::FILE* to) {
  std::fputs(
      "usage: vyrlume-chart --out FILE.png [--program-dir DIR] [--profile FILE] [--size WxH]\n"
      "       [--utc YYYY-MM-DDTHH:MM:SS] [--centre RA_HOURS DEC_DEGREES] [--zoom DEGREES]\n"
      "       [--mode manual|clock|telescope] [--flip-h] [--flip-v] [--name-fit] [--list]\n"
      "       [--palette readable|classic] [--night]\n"
      "       [--pdf FILE.pdf] [--svg FILE.svg] [--style print|screen] [--page a4|letter[-landscape]]\n"
      "       [--fov NAME=ARCMIN | NAME=SCOPE_MM/EYEPIECE_MM/FIELD_DEG | telrad]... [--mark-observed]\n"
      "       [--title TEXT]\n",
      to);
}

std::optional<float> number(const char* text) {
  const auto v = tools::parseNumber(text);
  if (!v || !std::isfinite(static_cast<float>(*v))) return std::nullopt;
  return static_cast<float>(*v);
}

// Parses the command line; the refusal's words, or nothing when it is fine.
std::optional<std::string> parse(int argc, char** argv, Options& o) {
  struct Takes {
    const char* option;
    int values;
    const char* form;
  };
  constexpr Takes kTakes[] = {{"--out", 1, "FILE.png"},           {"--program-dir", 1, "DIR"},
                              {"--profile", 1, "FILE"},           {"--size", 1, "WxH"},
                              {"--utc", 1, "YYYY-MM-DDTHH:MM:SS"}, {"--centre", 2, "RA_HOURS DEC_DEGREES"},
                              {"--zoom", 1, "DEGREES"},           {"--mode", 1, "manual, clock or telescope"},
                              {"--palette", 1, "readable or classic"},
                              {"--pdf", 1, "FILE.pdf"},           {"--svg", 1, "FILE.svg"},
                              {"--style", 1, "print or screen"},  {"--page", 1, "a4, letter, a4-landscape or letter-landscape"},
                              {"--fov", 1, "NAME=ARCMIN, NAME=SCOPE_MM/EYEPIECE_MM/FIELD_DEG or telrad"},
                              {"--title", 1, "TEXT"}};
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    for (const Takes& t : kTakes)
      if (a == t.option && i + t.values >= argc) return tools::missingValue(a, t.form);
    if (a == "--out") {
      o.out = argv[++i];
    } else if (a == "--program-dir") {
      o.programDir = argv[++i];
    } else if (a == "--profile") {
      o.profile = argv[++i];
    } else if (a == "--size") {
      int w = 0, h = 0;
      char tail;
      if (std::sscanf(argv[++i], "%dx%d%c", &w, &h, &tail) != 2 || w < 1 || h < 1 || w > 16384 ||
          h > 16384)
        return tools::badValue(a, argv[i], "not WxH with 1 to 16384 each");
      o.width = w;
      o.height = h;
    } else if (a == "--utc") {
      const auto t = tools::parseInstant(argv[++i]);
      if (!t.value) return tools::badValue(a, argv[i], t.reason);
      const tools::CivilInstant& c = *t.value;
      const double jdUt = ephem::chartTimeJulianDateUt({c.year, c.month, c.day, c.hour * 3600 + c.minute * 60 + c.second});
      if (!ephem::ephemerisServes(jdUt))
        return tools::badValue(a, argv[i], "outside " + ephem::ephemerisRangeText() + ", the years the ephemeris serves");
      o.utc = t.value;
    } else if (a == "--centre") {
      const std::string text = std::string(argv[i + 1]) + " " + argv[i + 2];
      o.centreRa = number(argv[++i]);
      o.centreDec = number(argv[++i]);
      if (!o.centreRa || !o.centreDec) return tools::badValue(a, text, "not two numbers");
    } else if (a == "--zoom") {
      o.zoom = number(argv[++i]);
      if (!o.zoom || *o.zoom <= 0.0f) return tools::badValue(a, argv[i], "not a number of degrees above 0");
    } else if (a == "--mode") {
      const std::string m = argv[++i];
      if (m == "manual") o.mode = chart::kModeManual;
      else if (m == "clock") o.mode = chart::kModeClocking;
      else if (m == "telescope") o.mode = chart::kModeTelescope;
      else return tools::badValue(a, m, "not manual, clock or telescope");
    } else if (a == "--flip-h") {
      o.flipH = true;
    } else if (a == "--flip-v") {
      o.flipV = true;
    } else if (a == "--name-fit") {
      o.nameFit = true;
    } else if (a == "--list") {
      o.list = true;
    } else if (a == "--palette") {
      const std::string p = argv[++i];
      if (p == "readable") o.palette = chart::PaletteKind::kReadable;
      else if (p == "classic") o.palette = chart::PaletteKind::kClassic;
      else return tools::badValue(a, p, "not readable or classic");
    } else if (a == "--night") {
      o.night = true;
    } else if (a == "--pdf") {
      o.pdf = argv[++i];
    } else if (a == "--svg") {
      o.svg = argv[++i];
    } else if (a == "--title") {
      o.title = argv[++i];
    } else if (a == "--style") {
      const std::string v = argv[++i];
      if (v == "print") o.style = chart::FinderStyle::Print;
      else if (v == "screen") o.style = chart::FinderStyle::Screen;
      else return tools::badValue(a, v, "not print or screen");
      o.finder = true;
    } else if (a == "--page") {
      std::string v = argv[++i];
      const std::string landscape = "-landscape";
      o.page.orientation = QPageLayout::Portrait;
      if (v.size() > landscape.size() && v.compare(v.size() - landscape.size(), landscape.size(), landscape) == 0) {
        o.page.orientation = QPageLayout::Landscape;
        v.resize(v.size() - landscape.size());
      }
      if (v == "a4" || v == "A4") o.page.size = QPageSize::A4;
      else if (v == "letter" || v == "Letter") o.page.size = QPageSize::Letter;
      else return tools::badValue(a, argv[i], "not a4, letter, a4-landscape or letter-landscape");
      o.finder = true;
    } else if (a == "--fov") {
      const std::string v = argv[++i];
      if (v == "telrad") {
        for (const auto& f : chart::telradCircles()) o.fields.push_back(f);
      } else {
        std::vector<std::string> refused;
        const auto parsed = chart::parseFieldList(v, &refused);
        if (parsed.size() != 1 || !refused.empty())
          return tools::badValue(a, v, "not NAME=ARCMIN or NAME=SCOPE_MM/EYEPIECE_MM/FIELD_DEG with numbers above 0");
        o.fields.push_back(parsed[0]);
      }
      o.finder = true;
    } else if (a == "--mark-observed") {
      o.markObserved = true;
      o.finder = true;
    } else {
      return tools::unknownOption(a);
    }
  }
  if (o.out.empty() && o.pdf.empty() && o.svg.empty())
    return std::string("--out FILE.png, --pdf FILE.pdf or --svg FILE.svg is required");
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
  if (tools::asksForHelp(argc, argv)) {
    usage(stdout);
    return 0;
  }
  Options o;
  if (auto error = parse(argc, argv, o)) {
    fail(*error);
    usage(stderr);
    return 1;
  }
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QGuiApplication application(argc, argv);

  // The settings, as the program reads them (its program directory decides the data paths).
  // Installed, the tables are the user's (once the program has filled the user's folder) or
  // the shipped ones, and so is the profile unless one is named or lies in this folder.
  std::string programDir = o.programDir;
  if (const auto layout = installedLayout(); layout && programDir.empty()) {
    std::error_code ec;
    programDir = std::filesystem::exists(layout->userData + settings::kProfileFileName, ec) ? layout->userData
                                                                                            : layout->sharedData;
    if (o.profile == settings::kProfileFileName && !std::filesystem::exists(o.profile, ec))
      o.profile = programDir + settings::kProfileFileName;
  }
  std::string programPath = programDir.empty() ? std::string(argv[0])
                                               : programDir + (programDir.back() == '/' ? "" : "/") + "vyrlume";
  settings::Settings& settings = settings::programSettings();
  const int read = withStdoutOnStderr(
      [&] { return settings::readSettings(settings, programPath.c_str(), o.profile); });
  if (read != 0) return fail("cannot read the profile " + o.profile);
  // As the program's start-up does next: the site's constants for the ephemeris.
  settings.site.constants = settings::computeSiteConstants(settings.site.latitude, settings.site.longitude);

  // The catalogue, loaded in this thread with the loader's own steps and messages.
  std::string loadFailure;
  const chart::CatalogLoadStatus load = withStdoutOnStderr([&] {
    return chart::catalogLoaderThread(chart::catalogue(), chart::catalogSourcesFromSettings(), &loadFailure);
  });
  if (load != chart::CatalogLoadStatus::Loaded) return fail(loadFailure);

  // The instant, as the program's chart clock gives it: UT seconds since 1970, of which the
  // drawing takes its ephemeris time and sidereal time the same way PlotThread does.
  double instant = ephem::realClockSeconds();
  if (o.utc) {
    instant = tools::unixSecondsOf(*o.utc);
  }
  const chart::ChartMoment moment{instant,
                                  chart::siderealSecondsAt(instant, settings.site.longitude.signedArcSeconds())};
  const float lst = moment.siderealSeconds;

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
  ephem::EphemerisContext ephemeris;
  chart::ChartInputs inputs = chart::programChartInputs(frame, moment, &ephemeris);
  inputs.afterStatusLine = nullptr;
  inputs.nameFit = inputs.nameFit || o.nameFit;
  inputs.listLabels = o.list;
  // The profile's palette and night vision, unless the command line names them.
  inputs.palette = o.night || settings.nightVision ? chart::PaletteKind::kNight
                   : o.palette                    ? *o.palette
                   : settings.classicPalette      ? chart::PaletteKind::kClassic
                                                  : chart::PaletteKind::kReadable;
  const chart::ChartResult result = chart::drawChart(image, chart::catalogue(), inputs);
  // Only the system clock can bring a time the ephemeris does not serve (--utc is refused).
  if (result.outsideEphemeris)
    std::fprintf(stderr, "vyrlume-chart: %s\n", chart::outsideEphemerisMessage(ephem::chartTimeFromSeconds(instant)).c_str());

  if (!o.out.empty() && !o.finder && !image.save(QString::fromStdString(o.out), "PNG"))
    return fail("cannot write " + o.out);
  if (!o.pdf.empty() || !o.svg.empty() || o.finder) {
    chart::FinderRequest request;
    request.inputs = inputs;
    request.style = o.style;
    request.fields = o.fields;
    request.title = o.title.empty() ? chart::finderTitle(chart::catalogue(), frame) : o.title;
    request.subtitle = chart::finderSubtitle(ephem::chartTimeFromSeconds(request.inputs.instantSeconds), settings.site.latitudeText,
                                             settings.site.longitudeText);
    std::set<std::string> observed;
    if (o.markObserved) {
      std::string why;
      if (!db::observedObjectNames(settings.logTablePath, observed, why)) return fail(why);
      request.observed = [&observed](std::string_view name) { return observed.count(std::string(name)) > 0; };
    }
    const std::pair<const std::string*, chart::FinderFormat> outputs[] = {
        {&o.pdf, chart::FinderFormat::Pdf}, {&o.svg, chart::FinderFormat::Svg},
        {o.finder ? &o.out : nullptr, chart::FinderFormat::Png}};
    for (const auto& [path, format] : outputs) {
      if (!path || path->empty()) continue;
      if (auto error = chart::writeFinderChart(*path, format, o.page, chart::catalogue(), request)) return fail(*error);
    }
  }

  if (o.list) {
    const chart::Catalogue& cat = chart::catalogue();
    for (std::int32_t n = 0; n < result.drawnCount; ++n) {
      const chart::CatalogObject& object = *cat.objects[n].displayLink;
      std::string name(chart::objectName(object));
      coord::trimBlanks(name);
      std::printf("%d %c %d %d %s\n", object.recordNumber, object.displayType, object.chartX,
                  object.chartY, name.c_str());
    }
    // The labels, their boxes in image pels (origin top left, edges included).
    for (const chart::DrawnText& l : result.drawnLabels)
      std::printf("label %s %d %d %d %d\n", l.text.c_str(), l.box.left, o.height - 1 - l.box.top, l.box.right,
                  o.height - 1 - l.box.bottom);
  }
  return 0;
}
