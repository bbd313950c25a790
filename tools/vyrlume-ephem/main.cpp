// vyrlume-ephem: the apparent topocentric places and magnitudes of the solar-system bodies
// for one instant and site, computed by the same code as the chart.
//
//   vyrlume-ephem --utc 1992-10-13T00:00:00 --lat +33:05:19 --lon +097:47:28
//
// One line per body in the chart's name-table order: name, right ascension (hours) and
// declination (degrees) with 7 decimals, magnitude with 2; the Moon adds its phase value
// and phase index. --geocentric prints the apparent geocentric place (before parallax,
// diurnal aberration and refraction) with the true distance in au after the declination;
// --j2000 prints the topocentric place in the chart's frame, the mean equator and equinox of
// J2000.0 of the catalogue's stars, instead of the apparent place of date; --tdt takes the
// instant as TDT instead of UT. Longitude texts are west positive, as in the profile.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "ephem/angles.h"
#include "ephem/charttime.h"
#include "ephem/site.h"
#include "ephem/solarsystem.h"
#include "ephem/timescales.h"

namespace {

using namespace vyr::ephem;

void PrintUsage() {
  std::fputs(
      "usage: vyrlume-ephem --utc YYYY-MM-DDTHH:MM:SS --lat +DD:MM:SS --lon +DDD:MM:SS"
      " [--geocentric | --j2000] [--tdt]\n"
      "  --lat  latitude, north positive; --lon  longitude, west positive\n"
      "  --geocentric  apparent geocentric place and true distance (au)\n"
      "  --j2000  the chart's place: topocentric, mean equator and equinox of J2000.0\n"
      "  --tdt  the instant is terrestrial dynamical time, not UT\n",
      stderr);
}

// Reads exactly `count` decimal digits at text[pos].
std::optional<int> Digits(std::string_view text, std::size_t pos, std::size_t count) {
  if (pos + count > text.size()) return std::nullopt;
  int value = 0;
  for (std::size_t i = pos; i < pos + count; ++i) {
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return std::nullopt;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

// "+DD:MM:SS" (degreeDigits 2) or "+DDD:MM:SS" (3): the sign belongs to the whole angle.
std::optional<double> ParseSiteAngle(std::string_view text, std::size_t degreeDigits, int limit) {
  if (text.size() != degreeDigits + 7 || (text[0] != '+' && text[0] != '-')) return std::nullopt;
  const auto deg = Digits(text, 1, degreeDigits);
  const std::size_t m = degreeDigits + 1;
  if (!deg || text[m] != ':' || text[m + 3] != ':') return std::nullopt;
  const auto min = Digits(text, m + 1, 2);
  const auto sec = Digits(text, m + 4, 2);
  if (!min || !sec || *min > 59 || *sec > 59) return std::nullopt;
  const double value = *deg + *min / 60.0 + *sec / 3600.0;
  if (value > limit) return std::nullopt;
  return text[0] == '-' ? -value : value;
}

// "YYYY-MM-DDTHH:MM:SS"; the year may carry a sign and more digits (far dates for trials).
std::optional<ChartTime> ParseInstant(std::string_view text) {
  std::size_t pos = 0;
  bool negative = false;
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
    negative = text[0] == '-';
    pos = 1;
  }
  const std::size_t yearStart = pos;
  while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos]))) ++pos;
  const std::size_t yearDigits = pos - yearStart;
  if (yearDigits < 4 || yearDigits > 7 || text.size() - pos != 15) return std::nullopt;
  const auto year = Digits(text, yearStart, yearDigits);
  const std::string_view rest = text.substr(pos);
  if (rest[0] != '-' || rest[3] != '-' || rest[6] != 'T' || rest[9] != ':' || rest[12] != ':')
    return std::nullopt;
  const auto month = Digits(rest, 1, 2), day = Digits(rest, 4, 2);
  const auto hour = Digits(rest, 7, 2), minute = Digits(rest, 10, 2), second = Digits(rest, 13, 2);
  if (!year || !month || !day || !hour || !minute || !second) return std::nullopt;
  if (*month < 1 || *month > 12 || *day < 1 || *day > 31 || *hour > 23 || *minute > 59 ||
      *second > 60)
    return std::nullopt;
  ChartTime t;
  t.year = negative ? -*year : *year;
  t.month = *month;
  t.day = *day;
  t.utSeconds = *hour * 3600 + *minute * 60 + *second;
  return t;
}

struct Options {
  ChartTime instant;
  double latitudeDeg = 0.0;
  double westLongitudeDeg = 0.0;
  bool geocentric = false;
  bool j2000 = false;
  bool tdt = false;
};

std::optional<Options> ParseArguments(int argc, char** argv) {
  Options o;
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
    } else if (arg == "--utc" && hasValue) {
      const auto t = ParseInstant(argv[++i]);
      if (!t) return std::nullopt;
      o.instant = *t;
      haveTime = true;
    } else if (arg == "--lat" && hasValue) {
      const auto a = ParseSiteAngle(argv[++i], 2, 90);
      if (!a) return std::nullopt;
      o.latitudeDeg = *a;
      haveLat = true;
    } else if (arg == "--lon" && hasValue) {
      const auto a = ParseSiteAngle(argv[++i], 3, 180);
      if (!a) return std::nullopt;
      o.westLongitudeDeg = *a;
      haveLon = true;
    } else {
      return std::nullopt;
    }
  }
  if (!haveTime || !haveLat || !haveLon || (o.geocentric && o.j2000)) return std::nullopt;
  return o;
}

// The instant in both scales; with --tdt the UT is found from TDT by iterating the
// Delta T of the UT year (two passes are exact to far below a microsecond).
EphemerisTime InstantOf(const Options& o) {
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
  const auto options = ParseArguments(argc, argv);
  if (!options) {
    PrintUsage();
    return 2;
  }
  const SiteConstants site = makeSiteConstants(options->latitudeDeg, options->westLongitudeDeg);
  const EphemerisTime time = InstantOf(*options);

  EphemerisContext context;
  for (const SolarSystemName& row : kSolarSystemNames) {
    if (row.body == SolarSystemBody::kEarth) continue;
    context.state.time = time;
    const SolarSystemUpdate u = computeSolarSystemBody(context, row.body, site);
    std::string line = row.prefix;
    char buffer[160];
    if (u.status != SolarSystemStatus::kComputed) {
      line += " nan nan nan";
    } else if (options->geocentric) {
      const PolarPosition& g = context.state.apparentGeocentric;
      double hours = reduceRadians(g.longitudeRad) * 12.0 / kPi;
      if (hours >= 24.0 - 0.5e-7) hours = 0.0;
      std::snprintf(buffer, sizeof buffer, " %.7f %.7f %.7f %.2f", hours, g.latitudeRad * kRadToDeg,
                    g.radiusAu, u.place.magnitude);
      line += buffer;
    } else {
      const PolarPosition& p = options->j2000 ? context.state.topocentricJ2000 : context.state.topocentric;
      double hours = p.longitudeRad * 12.0 / kPi;
      if (hours >= 24.0 - 0.5e-7) hours = 0.0;  // never print 24.0000000
      std::snprintf(buffer, sizeof buffer, " %.7f %.7f %.2f", hours, p.latitudeRad * kRadToDeg,
                    u.place.magnitude);
      line += buffer;
    }
    if (row.body == SolarSystemBody::kMoon && u.status == SolarSystemStatus::kComputed) {
      std::snprintf(buffer, sizeof buffer, " %.4f %d", u.moonPhaseValue, u.moonPhaseIndex);
      line += buffer;
    }
    std::puts(line.c_str());
  }
  return 0;
}
