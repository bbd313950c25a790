// vyrlume-plan: the night and the objects worth observing in it, for a site, a date and a
// filter, as the program's Tonight list shows them; for scripts and for printing.
//
//   vyrlume-plan --lat DEG --lon DEG [--date YYYY-MM-DD] [--tz ZONE] [--min-alt DEG]
//                [--mag LIMIT] [--type LETTERS] [--sort best|mag|transit|name]
//                [--not-observed] [--csv] [--data DIR]
//
// --lat is north positive, --lon east positive (degrees). --tz is the site's zone: hours
// from UT ("+1", "-5", "+5:30") or a zone the C library knows ("Europe/London",
// "CST+06CDT"); without it, the zone of the environment. --type keeps the display types
// given (0-9 stars, * solar system, A B C D G O P Q X). --data is the folder with
// VyrData.dbf and VyrLogf.dbf (default: the tool's own folder, or installed, the user's data
// folder once the program has filled it, else the shipped data); the comets and minor
// planets of VyrOrbs.dbf there are planned too. --help prints the usage; a
// refused argument is named with the reason on standard error and the status is 1.
#include <cctype>
#include <filesystem>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <unistd.h>

#include "db/orbittable.h"
#include "db/tables.h"
#include "db/tonight.h"
#include "db/xbase/xbase.h"
#include "ephem/timescales.h"
#include "platform/installlayout.h"
#include "toolargs.h"

namespace {

using namespace vyr;

struct Options {
  std::optional<double> lat, lon;
  std::optional<ephem::LocalDate> date;
  std::string tz;
  double minAltitude = 20.0;
  std::optional<double> magnitude;
  std::string types;
  db::PlanSort sort = db::PlanSort::kBestTime;
  bool notObserved = false;
  bool csv = false;
  std::string dataDir;
};

int fail(const std::string& message) {
  std::fprintf(stderr, "vyrlume-plan: %s\n", message.c_str());
  return 1;
}

void usage(std::FILE* to) {
  std::fputs(
      "usage: vyrlume-plan --lat DEG --lon DEG [--date YYYY-MM-DD] [--tz ZONE] [--min-alt DEG]\n"
      "       [--mag LIMIT] [--type LETTERS] [--sort best|mag|transit|name] [--not-observed]\n"
      "       [--csv] [--data DIR]\n"
      "  --lat north positive, --lon east positive, in degrees\n"
      "  --tz hours from UT (+1, -5, +5:30) or a zone name (Europe/London)\n"
      "  --type display types to keep: 0-9 stars, * solar system, A B C D G O P Q X\n",
      to);
}

// "+1", "-5", "+5:30", "5.5": minutes east of Greenwich; nothing when the text is no offset.
std::optional<int> offsetMinutes(const std::string& text) {
  int sign = 1, hours = 0, minutes = 0;
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) sign = text[i++] == '-' ? -1 : 1;
  const std::size_t digits = i;
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) && i - digits < 2)
    hours = hours * 10 + (text[i++] - '0');
  if (i == digits) return std::nullopt;
  if (i < text.size() && text[i] == ':') {
    ++i;
    if (i + 2 != text.size() || !std::isdigit(static_cast<unsigned char>(text[i])) ||
        !std::isdigit(static_cast<unsigned char>(text[i + 1])))
      return std::nullopt;
    minutes = (text[i] - '0') * 10 + (text[i + 1] - '0');
    i += 2;
  } else if (i < text.size() && text[i] == '.') {
    const std::optional<double> v = tools::parseNumber(text.substr(digits).c_str());
    if (!v) return std::nullopt;
    minutes = static_cast<int>(std::lround((*v - hours) * 60.0));
    i = text.size();
  }
  if (i != text.size() || hours > 14 || minutes > 59) return std::nullopt;
  return sign * (hours * 60 + minutes);
}

// The zone's offset at local noon of the date, from the C library.
int zoneOffsetMinutes(const ephem::LocalDate& date) {
  std::tm t{};
  t.tm_year = date.year - 1900;
  t.tm_mon = date.month - 1;
  t.tm_mday = date.day;
  t.tm_hour = 12;
  t.tm_isdst = -1;
  const std::time_t when = std::mktime(&t);
  std::tm local{};
  localtime_r(&when, &local);
  return static_cast<int>(local.tm_gmtoff / 60);
}

std::optional<std::string> parse(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&](const char* form) -> std::optional<std::string> {
      if (i + 1 >= argc) return std::nullopt;
      (void)form;
      return std::string(argv[++i]);
    };
    auto numberOf = [&](const char* form, double low, double high, std::optional<double>& into) -> std::optional<std::string> {
      const std::optional<std::string> v = value(form);
      if (!v) return tools::missingValue(a, form);
      const std::optional<double> n = tools::parseNumber(v->c_str());
      if (!n || *n < low || *n > high) return tools::badValue(a, *v, "not a number from " + std::to_string(int(low)) + " to " + std::to_string(int(high)));
      into = n;
      return std::nullopt;
    };
    std::optional<std::string> refusal;
    if (a == "--lat") {
      refusal = numberOf("DEGREES", -90, 90, o.lat);
    } else if (a == "--lon") {
      refusal = numberOf("DEGREES", -180, 180, o.lon);
    } else if (a == "--min-alt") {
      std::optional<double> v;
      refusal = numberOf("DEGREES", -90, 90, v);
      if (v) o.minAltitude = *v;
    } else if (a == "--mag") {
      refusal = numberOf("LIMIT", -30, 99, o.magnitude);
    } else if (a == "--date") {
      const std::optional<std::string> v = value("YYYY-MM-DD");
      if (!v) return tools::missingValue(a, "YYYY-MM-DD");
      const tools::Parsed<tools::CivilInstant> p = tools::parseInstant(*v + "T12:00:00");
      if (!p.value) return tools::badValue(a, *v, p.reason);
      o.date = ephem::LocalDate{p.value->year, p.value->month, p.value->day};
    } else if (a == "--tz") {
      const std::optional<std::string> v = value("ZONE");
      if (!v || v->empty()) return tools::missingValue(a, "ZONE");
      o.tz = *v;
    } else if (a == "--type") {
      const std::optional<std::string> v = value("LETTERS");
      if (!v) return tools::missingValue(a, "LETTERS");
      for (char c : *v)
        if (db::typeGroupOf(c) < 0) return tools::badValue(a, *v, std::string("no display type '") + c + "'");
      o.types = *v;
    } else if (a == "--sort") {
      const std::optional<std::string> v = value("best|mag|transit|name");
      if (!v) return tools::missingValue(a, "best|mag|transit|name");
      if (*v == "best") o.sort = db::PlanSort::kBestTime;
      else if (*v == "mag") o.sort = db::PlanSort::kMagnitude;
      else if (*v == "transit") o.sort = db::PlanSort::kTransit;
      else if (*v == "name") o.sort = db::PlanSort::kName;
      else return tools::badValue(a, *v, "not best, mag, transit or name");
    } else if (a == "--data") {
      const std::optional<std::string> v = value("DIR");
      if (!v) return tools::missingValue(a, "DIR");
      o.dataDir = *v;
    } else if (a == "--csv") {
      o.csv = true;
    } else if (a == "--not-observed") {
      o.notObserved = true;
    } else {
      return tools::unknownOption(a);
    }
    if (refusal) return refusal;
  }
  if (!o.lat) return tools::missingValue("--lat", "DEGREES");
  if (!o.lon) return tools::missingValue("--lon", "DEGREES");
  return std::nullopt;
}

std::string toolFolder(const char* argv0) {
  char path[4096];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  std::string p = n > 0 ? std::string(path, static_cast<std::size_t>(n)) : std::string(argv0);
  const std::size_t slash = p.rfind('/');
  return slash == std::string::npos ? "." : p.substr(0, slash);
}

}  // namespace

int main(int argc, char** argv) {
  if (tools::asksForHelp(argc, argv)) {
    usage(stdout);
    return 0;
  }
  Options o;
  if (const std::optional<std::string> refusal = parse(argc, argv, o)) {
    usage(stderr);
    return fail(*refusal);
  }

  std::optional<int> offset;
  if (!o.tz.empty()) {
    offset = offsetMinutes(o.tz);
    if (!offset) {
      ::setenv("TZ", o.tz.c_str(), 1);
      ::tzset();
    }
  }
  const std::time_t now = std::time(nullptr);
  if (!o.date) {
    std::tm local{};
    if (offset) {
      const std::time_t shifted = now + *offset * 60;
      gmtime_r(&shifted, &local);
    } else {
      localtime_r(&now, &local);
    }
    o.date = ephem::LocalDate{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
  }
  const int utcOffset = offset ? *offset : zoneOffsetMinutes(*o.date);

  // Installed, the tables are the user's once the program has filled the user's folder, else
  // the shipped ones; from a build folder they lie beside the tool.
  std::string dir = o.dataDir;
  if (dir.empty()) {
    dir = toolFolder(argv[0]);
    if (const auto layout = installedLayout()) {
      std::error_code ec;
      dir = std::filesystem::exists(layout->userData + "VyrData.dbf", ec) ? layout->userData : layout->sharedData;
      if (!dir.empty() && dir.back() == '/') dir.pop_back();
    }
  }
  xbase::Context ctx;
  xbase::code4init(ctx);
  db::ObjectTable objects;
  db::ObjectFields texts{};
  const std::string dataPath = dir + "/VyrData.dbf";
  if (db::openObjectTable(ctx, dataPath, objects, texts) != 0) return fail("cannot open " + dataPath);
  std::vector<db::PlanObject> list = db::readPlanObjects(objects, texts);
  db::closeTable(objects);
  // The comets and minor planets of the orbit table beside it, when there is one.
  for (db::PlanObject& body : db::orbitPlanObjects(db::readOrbits(db::orbitTablePath(dataPath))))
    list.push_back(std::move(body));
  db::LogTable log;
  db::LogFields logTexts{};
  db::Observations observations;
  if (db::openLogTable(ctx, dir + "/VyrLogf.dbf", log, logTexts) == 0) {
    observations = db::readObservations(log);
    db::closeTable(log);
  }

  db::PlanRequest request;
  request.minAltitudeDeg = o.minAltitude;
  request.notObservedOnly = o.notObserved;
  if (o.magnitude) {
    std::snprintf(request.filter.magText, sizeof request.filter.magText, "%.1f", *o.magnitude);
    request.filter.magLimit = static_cast<float>(*o.magnitude);
  }
  if (!o.types.empty()) {
    for (auto& g : request.filter.groups) g.on = false;
    for (char c : o.types) request.filter.groups[static_cast<std::size_t>(db::typeGroupOf(c))].on = true;
  }

  db::PlanSite where;
  where.site = ephem::makeSiteConstants(*o.lat, -*o.lon);
  where.date = *o.date;
  where.utcOffsetMinutes = utcOffset;
  where.nowJdUt = static_cast<double>(now) / 86400.0 + 2440587.5;
  ephem::EphemerisContext context;
  db::Plan plan = db::planNight(context, where, list, request, observations);
  db::sortPlan(plan, o.sort);

  if (o.csv) {
    std::printf("%s\n", db::kPlanCsvHeader);
    for (const db::PlanLine& l : plan.lines) std::printf("%s\n", db::planCsvLine(plan, l).c_str());
    return 0;
  }
  std::printf("Night of %04d-%02d-%02d at %.4f %s, %.4f %s (UT%+d:%02d)\n", o.date->year, o.date->month, o.date->day,
              std::fabs(*o.lat), *o.lat < 0 ? "S" : "N", std::fabs(*o.lon), *o.lon < 0 ? "W" : "E", utcOffset / 60,
              std::abs(utcOffset) % 60);
  for (const std::string& line : ephem::nightReport(plan.night)) std::printf("  %s\n", line.c_str());
  std::printf("%zu objects above %.0f degrees in the dark window\n\n%s\n", plan.lines.size(), o.minAltitude,
              db::kPlanHeader);
  for (const db::PlanLine& l : plan.lines) std::printf("%s\n", db::planLineText(plan, l).c_str());
  return 0;
}
