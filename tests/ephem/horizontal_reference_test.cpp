// Altitude and azimuth against the Swiss Ephemeris files (swe_azalt), for stars from their
// catalogue places and for the Sun, Moon and planets, with refraction left out and with it,
// within one minute of arc.
#include "ephem/horizontal.h"

#include <gtest/gtest.h>
#include <swephexp.h>

#include <cmath>
#include <ctime>

namespace vyr::ephem {
namespace {

constexpr const char* kSweEphemerisPath = "/usr/share/libswe/ephe";
constexpr double kLatitudeDeg = 30.2672;
constexpr double kWestLongitudeDeg = 97.7431;
constexpr double kPressureMbar = 1010.0;  // as the ephemeris' refraction takes it
constexpr double kTemperatureC = 12.0;
constexpr double kToleranceArcMin = 1.0;

double utc(int year, int month, int day, int hour, int minute) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  return static_cast<double>(timegm(&t));
}

double arcMinutes(double degrees) { return degrees * 60.0; }

// Azimuth difference, the short way round, scaled by the cosine of the altitude (the angle on
// the sky), in arcminutes.
double azimuthArcMin(double a, double b, double altitudeDeg) {
  double d = std::fmod(std::fabs(a - b), 360.0);
  if (d > 180.0) d = 360.0 - d;
  return arcMinutes(d * std::cos(altitudeDeg * M_PI / 180.0));
}

class Horizontal : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    swe_set_ephe_path(const_cast<char*>(kSweEphemerisPath));
    swe_set_topo(-kWestLongitudeDeg, kLatitudeDeg, 0.0);
  }
  static void TearDownTestSuite() { swe_close(); }

  // Swiss Ephemeris: azimuth from north through east, true and apparent altitude.
  static void reference(double jdUt, double ofDate[3], double& azimuth, double& trueAlt, double& apparentAlt) {
    double geo[3] = {-kWestLongitudeDeg, kLatitudeDeg, 0.0};
    double out[3];
    swe_azalt(jdUt, SE_EQU2HOR, geo, kPressureMbar, kTemperatureC, ofDate, out);
    azimuth = std::fmod(out[0] + 180.0, 360.0);  // it counts from the south, westward
    trueAlt = out[1];
    apparentAlt = out[2];
  }

  void check(const char* name, double raHours, double decDegrees, double unix, double jdUt, double ofDate[3]) {
    double azimuth, trueAlt, apparentAlt;
    reference(jdUt, ofDate, azimuth, trueAlt, apparentAlt);
    if (std::fabs(trueAlt) > 85.0) return;  // azimuth is ill-defined near the zenith
    EphemerisContext context;
    const HorizontalPlace geometric =
        objectHorizontal(context, name, raHours, decDegrees, unix, site_, Refraction::kLeftOut);
    ASSERT_TRUE(geometric.valid) << name;
    EXPECT_EQ(geometric.refraction, Refraction::kLeftOut);
    const double altError = arcMinutes(std::fabs(geometric.altitudeDeg - trueAlt));
    const double azError = azimuthArcMin(geometric.azimuthDeg, azimuth, trueAlt);
    EXPECT_LT(altError, kToleranceArcMin) << name << " " << unix << " alt " << trueAlt;
    EXPECT_LT(azError, kToleranceArcMin) << name << " " << unix << " az " << azimuth;
    worst_ = std::max({worst_, altError, azError});
    EXPECT_EQ(geometric.aboveHorizon(), trueAlt > 0.0) << name;
    // With refraction, where the atmosphere models agree (above the lowest degrees).
    if (trueAlt < 5.0) return;
    const HorizontalPlace seen = objectHorizontal(context, name, raHours, decDegrees, unix, site_, Refraction::kIncluded);
    EXPECT_EQ(seen.refraction, Refraction::kIncluded);
    const double seenError = arcMinutes(std::fabs(seen.altitudeDeg - apparentAlt));
    EXPECT_LT(seenError, kToleranceArcMin) << name << " " << unix << " apparent alt " << apparentAlt;
    EXPECT_GT(seen.altitudeDeg, geometric.altitudeDeg);
    worst_ = std::max(worst_, seenError);
  }

  static double worst_;
  const SiteConstants site_ = makeSiteConstants(kLatitudeDeg, kWestLongitudeDeg);
};

double Horizontal::worst_ = 0.0;

const double kInstants[] = {utc(2026, 12, 30, 23, 30), utc(2027, 3, 28, 4, 15), utc(2027, 7, 4, 2, 0),
                            utc(2027, 10, 31, 12, 45), utc(2030, 1, 15, 8, 20)};

TEST_F(Horizontal, StarsFromTheirCataloguePlaces) {
  for (const char* star : {"Sirius", "Vega", "Polaris", "Canopus", "Betelgeuse", "Antares", "Fomalhaut"}) {
    for (const double unix : kInstants) {
      const double jd = 2440587.5 + unix / 86400.0;
      char name[SE_MAX_STNAME * 2 + 1];
      char error[AS_MAXCH];
      double j2000[6], ofDate[6];
      std::snprintf(name, sizeof name, "%s", star);
      // The catalogue's place: J2000.0 with the star's proper motion to the date.
      ASSERT_GE(swe_fixstar2_ut(name, jd, SEFLG_SWIEPH | SEFLG_EQUATORIAL | SEFLG_J2000 | SEFLG_NONUT |
                                             SEFLG_NOABERR | SEFLG_NOGDEFL,
                                j2000, error),
                0)
          << error;
      std::snprintf(name, sizeof name, "%s", star);
      ASSERT_GE(swe_fixstar2_ut(name, jd, SEFLG_SWIEPH | SEFLG_EQUATORIAL, ofDate, error), 0) << error;
      SCOPED_TRACE(star);
      check(star, j2000[0] / 15.0, j2000[1], unix, jd, ofDate);
    }
  }
}

TEST_F(Horizontal, TheSunMoonAndPlanetsFromTheirTheories) {
  const struct {
    const char* name;
    int swe;
  } bodies[] = {{"Sun", SE_SUN},         {"Moon", SE_MOON},       {"Mercury", SE_MERCURY}, {"Venus", SE_VENUS},
                {"Mars", SE_MARS},       {"Jupiter", SE_JUPITER}, {"Saturn", SE_SATURN},   {"Uranus", SE_URANUS},
                {"Neptune", SE_NEPTUNE}};
  for (const auto& body : bodies) {
    for (const double unix : kInstants) {
      const double jd = 2440587.5 + unix / 86400.0;
      double ofDate[6];
      char error[AS_MAXCH];
      ASSERT_GE(swe_calc_ut(jd, body.swe, SEFLG_SWIEPH | SEFLG_EQUATORIAL | SEFLG_TOPOCTR, ofDate, error), 0) << error;
      SCOPED_TRACE(body.name);
      check(body.name, 0.0, 0.0, unix, jd, ofDate);
    }
  }
  std::printf("largest difference from swe_azalt: %.3f arcmin (tolerance %.1f)\n", worst_, kToleranceArcMin);
}

}  // namespace
}  // namespace vyr::ephem
