/*
 * Turns fixed-column orbit lines into checked elements, and elements into apparent places and
 * magnitudes. parseOrbitFile cuts the text into lines and hands each to parseOrbitLine, which
 * picks one of two column layouts; a refusal travels back as an empty optional plus a reason. For
 * a place, the elements become an OrbitRecord that is lent to the comet slot of the caller's
 * context while the general solar-system computation runs. The results are then read from that
 * same context, so the time must be set before the computation and the state read after it.
 */
#include "ephem/mpcorbit.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "ephem/angles.h"
#include "ephem/apparent.h"
#include "ephem/timescales.h"

namespace vyr::ephem {

namespace {

// Columns a..b counted from 1, or an empty view past the line's end.
std::string_view columns(std::string_view line, std::size_t a, std::size_t b) {
  // The position a must be at least 1, because a - 1 is unsigned. A line that ends inside the
  // field gives the part present: columns 93-103 of a 100-character line yield 93-100.
  if (line.size() < a) return {};
  return line.substr(a - 1, std::min(b, line.size()) - (a - 1));
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// A decimal number filling the trimmed field: optional sign, digits with at most one point.
std::optional<double> decimal(std::string_view field) {
  field = trim(field);
  // The limit of 24 characters keeps the copy below within its 32-byte buffer, with room for the
  // terminator.
  if (field.empty() || field.size() > 24) return std::nullopt;
  std::size_t i = 0, digits = 0, points = 0;
  if (field[0] == '-' || field[0] == '+') ++i;
  for (; i < field.size(); ++i) {
    if (field[i] >= '0' && field[i] <= '9') {
      ++digits;
    } else if (field[i] == '.' && ++points == 1) {
    } else {
      return std::nullopt;
    }
  }
  // A field of only a sign or a point passes the loop and is refused here.
  if (digits == 0) return std::nullopt;
  // A string_view has no terminating zero and strtod needs one, so the field is copied; otherwise
  // the conversion could run on into the next column.
  char text[32];
  std::memcpy(text, field.data(), field.size());
  text[field.size()] = '\0';
  return std::strtod(text, nullptr);
}

std::optional<int> whole(std::string_view field) {
  field = trim(field);
  // Six digits give at most 999999, so the sum below cannot overflow an int. Signs are refused as
  // non-digits.
  if (field.empty() || field.size() > 6) return std::nullopt;
  int v = 0;
  for (char c : field) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
  }
  return v;
}

int packedDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'V') return c - 'A' + 10;
  return -1;
}

// The month must already be known to lie in 1 to 12, since it indexes the table; both callers test
// it earlier in the same condition.
int daysInMonth(int year, int month) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

bool dateValid(int year, int month, double day) {
  // The day may carry a fraction, so the upper bound is exclusive and one past the month's length:
  // June 30.99 is accepted, June 31.0 is not.
  return year >= 1600 && year <= 2500 && month >= 1 && month <= 12 && day >= 1.0 &&
         day < daysInMonth(year, month) + 1.0;
}

struct Field {
  const char* name;
  std::size_t from, to;
  double low, high;
  double* into;
};

// Stops at the first bad field. Targets of earlier fields have been written by then, so a caller
// must drop its orbit on false, as minorPlanet and comet do.
bool readFields(std::string_view line, const Field* fields, std::size_t count, std::string& reason) {
  for (std::size_t i = 0; i < count; ++i) {
    const Field& f = fields[i];
    const std::optional<double> v = decimal(columns(line, f.from, f.to));
    if (!v) {
      reason = std::string(f.name) + " (columns " + std::to_string(f.from) + "-" + std::to_string(f.to) +
               ") is not a number";
      return false;
    }
    // Written as the negation of "inside", so a NaN would also be refused.
    if (!(*v >= f.low && *v <= f.high)) {
      char text[160];
      std::snprintf(text, sizeof text, "%s %g is outside %g to %g", f.name, *v, f.low, f.high);
      reason = text;
      return false;
    }
    *f.into = *v;
  }
  return true;
}

std::optional<MpcOrbit> minorPlanet(std::string_view line, std::string& reason) {
  MpcOrbit o;
  o.kind = OrbitKind::kMinorPlanet;
  const std::optional<double> epoch = unpackMpcDate(columns(line, 21, 25));
  if (!epoch) {
    reason = "the epoch (columns 21-25) is not a packed date";
    return std::nullopt;
  }
  o.epochJd = *epoch;
  // The table holds pointers into the local orbit o, so readFields fills the elements directly and
  // the table must not outlive o. The eccentricity stops short of 1 because this layout describes
  // an ellipse with a finite semi-major axis.
  const Field fields[] = {
      {"the mean anomaly", 27, 35, 0.0, 360.0, &o.meanAnomalyDeg},
      {"the argument of perihelion", 38, 46, 0.0, 360.0, &o.perihelionArgDeg},
      {"the node", 49, 57, 0.0, 360.0, &o.nodeDeg},
      {"the inclination", 60, 68, 0.0, 180.0, &o.inclinationDeg},
      {"the eccentricity", 71, 79, 0.0, 0.9999, &o.eccentricity},
      {"the daily motion", 81, 91, 1e-6, 100.0, &o.dailyMotionDeg},
      {"the semi-major axis", 93, 103, 0.05, 10000.0, &o.semiMajorAxisAu},
  };
  if (!readFields(line, fields, std::size(fields), reason)) return std::nullopt;
  // A blank H is allowed and only switches the magnitude off. A blank G leaves the default slope
  // of MpcOrbit, while text that is present but malformed refuses the whole line.
  if (trim(columns(line, 9, 13)).empty()) {
    o.hasMagnitude = false;
  } else {
    const Field magnitude[] = {{"H", 9, 13, -5.0, 35.0, &o.h}};
    if (!readFields(line, magnitude, 1, reason)) return std::nullopt;
    if (!trim(columns(line, 15, 19)).empty()) {
      const Field slope[] = {{"G", 15, 19, -1.0, 2.0, &o.g}};
      if (!readFields(line, slope, 1, reason)) return std::nullopt;
    }
  }
  std::string_view name = trim(columns(line, 167, 194));
  // Lines that end before column 167 have no readable name and fall back to the packed
  // designation.
  if (name.empty()) name = trim(columns(line, 1, 7));
  o.name = std::string(name);
  return o;
}

std::optional<MpcOrbit> comet(std::string_view line, std::string& reason) {
  MpcOrbit o;
  o.kind = OrbitKind::kComet;
  const std::optional<int> year = whole(columns(line, 15, 18)), month = whole(columns(line, 20, 21));
  const std::optional<double> day = decimal(columns(line, 23, 29));
  if (!year || !month || !day || !dateValid(*year, *month, *day)) {
    reason = "the perihelion date (columns 15-29) is not a date";
    return std::nullopt;
  }
  o.perihelionJd = julianDateFromCalendar(*year, *month, *day);
  const Field fields[] = {
      {"the perihelion distance", 31, 39, 1e-4, 1000.0, &o.perihelionDistanceAu},
      {"the eccentricity", 42, 49, 0.0, 10.0, &o.eccentricity},
      {"the argument of perihelion", 52, 59, 0.0, 360.0, &o.perihelionArgDeg},
      {"the node", 62, 69, 0.0, 360.0, &o.nodeDeg},
      {"the inclination", 72, 79, 0.0, 180.0, &o.inclinationDeg},
  };
  if (!readFields(line, fields, std::size(fields), reason)) return std::nullopt;
  const std::string_view epoch = trim(columns(line, 82, 89));
  // Without an epoch the perihelion time stands in, so orbitStale then measures age from
  // perihelion.
  if (epoch.empty()) {
    o.epochJd = o.perihelionJd;
  } else {
    const std::optional<int> ey = whole(columns(line, 82, 85)), em = whole(columns(line, 86, 87)),
                             ed = whole(columns(line, 88, 89));
    // The length test catches a cut-off date: "2024101" would otherwise pass as year 2024, month
    // 10, day 1.
    if (epoch.size() != 8 || !ey || !em || !ed || !dateValid(*ey, *em, *ed)) {
      reason = "the epoch (columns 82-89) is not a date";
      return std::nullopt;
    }
    o.epochJd = julianDateFromCalendar(*ey, *em, *ed);
  }
  if (trim(columns(line, 92, 95)).empty()) {
    o.hasMagnitude = false;
  } else {
    const Field magnitude[] = {{"H", 92, 95, -5.0, 35.0, &o.h}, {"G", 97, 100, -10.0, 40.0, &o.g}};
    // Replaces the minor-planet default slope before the fields are read, so a G in the line still
    // overrides it. H comes first in the table because a blank G shortens the count to 1.
    o.g = 4.0;
    if (!readFields(line, magnitude, trim(columns(line, 97, 100)).empty() ? 1 : 2, reason)) return std::nullopt;
  }
  std::string_view name = trim(columns(line, 103, 158));
  if (name.empty()) name = trim(columns(line, 1, 12));
  o.name = std::string(name);
  return o;
}

}  // namespace

std::optional<double> unpackMpcDate(std::string_view p) {
  if (p.size() != 5) return std::nullopt;
  const int century = p[0] == 'I' ? 18 : p[0] == 'J' ? 19 : p[0] == 'K' ? 20 : -1;
  if (century < 0 || p[1] < '0' || p[1] > '9' || p[2] < '0' || p[2] > '9') return std::nullopt;
  const int year = century * 100 + (p[1] - '0') * 10 + (p[2] - '0');
  const int month = packedDigit(p[3]), day = packedDigit(p[4]);
  // For "K24A9" the century is 20, the year 2024, A gives month 10 and 9 gives day 9. An unknown
  // digit arrives as -1 and fails the lower bounds; the month is tested before daysInMonth uses
  // it.
  if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month)) return std::nullopt;
  return julianDateFromCalendar(year, month, day);
}

std::optional<MpcOrbit> parseOrbitLine(std::string_view line, std::string& reason) {
  if (line.size() > kMaxOrbitLineChars) {
    reason = "the line is longer than " + std::to_string(kMaxOrbitLineChars) + " characters";
    return std::nullopt;
  }
  for (char c : line) {
    // The cast keeps bytes above 127 from comparing as negative where char is signed. Tabs are
    // refused too, since they would shift the columns.
    if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126) {
      reason = "the line holds a character that is not printable ASCII";
      return std::nullopt;
    }
  }
  std::optional<MpcOrbit> o;
  // The lengths 103 and 79 are the ends of the last required column in each layout. The packed
  // epoch decides first, and a line taken as a minor planet is not retried as a comet if a field
  // fails. strchr would also match a zero byte, but the loop above has already refused those.
  if (line.size() >= 103 && unpackMpcDate(columns(line, 21, 25))) {
    o = minorPlanet(line, reason);
  } else if (line.size() >= 79 && std::strchr("CPDXIA", line[4]) != nullptr && whole(columns(line, 15, 18))) {
    o = comet(line, reason);
  } else {
    reason = "neither a minor-planet nor a comet line of the Minor Planet Center";
    return std::nullopt;
  }
  if (o) o->line = std::string(line);
  return o;
}

OrbitFile parseOrbitFile(std::string_view text) {
  OrbitFile file;
  std::vector<std::string_view> lines;
  // The bound includes text.size() so that the piece after the last newline is visited; end + 1
  // then passes the bound and ends the loop.
  for (std::size_t at = 0; at <= text.size();) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Only the empty piece at the very end is dropped. Blank lines elsewhere stay in the list, so
    // that index + 1 remains the line number in the file.
    if (!(end == text.size() && line.empty())) lines.push_back(line);
    at = end + 1;
  }
  std::size_t first = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].substr(0, 10) == "----------") {
      first = i + 1;
      break;
    }
  }
  for (std::size_t i = first; i < lines.size(); ++i) {
    if (trim(lines[i]).empty()) continue;
    std::string reason;
    std::optional<MpcOrbit> o = parseOrbitLine(lines[i], reason);
    if (o) {
      file.orbits.push_back(std::move(*o));
    } else {
      // The number counts header lines as well, because i runs over the whole file.
      file.errors.push_back({static_cast<int>(i + 1), reason});
      if (file.errors.size() >= kMaxOrbitErrors) break;
    }
  }
  if (file.orbits.empty() && file.errors.empty()) file.errors.push_back({0, "the file holds no orbit"});
  return file;
}

OrbitRecord orbitRecordOf(const MpcOrbit& o) {
  OrbitRecord r{};
  setOrbitName(r, o.name);
  r.inclinationDeg = o.inclinationDeg;
  r.nodeDeg = o.nodeDeg;
  r.perihelionDeg = o.perihelionArgDeg;
  r.eccentricity = o.eccentricity;
  r.equinoxJd = kJ2000;
  r.magnitude = o.h;
  if (o.kind == OrbitKind::kMinorPlanet) {
    r.epochJd = o.epochJd;
    r.distanceAu = o.semiMajorAxisAu;
    r.dailyMotionDeg = o.dailyMotionDeg;
    r.meanAnomalyDeg = o.meanAnomalyDeg;
  } else if (o.eccentricity < 1.0) {
    // An elliptic comet: its perihelion is the epoch of mean anomaly 0.
    r.epochJd = o.perihelionJd;
    // The semi-major axis follows from a = q / (1 - e): q = 1 au with e = 0.75 gives 4 au. At e =
    // 1 this would divide by zero, so parabolic and hyperbolic orbits take the other branch and
    // store q itself as the distance.
    r.distanceAu = o.perihelionDistanceAu / (1.0 - o.eccentricity);
    r.dailyMotionDeg = 0.0;
    r.meanAnomalyDeg = 0.0;
  } else {
    r.epochJd = o.perihelionJd;
    r.distanceAu = o.perihelionDistanceAu;
  }
  return r;
}

SolarSystemUpdate computeOrbitBody(EphemerisContext& context, const MpcOrbit& orbit, const SiteConstants& site) {
  OrbitRecord& slot = context.theory.record(Body::Comet);
  // This is a copy, not a reference: the next statement overwrites the slot.
  const OrbitRecord kept = slot;
  slot = orbitRecordOf(orbit);
  SolarSystemUpdate u = computeSolarSystemBody(context, SolarSystemBody::kComet, site);
  // The stored comet goes back before the status test, so the early return cannot leave the
  // borrowed orbit in the context.
  slot = kept;
  if (u.status != SolarSystemStatus::kComputed) return u;
  const PlanetAngles& a = context.state.planetAngles;
  // The value 99.9 is what both places carry when the line had no H or a distance is not positive.
  double m = 99.9;
  if (orbit.hasMagnitude && a.earthBodyAu > 0.0 && a.sunBodyAu > 0.0) {
    if (orbit.kind == OrbitKind::kComet) {
      // With H = 5, G = 4, D = 1 au and r = 10 au this gives 5 + 0 + 10 = 15.
      m = orbit.h + 5.0 * std::log10(a.earthBodyAu) + 2.5 * orbit.g * std::log10(a.sunBodyAu);
    } else {
      // Rounding can push the cosine slightly past 1, where acos would return NaN.
      const double alpha = std::acos(std::clamp(a.cosPhase, -1.0, 1.0));
      const double t = std::tan(0.5 * alpha);
      const double phi1 = std::exp(-3.33 * std::pow(t, 0.63)), phi2 = std::exp(-1.87 * std::pow(t, 1.22));
      const double phase = (1.0 - orbit.g) * phi1 + orbit.g * phi2;
      // At phase angle 0 both functions are 1 and the phase term vanishes. The accepted G range of
      // -1 to 2 can make the mix negative: G = -1 at 90 degrees gives about 0.07 - 0.15, and the
      // phase term is then left out instead of taking a logarithm of it.
      m = orbit.h + 5.0 * std::log10(a.earthBodyAu * a.sunBodyAu) - (phase > 0.0 ? 2.5 * std::log10(phase) : 0.0);
    }
  }
  u.place.magnitude = static_cast<float>(m);
  u.j2000Place.magnitude = static_cast<float>(m);
  return u;
}

Track orbitTrack(EphemerisContext& context, const MpcOrbit& orbit) {
  Track track;
  track.kind = TrackKind::kPlanet;
  // The orbit is copied into the closure, but the context is not and must outlive the track. Each
  // call moves the context's time and overwrites its state.
  track.placeAt = [&context, orbit, geocentre = makeSiteConstants(0.0, 0.0)](double jdUt) {
    setEphemerisTime(context.state.time, jdUt);
    const SolarSystemUpdate u = computeOrbitBody(context, orbit, geocentre);
    const PolarPosition& g = context.state.apparentGeocentric;
    SkyPlace p{g.longitudeRad, g.latitudeRad, g.radiusAu, u.status == SolarSystemStatus::kComputed};
    p.valid = p.valid && std::isfinite(p.raRad) && std::isfinite(p.decRad);
    return p;
  };
  return track;
}

// Works in both directions from the epoch; a distance of exactly the limit does not count as
// stale.
bool orbitStale(const MpcOrbit& orbit, double jd) { return std::fabs(jd - orbit.epochJd) > kOrbitStaleDays; }

}  // namespace vyr::ephem
