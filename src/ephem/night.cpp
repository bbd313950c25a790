/*
 * Works out the dusk, dawn, dark window and Moon conditions of one local night and puts them into
 * words. computeNight searches the Sun's and Moon's tracks for crossings, reduces each set of Sun
 * crossings to a dusk and dawn pair, and takes the deepest darkness that occurs as the dark
 * window. The Moon's hours below its rising altitude are then summed over that window. Both tracks
 * compute in the one caller-owned context and move its time, so its time and state after the call
 * are not those from before it. nightReport and localTimeText work only from finished values.
 */
#include "ephem/night.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "ephem/angles.h"
#include "ephem/timescales.h"

namespace vyr::ephem {

namespace {

// Marks an instant that does not occur. It must be tested with isnan, since NaN compares unequal
// even to itself.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TrackKind kindOf(SolarSystemBody body) {
  switch (body) {
    case SolarSystemBody::kSun: return TrackKind::kSun;
    case SolarSystemBody::kMoon: return TrackKind::kMoon;
    default: return TrackKind::kPlanet;
  }
}

// The first downward crossing and the first upward crossing after it; a Sun that is below
// the altitude at the start (dark already at local noon, far north in winter) starts the
// interval at the start, one that never comes back up ends it at the end.
void duskAndDawn(const RiseTransitSet& r, double start, double& dusk, double& dawn) {
  dusk = kNaN;
  dawn = kNaN;
  if (r.dayCase == DayCase::kNeverUp) {
    dusk = start;
    dawn = start + 1.0;
    return;
  }
  // Both ends stay NaN here, which is how computeNight learns that this depth of darkness is not
  // reached.
  if (r.dayCase == DayCase::kAlwaysUp) return;
  if (r.setCount > 0) {
    dusk = r.set[0];
    for (int i = 0; i < r.riseCount; ++i) {
      // A rise before the dusk belongs to the previous darkness and is skipped.
      if (r.rise[i] > dusk) {
        dawn = r.rise[i];
        break;
      }
    }
    if (std::isnan(dawn)) dawn = start + 1.0;
  } else if (r.riseCount > 0) {
    dusk = start;
    dawn = r.rise[0];
  }
}

// Hours of [a, b] with the Moon below its standard altitude.
double moonFreeHours(const Track& moon, const HorizonDay& day, const RiseTransitSet& r, double a, double b) {
  // The negated test also returns zero when either end is NaN.
  if (!(b > a)) return 0.0;
  const SkyPlace p = moon.placeAt(a);
  // The crossings tell only when the Moon changes sides, so its side at the start is computed
  // directly. An invalid place counts as not up.
  bool up = p.valid && altitudeDeg(day, p, a) >= moonRiseAltitudeDeg(p.distanceAu);
  std::vector<std::pair<double, bool>> events;  // time, up after it
  for (int i = 0; i < r.riseCount; ++i) events.emplace_back(r.rise[i], true);
  for (int i = 0; i < r.setCount; ++i) events.emplace_back(r.set[i], false);
  // Rises and sets come in separate lists; the sum below needs them merged in time order.
  std::sort(events.begin(), events.end());
  double free = 0.0, from = a;
  for (const auto& [t, upAfter] : events) {
    // A crossing at or before the start is already contained in the starting state. For a window
    // from 0 to 0.5 day with the Moon up until it sets at 0.2, nothing is added at the set, then
    // 0.5 - 0.2 = 0.3 day at the end, or 7.2 hours.
    if (t <= a || t >= b) continue;
    if (!up) free += t - from;
    up = upAfter;
    from = t;
  }
  if (!up) free += b - from;
  return free * 24.0;
}

}  // namespace

// The returned track must not outlive the context. The time has to be set before the computation,
// and the place is read from the context's state afterwards; a failed computation or a coordinate
// that is not finite yields an invalid place.
Track solarSystemTrack(EphemerisContext& context, SolarSystemBody body) {
  Track track;
  track.kind = kindOf(body);
  // The site only feeds the topocentric stage, which the track does not use.
  track.placeAt = [&context, body, geocentre = makeSiteConstants(0.0, 0.0)](double jdUt) {
    setEphemerisTime(context.state.time, jdUt);
    const SolarSystemUpdate u = computeSolarSystemBody(context, body, geocentre);
    const PolarPosition& g = context.state.apparentGeocentric;
    SkyPlace p{g.longitudeRad, g.latitudeRad, g.radiusAu, u.status == SolarSystemStatus::kComputed};
    p.valid = p.valid && std::isfinite(p.raRad) && std::isfinite(p.decRad);
    return p;
  };
  return track;
}

Night computeNight(EphemerisContext& context, const SiteConstants& site, LocalDate date, int utcOffsetMinutes) {
  Night n;
  n.date = date;
  n.utcOffsetMinutes = utcOffsetMinutes;
  // Half a day added to the date is local noon, and subtracting the offset turns it into UT: at
  // +60 minutes, 12:00 local becomes 11:00 UT.
  n.startJdUt = julianDateFromCalendar(date.year, date.month, date.day + 0.5) - utcOffsetMinutes / 1440.0;
  const HorizonDay day = makeHorizonDay(site, n.startJdUt);
  const Track sun = solarSystemTrack(context, SolarSystemBody::kSun);
  const Track moon = solarSystemTrack(context, SolarSystemBody::kMoon);
  n.sun = riseTransitSet(sun, day);
  n.civil = riseTransitSet(sun, day, kCivilTwilightDeg);
  n.nautical = riseTransitSet(sun, day, kNauticalTwilightDeg);
  n.astronomical = riseTransitSet(sun, day, kAstronomicalTwilightDeg);
  n.moon = riseTransitSet(moon, day);
  duskAndDawn(n.sun, n.startJdUt, n.sunset, n.sunrise);
  duskAndDawn(n.civil, n.startJdUt, n.civilDusk, n.civilDawn);
  duskAndDawn(n.nautical, n.startJdUt, n.nauticalDusk, n.nauticalDawn);
  duskAndDawn(n.astronomical, n.startJdUt, n.astronomicalDusk, n.astronomicalDawn);

  n.darkStart = n.darkEnd = kNaN;
  // Tried from darkest to lightest. If the Sun gets no lower than -15 degrees, the astronomical
  // pair is NaN and the nautical one is used. Only the dusk needs testing, because duskAndDawn
  // sets a dawn whenever it sets a dusk.
  if (!std::isnan(n.astronomicalDusk)) {
    n.darkKind = DarkKind::kAstronomical;
    n.darkStart = n.astronomicalDusk;
    n.darkEnd = n.astronomicalDawn;
  } else if (!std::isnan(n.nauticalDusk)) {
    n.darkKind = DarkKind::kNautical;
    n.darkStart = n.nauticalDusk;
    n.darkEnd = n.nauticalDawn;
  } else if (!std::isnan(n.civilDusk)) {
    n.darkKind = DarkKind::kCivil;
    n.darkStart = n.civilDusk;
    n.darkEnd = n.civilDawn;
  } else if (!std::isnan(n.sunset)) {
    n.darkKind = DarkKind::kSunset;
    n.darkStart = n.sunset;
    n.darkEnd = n.sunrise;
  } else {
    n.darkKind = DarkKind::kNone;
  }

  // The phase at local midnight.
  setEphemerisTime(context.state.time, n.startJdUt + 0.5);
  // The tracks have moved the context's time during the searches, which is why it is set again
  // just before this call.
  const SolarSystemUpdate m = computeSolarSystemBody(context, SolarSystemBody::kMoon, makeSiteConstants(0.0, 0.0));
  n.moonPhaseValue = m.moonPhaseValue;
  // One unit of phase value is 45 degrees, and the 180 moves the zero from full to new Moon: 0
  // gives 180, 4 gives 360 and so 0, 6 gives 450 and so 90 at first quarter.
  n.moonElongationDeg = std::fmod(45.0 * n.moonPhaseValue + 180.0, 360.0);
  // Gives 0 at elongation 0, one half at 90 and 1 at 180 degrees.
  n.moonIlluminated = 0.5 * (1.0 - std::cos(n.moonElongationDeg * kDegToRad));
  if (n.darkKind != DarkKind::kNone)
    n.moonFreeDarkHours = moonFreeHours(moon, day, n.moon, n.darkStart, n.darkEnd);
  return n;
}

const char* moonPhaseName(double elongationDeg) {
  static const char* const kNames[] = {"New Moon",  "Waxing Crescent", "First Quarter", "Waxing Gibbous",
                                       "Full Moon", "Waning Gibbous",  "Last Quarter",  "Waning Crescent"};
  // Adding half an eighth centres each name on its phase: 350 becomes 372.5, wraps to 12.5 and is
  // still "New Moon".
  double e = std::fmod(elongationDeg + 22.5, 360.0);
  // fmod keeps the sign of its argument, so -30 gives -7.5 and then 352.5, the last eighth. A tiny
  // negative value can round up to exactly 360 here, which the clamp below keeps inside the table.
  if (e < 0.0) e += 360.0;
  const int i = std::clamp(static_cast<int>(e / 45.0), 0, 7);
  return kNames[i];
}

std::string localTimeText(double jdUt, int utcOffsetMinutes) {
  if (!std::isfinite(jdUt)) return "--:--";
  // Round to the minute first, so 20:59:59.7 reads 21:00.
  const double local = jdUt + 0.5 + utcOffsetMinutes / 1440.0;
  // Julian dates change at noon, so the added half day makes the fraction count from midnight. A
  // date fraction of 0.25 at +60 minutes gives 0.25 + 0.5 + 0.0417 = 0.7917 day, or 1140 minutes:
  // 19:00.
  long long minutes = std::llround((local - std::floor(local)) * 1440.0);
  // 23:59:40 rounds to 1440 minutes, which must read 00:00 and not 24:00.
  if (minutes >= 1440) minutes -= 1440;
  char text[8];
  std::snprintf(text, sizeof text, "%02d:%02d", static_cast<int>(minutes / 60), static_cast<int>(minutes % 60));
  return text;
}

std::vector<std::string> nightReport(const Night& n) {
  std::vector<std::string> out;
  const int z = n.utcOffsetMinutes;
  auto t = [z](double jd) { return localTimeText(jd, z); };
  // Chooses between a fixed sentence and a pair of times. The day case is tested first because
  // duskAndDawn gives a Sun that is never up artificial ends at the night's limits, which should
  // not be printed as twilight times.
  auto pair = [&](const char* what, const RiseTransitSet& r, double dusk, double dawn, const char* always,
                  const char* never) {
    if (r.dayCase == DayCase::kAlwaysUp) {
      out.push_back(always);
    } else if (r.dayCase == DayCase::kNeverUp) {
      out.push_back(never);
    } else {
      out.push_back(std::string(what) + " " + t(dusk) + " - " + t(dawn));
    }
  };
  if (n.sun.dayCase == DayCase::kAlwaysUp) {
    out.push_back("The Sun does not set");
  } else if (n.sun.dayCase == DayCase::kNeverUp) {
    out.push_back("The Sun does not rise");
  } else {
    out.push_back("Sunset " + t(n.sunset) + ", sunrise " + t(n.sunrise));
  }
  pair("Civil twilight ends/begins", n.civil, n.civilDusk, n.civilDawn, "No civil darkness (the Sun stays above -6 degrees)",
       "The Sun stays below -6 degrees all night");
  pair("Nautical twilight ends/begins", n.nautical, n.nauticalDusk, n.nauticalDawn,
       "No nautical darkness (the Sun stays above -12 degrees)", "The Sun stays below -12 degrees all night");
  pair("Astronomical twilight ends/begins", n.astronomical, n.astronomicalDusk, n.astronomicalDawn,
       "No astronomical darkness tonight", "Astronomical darkness all night");
  switch (n.darkKind) {
    case DarkKind::kAstronomical: out.push_back("Dark " + t(n.darkStart) + " - " + t(n.darkEnd)); break;
    case DarkKind::kNautical:
      out.push_back("Darkest (nautical twilight) " + t(n.darkStart) + " - " + t(n.darkEnd));
      break;
    case DarkKind::kCivil: out.push_back("Darkest (civil twilight) " + t(n.darkStart) + " - " + t(n.darkEnd)); break;
    case DarkKind::kSunset: out.push_back("Darkest (the Sun below the horizon) " + t(n.darkStart) + " - " + t(n.darkEnd)); break;
    case DarkKind::kNone: out.push_back("No dark sky tonight"); break;
  }
  if (n.moon.dayCase == DayCase::kAlwaysUp) {
    out.push_back("The Moon stays up");
  } else if (n.moon.dayCase == DayCase::kNeverUp) {
    out.push_back("The Moon does not rise");
  } else {
    std::string line;
    // Rises are listed before sets whatever their order in time. The empty-line test gives the
    // capital to whichever entry comes first, so a night with only a set starts with "Moonset".
    for (int i = 0; i < n.moon.riseCount; ++i) line += (line.empty() ? "Moonrise " : ", moonrise ") + t(n.moon.rise[i]);
    for (int i = 0; i < n.moon.setCount; ++i) line += (line.empty() ? "Moonset " : ", moonset ") + t(n.moon.set[i]);
    out.push_back(line);
  }
  char phase[96];
  std::snprintf(phase, sizeof phase, "%s, %.0f%% lit", moonPhaseName(n.moonElongationDeg), 100.0 * n.moonIlluminated);
  out.push_back(phase);
  // With no dark window the hours were never computed and still hold their initial zero, so the
  // line is left out.
  if (n.darkKind != DarkKind::kNone) {
    char free[64];
    std::snprintf(free, sizeof free, "Dark without the Moon: %.1f h", n.moonFreeDarkHours);
    out.push_back(free);
  }
  return out;
}

}  // namespace vyr::ephem
