// vyrlume-ephem: the apparent topocentric places and magnitudes of the solar-system bodies
// for one instant and site, computed by the same code as the chart.
//
//   vyrlume-ephem --utc 1992-10-13T00:00:00 --lat +33:05:19 --lon +097:47:28
//
// One line per body in the chart's name-table order: name, right ascension (hours) and
// declination (degrees) with 7 decimals, magnitude with 2; the Moon adds its phase value
// and phase index. The default place is the apparent topocentric one of date, refraction
// included. --geocentric prints the apparent geocentric place (before parallax, diurnal
// aberration and refraction) with the true distance in au after the declination; --j2000
// prints the chart's place: topocentric without refraction, in the mean equator and equinox
// of J2000.0 of the catalogue's stars; --tdt takes the instant as TDT instead of UT. An
// instant outside the years the ephemeris serves is refused. Longitude texts are west
// positive, as in the profile. A field without a finite value (a body the theories cannot place at that
// instant) is "-". --help prints the usage to standard output; a refused argument is named
// with the reason on standard error, and the status is then 2.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "ephem/angles.h"
#include "ephem/charttime.h"
#include "ephem/site.h"
#include "ephem/solarsystem.h"
#include "ephem/timescales.h"
#include "toolargs.h"

namespace {

using namespace vyr::ephem;
namespace tools = vyr::tools;

void printUsage(std::FILE* to) {
  std::fputs(
      "usage: vyrlume-ephem --utc YYYY-MM-DDTHH:MM:SS --lat +DD:MM:SS --lon +DDD:MM:SS"
      " [--geocentric | --j2000] [--tdt]\n"
      "  --lat  latitude, north positive, -90 to +90 degrees\n"
      "  --lon  longitude, west positive, -180 to +180 degrees\n"
      "  (default) apparent topocentric place of date, with refraction (1010 mbar, 12 C)\n"
      "  --geocentric  apparent geocentric place and true distance (au)\n"
      "  --j2000  the chart's place: topocentric without refraction, mean equator and equinox\n"
      "           of J2000.0, the frame of the catalogue's stars\n"
      "  --tdt  the instant is terrestrial dynamical time, not UT\n"
      "A field that has no finite value is printed as \"-\".\n",
      to);
  std::fprintf(to, "Instants from %s, the years the ephemeris serves.\n", ephemerisRangeText().c_str());
}

// "+DD:MM:SS" (degreeDigits 2) or "+DDD:MM:SS" (3): the sign belongs to the whole angle.
tools::Parsed<double> parseSiteAngle(std::string_view text, std::size_t degreeDigits, int limit) {
  const std::string form = degreeDigits == 2 ? "+DD:MM:SS" : "+DDD:MM:SS";
  const tools::Parsed<double> malformed{std::nullopt, "not " + form};
  if (text.size() != degreeDigits + 7 || (text[0] != '+' && text[0] != '-')) return malformed;
  int fields[3] = {0, 0, 0};
  const std::size_t starts[3] = {1, degreeDigits + 2, degreeDigits + 5};
  const std::size_t widths[3] = {degreeDigits, 2, 2};
  for (int f = 0; f < 3; ++f) {
    if (f > 0 && text[starts[f] - 1] != ':') return malformed;
    for (std::size_t i = starts[f]; i < starts[f] + widths[f]; ++i) {
      if (!std::isdigit(static_cast<unsigned char>(text[i]))) return malformed;
      fields[f] = fields[f] * 10 + (text[i] - '0');
    }
  }
  if (fields[1] > 59 || fields[2] > 59) return {std::nullopt, "minutes and seconds run 0 to 59"};
  const double value = fields[0] + fields[1] / 60.0 + fields[2] / 3600.0;
  if (value > limit) return {std::nullopt, "beyond " + std::to_string(limit) + " degrees"};
  return {text[0] == '-' ? -value : value, {}};
}

struct Options {
  ChartTime instant;
  std::string instantText;  // as given, for a refusal
  double latitudeDeg = 0.0;
  double westLongitudeDeg = 0.0;
  bool geocentric = false;
  bool j2000 = false;
  bool tdt = false;
};

// Reads the command line into `o`; the refusal's words, or nothing when it is fine.
std::optional<std::string> parseArguments(int argc, char** argv, Options& o) {
  bool haveTime = false, haveLat = false, haveLon = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--geocentric") {
      o.geocentric = true;
    } else if (arg == "--j2000") {
      o.j2000 = true;
    } else if (arg == "--tdt") {
      o.tdt = true;
    } else if (arg == "--utc") {
      if (!hasValue) return tools::missingValue(arg, "YYYY-MM-DDTHH:MM:SS");
      const auto t = tools::parseInstant(argv[++i]);
      if (!t.value) return tools::badValue(arg, argv[i], t.reason);
      o.instantText = argv[i];
      o.instant = {t.value->year, t.value->month, t.value->day,
                   t.value->hour * 3600 + t.value->minute * 60 + t.value->second};
      haveTime = true;
    } else if (arg == "--lat" || arg == "--lon") {
      const bool lat = arg == "--lat";
      if (!hasValue) return tools::missingValue(arg, lat ? "+DD:MM:SS" : "+DDD:MM:SS");
      const auto a = lat ? parseSiteAngle(argv[++i], 2, 90) : parseSiteAngle(argv[++i], 3, 180);
      if (!a.value) return tools::badValue(arg, argv[i], a.reason);
      (lat ? o.latitudeDeg : o.westLongitudeDeg) = *a.value;
      (lat ? haveLat : haveLon) = true;
    } else {
      return tools::unknownOption(arg);
    }
  }
  if (!haveTime) return std::string("--utc is required");
  if (!haveLat) return std::string("--lat is required");
  if (!haveLon) return std::string("--lon is required");
  if (o.geocentric && o.j2000) return std::string("--geocentric and --j2000 exclude each other");
  return std::nullopt;
}

// A body's line field: the value with `decimals` decimals, or "-" where it is not finite
// (a body the theories cannot place at that instant).
std::string field(double value, int decimals) {
  if (!std::isfinite(value)) return " -";
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, " %.*f", decimals, value);
  return buffer;
}

// The instant in both scales; with --tdt the UT is found from TDT by iterating the
// Delta T of the UT year (two passes are exact to far below a microsecond).
EphemerisTime instantOf(const Options& o) {
  const double jd = chartTimeJulianDateUt(o.instant);
  EphemerisTime time;
  setEphemerisTime(time, jd);
  if (o.tdt) {
    double ut = jd;
    for (int pass = 0; pass < 3; ++pass) {
      EphemerisTime trial;
      setEphemerisTime(trial, ut);
      ut = jd - (trial.tdt - trial.ut);
    }
    time.ut = ut;
    time.tdt = jd;
  }
  return time;
}

}  // namespace

int main(int argc, char** argv) {
  if (vyr::tools::asksForHelp(argc, argv)) {
    printUsage(stdout);
    return 0;
  }
  Options options;
  if (const auto refusal = parseArguments(argc, argv, options)) {
    std::fprintf(stderr, "vyrlume-ephem: %s\n", refusal->c_str());
    printUsage(stderr);
    return 2;
  }
  const SiteConstants site = makeSiteConstants(options.latitudeDeg, options.westLongitudeDeg);
  const EphemerisTime time = instantOf(options);
  if (!ephemerisServes(time.ut)) {
    std::fprintf(stderr, "vyrlume-ephem: %s\n",
                 tools::badValue("--utc", options.instantText,
                                 "outside " + ephemerisRangeText() + ", the years the ephemeris serves")
                     .c_str());
    printUsage(stderr);
    return 2;
  }

  EphemerisContext context;
  for (const SolarSystemName& row : kSolarSystemNames) {
    if (row.body == SolarSystemBody::kEarth) continue;
    context.state.time = time;
    const SolarSystemUpdate u = computeSolarSystemBody(context, row.body, site);
    const bool computed = u.status == SolarSystemStatus::kComputed;
    const double unknown = std::numeric_limits<double>::quiet_NaN();
    const PolarPosition& p = options.geocentric ? context.state.apparentGeocentric
                             : options.j2000    ? context.state.topocentricJ2000
                                                : context.state.topocentric;
    double hours = unknown;
    if (computed)
      hours = (options.geocentric ? reduceRadians(p.longitudeRad) : p.longitudeRad) * 12.0 / kPi;
    if (hours >= 24.0 - 0.5e-7) hours = 0.0;  // never print 24.0000000
    std::string line = row.prefix;
    line += field(hours, 7);
    line += field(computed ? p.latitudeRad * kRadToDeg : unknown, 7);
    if (options.geocentric) line += field(computed ? p.radiusAu : unknown, 7);
    line += field(computed ? u.place.magnitude : unknown, 2);
    if (row.body == SolarSystemBody::kMoon)
      line += computed ? field(u.moonPhaseValue, 4) + " " + std::to_string(u.moonPhaseIndex) : " - -";
    std::puts(line.c_str());
  }
  return 0;
}
