// Rise, transit and set of the Sun, Moon, planets and stars, and the Sun's twilight
// crossings, against Swiss Ephemeris (its JPL-derived files) at sites from 60 S to 65 N
// over a year. The reference is asked with the same definitions: true altitudes without
// refraction (SE_BIT_NO_REFRACTION) at the standard altitude as the horizon height, the
// centre of the disc for the Sun, planets and twilight, the Moon's upper limb at -34' seen
// from the site (which is what 0.7275 parallax - 34' for the centre seen from the
// geocentre means).
#include <gtest/gtest.h>
#include <swephexp.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "ephem/angles.h"
#include "ephem/apparent.h"
#include "ephem/night.h"
#include "ephem/riseset.h"
#include "ephem/timescales.h"

namespace vyr::ephem {
namespace {

constexpr char kEphePath[] = "/usr/share/libswe/ephe";

struct Site {
  const char* name;
  double lat, eastLon;
};
constexpr Site kSites[] = {
    {"60 S", -60.0, -45.0}, {"Cape Town", -33.92, 18.42}, {"Quito", -0.18, -78.47},
    {"Austin", 30.27, -97.74}, {"Greenwich", 51.48, 0.0}, {"Helsinki", 60.17, 24.94},
    {"65 N", 65.0, -147.7},
};

// The first event of `rsmi` after jd (UT), or NaN when the reference finds none (it returns
// -2 for a body that stays above or below the horizon height).
double sweEvent(double jd, int ipl, const char* star, int rsmi, const Site& s, double horizonDeg) {
  double geopos[3] = {s.eastLon, s.lat, 0.0};
  double tret[10] = {};
  char err[AS_MAXCH] = "";
  char name[64] = "";
  if (star) std::snprintf(name, sizeof name, "%s", star);
  const int32 r = swe_rise_trans_true_hor(jd, ipl, star ? name : nullptr, SEFLG_SWIEPH, rsmi, geopos, 1013.25, 10.0,
                                          horizonDeg, tret, err);
  EXPECT_GE(r, -2) << err;
  return r == 0 ? tret[0] : std::nan("");
}

// All of the reference's events of one kind in [start, start + 1).
std::vector<double> sweEvents(double start, int ipl, const char* star, int rsmi, const Site& s, double h) {
  std::vector<double> out;
  double t = start;
  for (int i = 0; i < 4; ++i) {
    const double e = sweEvent(t, ipl, star, rsmi, s, h);
    if (!(e < start + 1.0)) break;
    out.push_back(e);
    t = e + 1.0 / 1440.0;
  }
  return out;
}

std::vector<double> ours(const std::array<double, 2>& slots, int count) {
  return std::vector<double>(slots.begin(), slots.begin() + count);
}

struct Compared {
  double worstSeconds = 0.0;
  int events = 0;
  std::string failures;
};

// Events within two minutes of the span's ends may fall on either side of it in one of the
// two computations; they are left out of both lists.
std::vector<double> inner(const std::vector<double>& events, double start) {
  std::vector<double> out;
  for (double e : events)
    if (e > start + 120.0 / 86400.0 && e < start + 1.0 - 120.0 / 86400.0) out.push_back(e);
  return out;
}

void compare(Compared& c, const char* what, const Site& s, double start, const std::vector<double>& allMine,
             const std::vector<double>& allReference, double boundSeconds) {
  const std::vector<double> mine = inner(allMine, start), reference = inner(allReference, start);
  if (mine.size() != reference.size()) {
    char line[200];
    std::snprintf(line, sizeof line, "%s at %s from JD %.3f: %zu events, reference %zu\n", what, s.name, start,
                  mine.size(), reference.size());
    c.failures += line;
    return;
  }
  for (std::size_t i = 0; i < mine.size(); ++i) {
    const double d = std::fabs(mine[i] - reference[i]) * 86400.0;
    c.worstSeconds = std::max(c.worstSeconds, d);
    ++c.events;
    if (d > boundSeconds) {
      char line[200];
      std::snprintf(line, sizeof line, "%s at %s, JD %.5f: %.1f s from the reference\n", what, s.name, reference[i], d);
      c.failures += line;
    }
  }
}

class RiseSetReference : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { swe_set_ephe_path(const_cast<char*>(kEphePath)); }
  static void TearDownTestSuite() { swe_close(); }
};

// Local noon (by longitude) of 13 dates through 2026.
std::vector<double> Starts(const Site& s) {
  std::vector<double> out;
  for (int k = 0; k < 13; ++k) out.push_back(julianDateFromCalendar(2026, 1, 3.5) + k * 28.1 - s.eastLon / 360.0);
  return out;
}

TEST_F(RiseSetReference, SunMoonAndPlanetsWithinAMinute) {
  struct Body {
    SolarSystemBody body;
    int ipl;
    int discFlag;
    double horizon;
  };
  const Body bodies[] = {
      {SolarSystemBody::kSun, SE_SUN, SE_BIT_DISC_CENTER, kSunRiseAltitudeDeg},
      {SolarSystemBody::kMoon, SE_MOON, 0, kStarRiseAltitudeDeg},
      {SolarSystemBody::kMercury, SE_MERCURY, SE_BIT_DISC_CENTER, kStarRiseAltitudeDeg},
      {SolarSystemBody::kVenus, SE_VENUS, SE_BIT_DISC_CENTER, kStarRiseAltitudeDeg},
      {SolarSystemBody::kMars, SE_MARS, SE_BIT_DISC_CENTER, kStarRiseAltitudeDeg},
      {SolarSystemBody::kJupiter, SE_JUPITER, SE_BIT_DISC_CENTER, kStarRiseAltitudeDeg},
      {SolarSystemBody::kSaturn, SE_SATURN, SE_BIT_DISC_CENTER, kStarRiseAltitudeDeg},
  };
  Compared c;
  for (const Site& s : kSites) {
    const SiteConstants site = makeSiteConstants(s.lat, -s.eastLon);
    for (double start : Starts(s)) {
      const HorizonDay day = makeHorizonDay(site, start);
      for (const Body& b : bodies) {
        EphemerisContext context;
        const RiseTransitSet r = riseTransitSet(solarSystemTrack(context, b.body), day);
        const int flags = SE_BIT_NO_REFRACTION | b.discFlag;
        const char* name = solarSystemBodyName(b.body);
        compare(c, (std::string(name) + " rise").c_str(), s, start, ours(r.rise, r.riseCount),
                sweEvents(start, b.ipl, nullptr, SE_CALC_RISE | flags, s, b.horizon), 60.0);
        compare(c, (std::string(name) + " set").c_str(), s, start, ours(r.set, r.setCount),
                sweEvents(start, b.ipl, nullptr, SE_CALC_SET | flags, s, b.horizon), 60.0);
        compare(c, (std::string(name) + " transit").c_str(), s, start, ours(r.transit, r.transitCount),
                sweEvents(start, b.ipl, nullptr, SE_CALC_MTRANSIT, s, 0.0), 60.0);
      }
    }
  }
  EXPECT_TRUE(c.failures.empty()) << c.failures;
  std::printf("Sun, Moon, planets: %d events, worst %.1f s\n", c.events, c.worstSeconds);
}

TEST_F(RiseSetReference, TwilightWithinAMinute) {
  Compared c;
  for (const Site& s : kSites) {
    const SiteConstants site = makeSiteConstants(s.lat, -s.eastLon);
    for (double start : Starts(s)) {
      EphemerisContext context;
      const HorizonDay day = makeHorizonDay(site, start);
      const Track sun = solarSystemTrack(context, SolarSystemBody::kSun);
      for (double h : {kCivilTwilightDeg, kNauticalTwilightDeg, kAstronomicalTwilightDeg}) {
        const RiseTransitSet r = riseTransitSet(sun, day, h);
        const int flags = SE_BIT_NO_REFRACTION | SE_BIT_DISC_CENTER;
        compare(c, "dawn", s, start, ours(r.rise, r.riseCount), sweEvents(start, SE_SUN, nullptr, SE_CALC_RISE | flags, s, h),
                60.0);
        compare(c, "dusk", s, start, ours(r.set, r.setCount), sweEvents(start, SE_SUN, nullptr, SE_CALC_SET | flags, s, h),
                60.0);
      }
    }
  }
  EXPECT_TRUE(c.failures.empty()) << c.failures;
  std::printf("Twilight: %d events, worst %.1f s\n", c.events, c.worstSeconds);
}

TEST_F(RiseSetReference, StarsWithinHalfAMinute) {
  struct Star {
    const char* name;
    double raHours, decDeg;  // J2000.0
  };
  const Star stars[] = {
      {"Sirius", 6.752477, -16.716116},  {"Vega", 18.615649, 38.783692},   {"Canopus", 6.399197, -52.695661},
      {"Arcturus", 14.261021, 19.182410}, {"Spica", 13.419883, -11.161322}, {"Aldebaran", 4.598677, 16.509301},
      {"Antares", 16.490128, -26.432002}, {"Deneb", 20.690532, 45.280338},
  };
  Compared c;
  for (const Site& s : kSites) {
    const SiteConstants site = makeSiteConstants(s.lat, -s.eastLon);
    for (double start : Starts(s)) {
      EphemerisState state;
      EphemerisTime time;
      setEphemerisTime(time, start + 0.5);
      const FrameRotationCache rotation = frameRotation(state, time.tdt);
      const HorizonDay day = makeHorizonDay(site, start);
      for (const Star& star : stars) {
        const SkyPlace p = placeOfDate(rotation, star.raHours, star.decDeg);
        const RiseTransitSet r = riseTransitSet(fixedTrack(p.raRad, p.decRad), day);
        const int flags = SE_BIT_NO_REFRACTION | SE_BIT_DISC_CENTER;
        const std::string what = star.name;
        compare(c, (what + " rise").c_str(), s, start, ours(r.rise, r.riseCount),
                sweEvents(start, 0, star.name, SE_CALC_RISE | flags, s, kStarRiseAltitudeDeg), 30.0);
        compare(c, (what + " set").c_str(), s, start, ours(r.set, r.setCount),
                sweEvents(start, 0, star.name, SE_CALC_SET | flags, s, kStarRiseAltitudeDeg), 30.0);
        compare(c, (what + " transit").c_str(), s, start, ours(r.transit, r.transitCount),
                sweEvents(start, 0, star.name, SE_CALC_MTRANSIT, s, 0.0), 30.0);
        if (r.dayCase != DayCase::kRisesOrSets) {
          // Circumpolar or never up: the reference agrees that it has no rise.
          EXPECT_TRUE(std::isnan(sweEvent(start, 0, star.name, SE_CALC_RISE | flags, s, kStarRiseAltitudeDeg)))
              << star.name << " at " << s.name;
        }
      }
    }
  }
  EXPECT_TRUE(c.failures.empty()) << c.failures;
  std::printf("Stars: %d events, worst %.1f s\n", c.events, c.worstSeconds);
}


// The polar cases, and the words the night uses for them.
TEST_F(RiseSetReference, PolarCasesNamed) {
  struct Case {
    const char* what;
    double lat, eastLon;
    LocalDate date;
    int offsetMinutes;
    DayCase sun, astronomical;
    const char* line;  // a line the report must hold
  };
  const Case cases[] = {
      {"Edinburgh midsummer", 55.95, -3.19, {2026, 6, 21}, 60, DayCase::kRisesOrSets, DayCase::kAlwaysUp,
       "No astronomical darkness tonight"},
      {"Longyearbyen midsummer", 78.22, 15.65, {2026, 6, 21}, 120, DayCase::kAlwaysUp, DayCase::kAlwaysUp,
       "The Sun does not set"},
      {"Longyearbyen midwinter", 78.22, 15.65, {2026, 12, 21}, 60, DayCase::kNeverUp, DayCase::kRisesOrSets,
       "The Sun does not rise"},
      {"North Pole midwinter", 89.9, 0.0, {2026, 12, 21}, 0, DayCase::kNeverUp, DayCase::kNeverUp,
       "Astronomical darkness all night"},
  };
  for (const Case& k : cases) {
    EphemerisContext context;
    const SiteConstants site = makeSiteConstants(k.lat, -k.eastLon);
    const Night n = computeNight(context, site, k.date, k.offsetMinutes);
    EXPECT_EQ(n.sun.dayCase, k.sun) << k.what;
    EXPECT_EQ(n.astronomical.dayCase, k.astronomical) << k.what;
    const std::vector<std::string> report = nightReport(n);
    std::string all;
    for (const std::string& line : report) all += line + "\n";
    EXPECT_NE(all.find(k.line), std::string::npos) << k.what << ":\n" << all;
    // The reference finds no crossing either.
    const Site s{k.what, k.lat, k.eastLon};
    const int flags = SE_BIT_NO_REFRACTION | SE_BIT_DISC_CENTER;
    if (k.sun != DayCase::kRisesOrSets) {
      EXPECT_TRUE(std::isnan(sweEvent(n.startJdUt, SE_SUN, nullptr, SE_CALC_RISE | flags, s, kSunRiseAltitudeDeg)) ||
                  sweEvent(n.startJdUt, SE_SUN, nullptr, SE_CALC_RISE | flags, s, kSunRiseAltitudeDeg) > n.startJdUt + 1.0)
          << k.what;
    }
  }
  // Edinburgh's darkest at midsummer is civil twilight (the Sun stays above -11 degrees); its darkness in December is astronomical.
  EphemerisContext context;
  const SiteConstants edinburgh = makeSiteConstants(55.95, 3.19);
  EXPECT_EQ(computeNight(context, edinburgh, {2026, 6, 21}, 60).darkKind, DarkKind::kCivil);
  const Night winter = computeNight(context, edinburgh, {2026, 12, 21}, 0);
  EXPECT_EQ(winter.darkKind, DarkKind::kAstronomical);
  EXPECT_LT(winter.darkStart, winter.darkEnd);
  EXPECT_GT(winter.darkEnd - winter.darkStart, 0.5);  // over 12 hours of darkness
}

// Days when the Moon rises twice or not at all, found by scanning a year of local days; each
// such day agrees with the reference's own count.
TEST_F(RiseSetReference, MoonRisingTwiceOrNotAtAll) {
  const Site sites[] = {{"65 N", 65.0, -147.7}, {"Greenwich", 51.48, 0.0}};
  int none = 0, twice = 0;
  for (const Site& s : sites) {
    const SiteConstants site = makeSiteConstants(s.lat, -s.eastLon);
    EphemerisContext context;
    const Track moon = solarSystemTrack(context, SolarSystemBody::kMoon);
    for (int d = 0; d < 365; ++d) {
      // The local calendar day from local midnight.
      const double start = julianDateFromCalendar(2026, 1, 1.0 + d) - s.eastLon / 360.0;
      const RiseTransitSet r = riseTransitSet(moon, makeHorizonDay(site, start));
      if (r.riseCount == 1) continue;
      const std::vector<double> reference = sweEvents(start, SE_MOON, nullptr, SE_CALC_RISE | SE_BIT_NO_REFRACTION, s,
                                                      kStarRiseAltitudeDeg);
      if (inner(reference, start).size() != reference.size()) continue;  // a rise at the day's edge
      // A grazing pass (up for less than an hour, a fraction of an arcsecond above the
      // horizon height at best) is beyond what either computation can tell apart.
      bool grazing = false;
      for (double rise : reference) {
        const double set = sweEvent(rise, SE_MOON, nullptr, SE_CALC_SET | SE_BIT_NO_REFRACTION, s, kStarRiseAltitudeDeg);
        grazing = grazing || set - rise < 1.0 / 24.0;
      }
      if (grazing) continue;
      ASSERT_EQ(reference.size(), static_cast<std::size_t>(r.riseCount)) << s.name << " day " << d << " from " << std::fixed << start << " reference " << (reference.empty() ? 0.0 : reference[0]);
      for (int i = 0; i < r.riseCount; ++i) EXPECT_NEAR(r.rise[i], reference[i], 60.0 / 86400.0);
      (r.riseCount == 0 ? none : twice)++;
    }
  }
  EXPECT_GT(none, 10);  // about once a month at each site
  EXPECT_GT(twice, 0);  // only far north
}

TEST(MoonPhase, NamesAndFraction) {
  EXPECT_STREQ(moonPhaseName(0.0), "New Moon");
  EXPECT_STREQ(moonPhaseName(359.0), "New Moon");
  EXPECT_STREQ(moonPhaseName(90.0), "First Quarter");
  EXPECT_STREQ(moonPhaseName(180.0), "Full Moon");
  EXPECT_STREQ(moonPhaseName(225.0), "Waning Gibbous");
  EXPECT_STREQ(moonPhaseName(270.0), "Last Quarter");
  EXPECT_STREQ(moonPhaseName(315.0), "Waning Crescent");
  // 2026 January 3 10:03 UT is a full Moon; January 18 19:52 UT a new one.
  EphemerisContext context;
  const SiteConstants greenwich = makeSiteConstants(51.48, 0.0);
  const Night full = computeNight(context, greenwich, {2026, 1, 2}, 0);
  EXPECT_STREQ(moonPhaseName(full.moonElongationDeg), "Full Moon");
  EXPECT_GT(full.moonIlluminated, 0.97);
  EXPECT_LT(full.moonFreeDarkHours, 1.0);  // a full Moon is up all night
  const Night fresh = computeNight(context, greenwich, {2026, 1, 18}, 0);
  EXPECT_STREQ(moonPhaseName(fresh.moonElongationDeg), "New Moon");
  EXPECT_LT(fresh.moonIlluminated, 0.03);
  EXPECT_NEAR(fresh.moonFreeDarkHours * 3600.0, (fresh.darkEnd - fresh.darkStart) * 86400.0, 60.0);
}

TEST(LocalTimeText, RoundsToTheMinute) {
  const double midnight = julianDateFromCalendar(2026, 3, 1.0);
  EXPECT_EQ(localTimeText(midnight, 0), "00:00");
  EXPECT_EQ(localTimeText(midnight + 20.0 / 24.0 + 59.7 / 1440.0, 0), "21:00");
  EXPECT_EQ(localTimeText(midnight + 23.0 / 24.0 + 59.8 / 1440.0, 0), "00:00");
  EXPECT_EQ(localTimeText(midnight, -330), "18:30");
  EXPECT_EQ(localTimeText(std::nan(""), 60), "--:--");
}

}  // namespace
}  // namespace vyr::ephem
