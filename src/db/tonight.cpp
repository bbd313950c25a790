/*
 * Works out which objects are worth observing in a night's dark window and writes the result as
 * list or CSV lines. The readers turn table records and orbits into PlanObjects and the log into a
 * map from name to latest date; planNight filters these and adds a line for each object that gets
 * high enough, and sortPlan and the line writers then work on that Plan. A Plan points to the
 * caller's object vector and its lines hold indexes into it, so the vector must outlive the plan
 * and keep its order. Instants are carried as UT Julian dates, with NaN for an event that does not
 * happen, and become local time when written as text.
 */
#include "db/tonight.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <limits>

#include "coord/coordtext.h"
#include "ephem/angles.h"
#include "ephem/apparent.h"
#include "ephem/timescales.h"

namespace vyr::db {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// "%y%m%d" as a number that orders across the century: years 70-99 are 1970-1999.
long dateKey(std::string_view obdate) {
  // A date that is blank or cut short gives -1, below any dated entry, so it never replaces a real
  // date. "991231" becomes 19991231 and "050102" becomes 20050102, which compare in the right
  // order although the raw texts do not.
  if (obdate.size() < 6) return -1;
  const long v = leadingInteger(obdate.substr(0, 6));
  return (v / 10000 < 70 ? 20000000 : 19000000) + v;
}

double separationDeg(const ephem::SkyPlace& a, const ephem::SkyPlace& b) {
  const double c = std::sin(a.decRad) * std::sin(b.decRad) +
                   std::cos(a.decRad) * std::cos(b.decRad) * std::cos(a.raRad - b.raRad);
  // Rounding can push the cosine just past 1 for two places that nearly coincide, and acos would
  // then give NaN; the clamp prevents that.
  return std::acos(std::clamp(c, -1.0, 1.0)) * ephem::kRadToDeg;
}

// The slots past the count are not events, so an empty list has to give NaN and not slots[0].
double first(const std::array<double, 2>& slots, int count) { return count > 0 ? slots[0] : kNaN; }

std::string trimmed(const char* text) {
  std::string s(text);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

}  // namespace

// Walks the log by record number, which moves the table's current record, and loads into texts of
// its own so that the shared logFields() stay as they were. A record that cannot be reached ends
// the walk, and the entries read so far are returned.
Observations readObservations(LogTable& log) {
  Observations out;
  if (!log.isOpen()) return out;
  LogFields texts{};
  const long count = xbase::d4recCount(*log.table);
  for (long r = 1; r <= count; ++r) {
    if (xbase::d4go(*log.table, r) != 0) break;
    if (xbase::d4deleted(*log.table)) continue;
    loadLogFields(log, texts);
    // Trimmed the same way as PlanObject::name, because planNight looks objects up in this map by
    // exact match.
    const std::string name = trimmed(texts.OBINDX);
    if (name.empty()) continue;
    const std::string date = trimmed(texts.OBDATE);
    // The first entry of a name inserts it even without a date, so an object with undated entries
    // still counts as observed; later entries replace the date when theirs is newer.
    auto [it, inserted] = out.try_emplace(name, date);
    if (!inserted && dateKey(date) > dateKey(it->second)) it->second = date;
  }
  return out;
}

// Leaves the table on the last record reached and `texts` holding the last one loaded, so a caller
// passing shared texts must reload them afterwards.
std::vector<PlanObject> readPlanObjects(ObjectTable& table, ObjectFields& texts) {
  std::vector<PlanObject> out;
  if (!table.isOpen()) return out;
  const long count = xbase::d4recCount(*table.table);
  out.reserve(static_cast<std::size_t>(std::max(0L, count)));
  for (long r = 1; r <= count; ++r) {
    if (xbase::d4go(*table.table, r) != 0) break;
    if (xbase::d4deleted(*table.table)) continue;
    loadObjectFields(table, texts);
    PlanObject o;
    o.recordNumber = static_cast<std::int32_t>(r);
    o.name = trimmed(texts.DNAME1);
    o.commonName = trimmed(texts.DCOMON);
    o.constellation = trimmed(texts.DCON);
    o.displayType = texts.DDSPLY[0];
    o.raHours = coord::parseRa(texts.DRA);
    o.decDegrees = coord::parseDec(texts.DDEC);
    o.magnitude = static_cast<float>(leadingDecimal(std::string_view(texts.DMAG1).substr(0, 4)));
    out.push_back(std::move(o));
  }
  return out;
}

std::vector<PlanObject> orbitPlanObjects(const std::vector<ephem::MpcOrbit>& orbits) {
  std::vector<PlanObject> out;
  for (const ephem::MpcOrbit& orbit : orbits) {
    PlanObject o;
    o.name = orbit.name;
    o.commonName = orbit.kind == ephem::OrbitKind::kComet ? "comet" : "minor planet";
    o.displayType = '*';
    // Each plan object gets its own copy of the orbit, so the result does not depend on the life
    // of `orbits`; copies of the PlanObject then share that one.
    o.orbit = std::make_shared<const ephem::MpcOrbit>(orbit);
    out.push_back(std::move(o));
  }
  return out;
}

Plan planNight(ephem::EphemerisContext& context, const PlanSite& where, const std::vector<PlanObject>& objects,
               const PlanRequest& request, const Observations& observations) {
  using namespace vyr::ephem;
  Plan plan;
  plan.objects = &objects;
  plan.night = computeNight(context, where.site, where.date, where.utcOffsetMinutes);
  const Night& night = plan.night;
  // Without a dark window there is nothing to rank: the plan goes back with its night and objects
  // set but no lines.
  if (night.darkKind == DarkKind::kNone) return plan;

  const HorizonDay day = makeHorizonDay(where.site, night.startJdUt);
  const double a = night.darkStart, b = night.darkEnd, middle = 0.5 * (a + b);
  EphemerisTime time;
  setEphemerisTime(time, middle);
  // Computed once for the middle of the window and used for all fixed objects, whose places change
  // too little in one night to need it again.
  const FrameRotationCache rotation = frameRotation(context.state, time.tdt);
  const Track moonTrack = solarSystemTrack(context, SolarSystemBody::kMoon);
  const SkyPlace moon = moonTrack.placeAt(middle);

  for (std::size_t i = 0; i < objects.size(); ++i) {
    const PlanObject& o = objects[i];
    const std::string_view constellation = o.constellation;
    // Solar system bodies are stored under '*' and recognized by name. An object with its own
    // orbit skips the lookup, so a minor planet cannot be taken for a major body of the same name;
    // a '*' name that is not recognized is handled as a fixed object.
    const SolarSystemBody body =
        o.displayType == '*' && !o.orbit ? solarSystemBodyFromName(o.name) : SolarSystemBody::kNone;
    if (body == SolarSystemBody::kEarth) continue;  // the observer's own planet
    const bool moving = body != SolarSystemBody::kNone || o.orbit != nullptr;
    float ra = o.raHours, dec = o.decDegrees, magnitude = o.magnitude;
    Track track;
    SkyPlace place;
    if (moving) {
      // The compute calls below take no time argument, so the instant is set in the context before
      // each of them.
      setEphemerisTime(context.state.time, middle);
      const SolarSystemUpdate u = o.orbit ? computeOrbitBody(context, *o.orbit, where.site)
                                          : computeSolarSystemBody(context, body, where.site);
      if (u.status != SolarSystemStatus::kComputed) continue;
      ra = u.j2000Place.raHours;
      dec = u.j2000Place.decDegrees;
      magnitude = u.place.magnitude;
    }
    // Filtering comes before the track and the rise and set search, so rejected objects cost
    // little. For moving bodies it sees the position and magnitude just computed, not the stored
    // ones.
    if (!passesFilter(request.filter, constellation, ra, dec, magnitude, o.displayType)) continue;
    const auto seen = observations.find(o.name);
    if (request.notObservedOnly && seen != observations.end()) continue;
    if (moving) {
      track = o.orbit ? orbitTrack(context, *o.orbit) : solarSystemTrack(context, body);
      place = track.placeAt(middle);
    } else {
      place = placeOfDate(rotation, ra, dec);
      if (!place.valid) continue;
      track = fixedTrack(place.raRad, place.decRad);
    }
    const RiseTransitSet r = riseTransitSet(track, day);
    auto altitudeAt = [&](double jd) {
      // A moving body is placed anew for each instant asked for; a fixed one keeps its single
      // place and just the sky turns.
      return altitudeDeg(day, moving ? track.placeAt(jd) : place, jd);
    };
    // Highest in the dark window: at a transit inside it, else at the nearer end.
    double best = kNaN, bestAltitude = -90.0;
    for (int k = 0; k < r.transitCount; ++k) {
      if (r.transit[k] >= a && r.transit[k] <= b) {
        best = r.transit[k];
        bestAltitude = altitudeAt(best);
        break;
      }
    }
    if (std::isnan(best)) {
      // With no transit inside the window the higher end wins. For a dark window from 22:00 to
      // 04:00 and a transit at 20:00, the object is already sinking, so the best time is 22:00;
      // equal altitudes also choose the start.
      const double ha = altitudeAt(a), hb = altitudeAt(b);
      best = ha >= hb ? a : b;
      bestAltitude = std::max(ha, hb);
    }
    // Written as a negated >= so that a NaN altitude is dropped as well; a plain < would let it
    // through.
    if (!(bestAltitude >= request.minAltitudeDeg)) continue;
    PlanLine line;
    line.object = static_cast<std::int32_t>(i);
    line.dayCase = r.dayCase;
    line.rise = first(r.rise, r.riseCount);
    line.transit = first(r.transit, r.transitCount);
    line.set = first(r.set, r.setCount);
    line.bestJd = best;
    line.bestAltitudeDeg = bestAltitude;
    line.nowAltitudeDeg = altitudeAt(where.nowJdUt);
    // Both places are those at the middle of the dark window, so the distance is one value for the
    // night, not that at the best time.
    line.moonDistanceDeg = moon.valid ? separationDeg(place, moon) : kNaN;
    line.magnitude = magnitude;
    // The conditional covers the rest of the expression: an orbit answers for itself, another
    // moving body always counts as known, and just fixed objects go through magnitudeKnown.
    line.magnitudeKnown = o.orbit ? o.orbit->hasMagnitude : moving || magnitudeKnown(o.displayType, magnitude);
    if (seen != observations.end()) {
      line.observed = true;
      line.lastObserved = seen->second;
    }
    line.staleElements = o.orbit && orbitStale(*o.orbit, middle);
    line.raHours = ra;
    line.decDegrees = dec;
    plan.lines.push_back(std::move(line));
  }
  return plan;
}

// Needs a plan whose `objects` is set, as planNight leaves it. Unknown magnitudes and missing
// transits get infinity as their key, which puts them last; a NaN key would break the strict
// ordering that stable_sort requires.
void sortPlan(Plan& plan, PlanSort sort) {
  const std::vector<PlanObject>& objects = *plan.objects;
  auto key = [&](const PlanLine& l) -> double {
    switch (sort) {
      case PlanSort::kBestTime: return l.bestJd;
      case PlanSort::kMagnitude: return l.magnitudeKnown ? l.magnitude : std::numeric_limits<double>::infinity();
      case PlanSort::kTransit: return std::isnan(l.transit) ? std::numeric_limits<double>::infinity() : l.transit;
      case PlanSort::kName: return 0.0;
    }
    return 0.0;
  };
  if (sort == PlanSort::kName) {
    std::stable_sort(plan.lines.begin(), plan.lines.end(), [&](const PlanLine& x, const PlanLine& y) {
      return objects[x.object].name < objects[y.object].name;
    });
  } else {
    // Ties (many objects are best at the start of the dark window) go brightest first.
    std::stable_sort(plan.lines.begin(), plan.lines.end(), [&](const PlanLine& x, const PlanLine& y) {
      const double kx = key(x), ky = key(y);
      return kx != ky ? kx < ky : x.magnitude < y.magnitude;
    });
  }
}

bool magnitudeKnown(char displayType, float magnitude) {
  // Zero doubles as "no value" except for the digit types, which are stars and can really have
  // magnitude 0.0: type 'G' with 0.0 is unknown, type '3' with 0.0 is known.
  return magnitude != 0.0f || (displayType >= '0' && displayType <= '9');
}

const char* planTypeWord(char displayType) {
  switch (displayType) {
    case '*': return "Solar";
    case 'A': return "Aster";
    case 'B': return "BrNeb";
    case 'C': return "GlobC";
    case 'D': return "DkNeb";
    case 'G': return "Galxy";
    case 'O': return "OpenC";
    case 'P': return "PlNeb";
    case 'Q': return "Quasr";
    case 'X': return "NonEx";
    default: return displayType >= '0' && displayType <= '9' ? "Star" : "?";
  }
}

// The column starts follow the widths in planLineText's format, such as 18 characters and a blank
// before COMMON; change both together.
const char* const kPlanHeader =
    "NAME               COMMON           TYPE    MAG CON RISE  TRAN  SET   BEST  ALT NOW MOON OBSERVED";

namespace {

// The time is tested before the day case because an object that is always up still has a transit
// to show; "up" and "down" stand in for missing events.
std::string eventText(const Plan& plan, const PlanLine& l, double jd) {
  if (std::isnan(jd)) {
    if (l.dayCase == ephem::DayCase::kAlwaysUp) return "up";
    if (l.dayCase == ephem::DayCase::kNeverUp) return "down";
  }
  return ephem::localTimeText(jd, plan.night.utcOffsetMinutes);
}

// The date of the latest entry, "*" for entries without a date (as the selection list
// shows them), "-" for none.
std::string observedText(const PlanLine& l) {
  if (!l.observed) return "-";
  return l.lastObserved.empty() ? "*" : l.lastObserved;
}

}  // namespace

std::string planLineText(const Plan& plan, const PlanLine& l) {
  const PlanObject& o = (*plan.objects)[l.object];
  const int z = plan.night.utcOffsetMinutes;
  char magnitude[16] = "    -";
  if (l.magnitudeKnown) std::snprintf(magnitude, sizeof magnitude, "%5.1f", l.magnitude);
  // The warning takes the place of the common name, so it shows without a column of its own.
  const std::string common = l.staleElements ? "old elements" : o.commonName;
  char text[200];
  // Each text column is both padded and cut (%-18.18s), so a long name cannot shift the columns
  // after it. The strings made in the arguments live until the call ends, so their c_str()
  // pointers hold.
  std::snprintf(text, sizeof text, "%-18.18s %-16.16s %-5.5s %5.5s %-3.3s %-5.5s %-5.5s %-5.5s %-5.5s %3.0f %3.0f %4.0f %s",
                o.name.c_str(), common.c_str(), planTypeWord(o.displayType), magnitude,
                o.constellation.c_str(), eventText(plan, l, l.rise).c_str(), eventText(plan, l, l.transit).c_str(),
                eventText(plan, l, l.set).c_str(), ephem::localTimeText(l.bestJd, z).c_str(), l.bestAltitudeDeg,
                l.nowAltitudeDeg, l.moonDistanceDeg, observedText(l).c_str());
  return text;
}

std::string riseTransitSetLine(ephem::EphemerisContext& context, const ephem::SiteConstants& site,
                               const PlanObject& o, double jdUt, int utcOffsetMinutes) {
  using namespace vyr::ephem;
  const double localJd = jdUt + utcOffsetMinutes / 1440.0;
  // Julian days change at noon, so midnight falls on .5. With an offset of 120 minutes, jdUt
  // 2460000.40 is local 2460000.483; the floor gives 2459999, local midnight is 2459999.5, and
  // taking the offset off again gives 2459999.417 UT.
  const double start = std::floor(localJd - 0.5) + 0.5 - utcOffsetMinutes / 1440.0;  // local midnight, UT
  const HorizonDay day = makeHorizonDay(site, start);
  const SolarSystemBody body =
      o.displayType == '*' && !o.orbit ? solarSystemBodyFromName(o.name) : SolarSystemBody::kNone;
  if (body == SolarSystemBody::kEarth) return "";
  Track track;
  if (o.orbit) {
    track = orbitTrack(context, *o.orbit);
  } else if (body != SolarSystemBody::kNone) {
    track = solarSystemTrack(context, body);
  } else {
    EphemerisTime time;
    // Local noon, the middle of the day being described, serves as the one instant for a fixed
    // object's place.
    setEphemerisTime(time, start + 0.5);
    const SkyPlace p = placeOfDate(frameRotation(context.state, time.tdt), o.raHours, o.decDegrees);
    track = fixedTrack(p.raRad, p.decRad);
  }
  const RiseTransitSet r = riseTransitSet(track, day);
  // Joins the day's events with commas, since a day can hold two of a kind, and shows "--:--" when
  // there are none.
  auto times = [&](const std::array<double, 2>& slots, int count) {
    std::string t;
    for (int i = 0; i < count; ++i) t += (i ? ", " : "") + localTimeText(slots[i], utcOffsetMinutes);
    return t.empty() ? std::string("--:--") : t;
  };
  std::string transit = "Transit " + times(r.transit, r.transitCount);
  char altitude[32];
  if (r.transitCount > 0) {
    std::snprintf(altitude, sizeof altitude, " (%.0f deg)", r.transitAltitudeDeg);
    transit += altitude;
  }
  // Rise and set are left out when the object stays on one side of the horizon all day; the
  // transit is still given.
  switch (r.dayCase) {
    case DayCase::kAlwaysUp: return "Always up   " + transit;
    case DayCase::kNeverUp: return "Never rises   " + transit;
    case DayCase::kRisesOrSets: break;
  }
  return "Rise " + times(r.rise, r.riseCount) + "   " + transit + "   Set " + times(r.set, r.setCount);
}

// Names the 13 columns in the order planCsvLine writes them; the four from `best` to
// `moon_distance` come from its `numbers` buffer.
const char* const kPlanCsvHeader =
    "name,common,type,magnitude,constellation,rise,transit,set,best,best_altitude,altitude_now,moon_distance,"
    "last_observed";

namespace {

// A CSV field: quoted when it holds a comma, a quote or a line break; a leading = + - @
// is kept from being read as a formula by a spreadsheet by a leading quote mark.
std::string csvField(std::string_view s) {
  std::string v(s);
  // A minus sign before a digit is left alone, as is a lone "-", so "-5" stays a number while
  // "-A1" gets the mark. This runs before the quoting, so the mark ends up inside the quotes:
  // =A1,B1 becomes "'=A1,B1".
  if (!v.empty() && (v[0] == '=' || v[0] == '+' || v[0] == '@' || (v[0] == '-' && v.size() > 1 && !std::isdigit(static_cast<unsigned char>(v[1])))))
    v.insert(v.begin(), '\'');
  if (v.find_first_of(",\"\r\n") == std::string::npos) return v;
  std::string q = "\"";
  for (char c : v) {
    if (c == '"') q += '"';
    q += c;
  }
  return q + "\"";
}

}  // namespace

// Unlike the list line, an unknown magnitude and an object never observed give empty fields
// instead of "-"; an observed one without a date still gives "*". The line carries no line break.
std::string planCsvLine(const Plan& plan, const PlanLine& l) {
  const PlanObject& o = (*plan.objects)[l.object];
  const int z = plan.night.utcOffsetMinutes;
  char numbers[160];
  std::snprintf(numbers, sizeof numbers, "%s,%.1f,%.1f,%.1f", ephem::localTimeText(l.bestJd, z).c_str(),
                l.bestAltitudeDeg, l.nowAltitudeDeg, l.moonDistanceDeg);
  char magnitude[16] = "";
  if (l.magnitudeKnown) std::snprintf(magnitude, sizeof magnitude, "%.1f", l.magnitude);
  return csvField(o.name) + "," + csvField(l.staleElements ? "old elements" : o.commonName) + "," + planTypeWord(o.displayType) + "," + magnitude + "," +
         csvField(o.constellation) + "," + eventText(plan, l, l.rise) + "," + eventText(plan, l, l.transit) + "," +
         eventText(plan, l, l.set) + "," + numbers + "," + (l.observed ? observedText(l) : std::string());
}

}  // namespace vyr::db
