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

void compare(Compared& c, const char* what, const Site& s, double start, const std::vector<double>& mine,
             const std::vector<double>& reference, double boundSeconds) {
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

}  // namespace
}  // namespace vyr::ephem
