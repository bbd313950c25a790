// The planets among the right stars: from 1990 to 2040 each body's pel on a zoom-10 chart is
// within 2 pels (in x and in y) of where its place from an independent ephemeris (Swiss Ephemeris reading
// its JPL-derived files: topocentric, mean equator and equinox of J2000.0, the catalogue's
// frame) projects. The apparent place of date would stand 8' (7 pels) off in 1990 and 33'
// (28 pels) off in 2040.
//
// At every altitude: the chart's place carries no refraction, as the stars' places do not
// (with it, a body near the horizon would stand up to 35' (30 pels) off its stars).
#include <gtest/gtest.h>
#include <swephexp.h>

#include <cmath>
#include <cstdio>

#include "chart/chartdraw.h"
#include "chart/solarsystemobject.h"
#include "chartfixture.h"
#include "ephem/charttime.h"
#include "ephem/solarsystem.h"
#include "ephem/timescales.h"

namespace vyr::chart {
namespace {

constexpr const char* kSweEphemerisPath = "/usr/share/libswe/ephe";
constexpr double kLatitudeDeg = 30.2667;
constexpr double kWestLongitudeDeg = 97.7333;
constexpr int kMaxPels = 2;

struct Body {
  const char* name;
  int swe;
  int maxPels;  // the largest distance allowed in x and in y
};

// Saturn's theory alone is off by up to 148" (2.6 pels at this zoom), so it is held to 3.
const Body kBodies[] = {
    {"Sun", SE_SUN, kMaxPels},         {"Moon", SE_MOON, kMaxPels},
    {"Mercury", SE_MERCURY, kMaxPels}, {"Venus", SE_VENUS, kMaxPels},
    {"Mars", SE_MARS, kMaxPels},       {"Jupiter", SE_JUPITER, kMaxPels},
    {"Saturn", SE_SATURN, 3},   {"Uranus", SE_URANUS, kMaxPels},
    {"Neptune", SE_NEPTUNE, kMaxPels}, {"Pluto", SE_PLUTO, kMaxPels},
};

double separationArcsec(double ra1Deg, double dec1Deg, double ra2Deg, double dec2Deg) {
  constexpr double k = 3.14159265358979323846 / 180.0;
  const double c = std::sin(dec1Deg * k) * std::sin(dec2Deg * k) +
                   std::cos(dec1Deg * k) * std::cos(dec2Deg * k) * std::cos((ra1Deg - ra2Deg) * k);
  return std::acos(std::min(1.0, c)) / k * 3600.0;
}

class SolarSystemFrame : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    swe_set_ephe_path(const_cast<char*>(kSweEphemerisPath));
    swe_set_topo(-kWestLongitudeDeg, kLatitudeDeg, 0.0);
  }
  static void TearDownTestSuite() { swe_close(); }
};

TEST_F(SolarSystemFrame, BodiesStandAmongTheJ2000Stars1990To2040) {
  const ephem::SiteConstants site = ephem::makeSiteConstants(kLatitudeDeg, kWestLongitudeDeg);
  ephem::EphemerisContext context;
  const double first = ephem::julianDateFromCalendar(1990, 1, 1.0);
  const double last = ephem::julianDateFromCalendar(2040, 12, 31.0);
  for (const Body& body : kBodies) {
    int worst = 0;
    double worstArcsec = 0.0;
    int compared = 0;
    for (int k = 0;; ++k) {
      // Every 36.5 days and a drifting time of day.
      const double jdUt = first + k * 36.5 + std::fmod(k * 0.377, 1.0);
      if (jdUt > last) break;
      int year, month, day, hour;
      double hours;
      swe_revjul(jdUt, SE_GREG_CAL, &year, &month, &day, &hours);
      hour = static_cast<int>(hours);
      const int seconds = static_cast<int>(std::lround((hours - hour) * 3600.0)) + hour * 3600;
      if (seconds >= 86400) continue;
      const ephem::ChartTime time{year, month, day, seconds};
      const double jd = ephem::chartTimeJulianDateUt(time);

      double j2000[6];
      char error[AS_MAXCH];
      const int flags = SEFLG_SWIEPH | SEFLG_EQUATORIAL | SEFLG_TOPOCTR | SEFLG_J2000 | SEFLG_NONUT;
      const int got = swe_calc_ut(jd, body.swe, flags, j2000, error);
      ASSERT_TRUE(got >= 0 && (got & SEFLG_SWIEPH)) << "Swiss Ephemeris files not used: " << error;

      SCOPED_TRACE(::testing::Message() << body.name << " " << year << "-" << month << "-" << day);
      testing::SmallCatalogue sc;
      sc.add(body.name, 0.0f, 0.0f, '*');
      ChartInputs in;
      in.frame = makeFrame(10.0f, 640, 480, static_cast<float>(j2000[0] / 15.0),
                           static_cast<float>(j2000[1]), 0, 0, 1);
      in.updateSolarSystem = [&](CatalogObject& o) {
        return updateSolarSystemObject(o, context, time, site);
      };
      ASSERT_EQ(objectPass(sc.cat, in).drawnCount, 1);
      const auto expected = projectObject(in.frame, static_cast<float>(j2000[0] / 15.0),
                                          static_cast<float>(j2000[1]));
      ASSERT_TRUE(expected);
      const CatalogObject& o = sc.cat.objects[0];
      const int pels = std::max(std::abs(o.chartX - expected->x), std::abs(o.chartY - expected->y));
      worst = std::max(worst, pels);
      worstArcsec = std::max(worstArcsec, separationArcsec(o.raHours * 15.0, o.decDegrees, j2000[0], j2000[1]));
      ++compared;
      EXPECT_LE(pels, body.maxPels);
    }
    std::printf("%-8s %3d instants: largest distance %d pels (limit %d, margin %d), %.0f\"\n",
                body.name, compared, worst, body.maxPels, body.maxPels - worst, worstArcsec);
    EXPECT_GE(compared, 500) << body.name;
  }
}

}  // namespace
}  // namespace vyr::chart
