// The night of a local date at a site: sunset and sunrise, the three twilights, the dark
// window, the Moon's rise and set, its phase, and the dark hours without the Moon. The
// night runs from local noon of the date to local noon of the next day, so its dusk comes
// before its dawn; the local day is the site's zone given as a fixed offset from UT.
//
//   vyr::ephem::EphemerisContext context;
//   const vyr::ephem::Night n = vyr::ephem::computeNight(context, site, {2026, 12, 30}, 60);
//   for (const std::string& line : nightReport(n)) print(line);
//
// Thread: the caller's; uses only `context`, which the caller owns.
#pragma once

#include <string>
#include <vector>

#include "ephem/riseset.h"
#include "ephem/solarsystem.h"

namespace vyr::ephem {

struct LocalDate {
  int year = 2000, month = 1, day = 1;
};

// A moving track of a body of the name table, computed in `context` (kept by reference).
// The place is the apparent geocentric place of date that the reduction reaches before its
// topocentric stage.
Track solarSystemTrack(EphemerisContext& context, SolarSystemBody body);

// Where the dark window comes from.
enum class DarkKind {
  kAstronomical,  // the Sun below -18 degrees
  kNautical,      // no astronomical darkness: the Sun below -12
  kCivil,         // only civil twilight: below -6
  kSunset,        // the Sun sets but never reaches -6: from sunset to sunrise
  kNone,          // the Sun does not set
};

struct Night {
  LocalDate date;
  int utcOffsetMinutes = 0;
  double startJdUt = 0.0;  // local noon of the date, UT; the night ends a day later
  RiseTransitSet sun, civil, nautical, astronomical, moon;
  // The night's instants (UT Julian dates, NaN when there is none): the first downward
  // crossing of each altitude and the first upward crossing after it.
  double sunset, sunrise, civilDusk, civilDawn, nauticalDusk, nauticalDawn, astronomicalDusk,
      astronomicalDawn;
  DarkKind darkKind = DarkKind::kNone;
  double darkStart, darkEnd;  // the dark window; NaN with kNone
  double moonPhaseValue = 0.0;   // at local midnight: 0 full, 2 last quarter, 4 new, 6 first quarter
  double moonElongationDeg = 0.0;  // east of the Sun, 0..360
  double moonIlluminated = 0.0;    // fraction of the disk lit, 0..1
  double moonFreeDarkHours = 0.0;  // hours of the dark window with the Moon below its horizon
};

// The night of a local date; utcOffsetMinutes is local time minus UT.
Night computeNight(EphemerisContext& context, const SiteConstants& site, LocalDate date,
                   int utcOffsetMinutes);

// "New Moon", "Waxing Crescent", "First Quarter", "Waxing Gibbous", "Full Moon", "Waning
// Gibbous", "Last Quarter" or "Waning Crescent", by eighths of elongation.
const char* moonPhaseName(double elongationDeg);

// Local clock text "HH:MM" of a UT Julian date; "--:--" for NaN.
std::string localTimeText(double jdUt, int utcOffsetMinutes);

// The night in words, one line each ("Sunset 16:05", "No astronomical darkness tonight", ...).
std::vector<std::string> nightReport(const Night& night);

}  // namespace vyr::ephem
