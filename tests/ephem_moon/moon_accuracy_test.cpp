// The lunar theory against the Swiss Ephemeris files (JPL DE431) over 1900-2100: the
// geometric geocentric longitude, latitude and distance of date of the series, and the
// apparent geocentric right ascension and declination of moonPosition. Each check prints
// its largest error and how far inside the tolerance it stays.
#include <gtest/gtest.h>
#include <swephexp.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "ephem/angles.h"
#include "ephem/moon.h"
#include "ephem/moontheory.h"

namespace vyr::ephem {
namespace {

constexpr const char* kEphePath = "/usr/share/libswe/ephe";
constexpr double kAuKm = 149597870.700;  // the reference's astronomical unit

bool ReferenceAvailable() {
  static const bool ok = [] {
    swe_set_ephe_path(const_cast<char*>(kEphePath));
    double xx[6];
    char err[AS_MAXCH];
    const int32 rc = swe_calc(2451545.0, SE_MOON, SEFLG_SWIEPH, xx, err);
    return rc >= 0 && (rc & SEFLG_SWIEPH) != 0;
  }();
  return ok;
}

double WrapArcsec(double d) { return d - 1296000.0 * std::round(d / 1296000.0); }

void Report(const char* what, double worst, double tolerance, const char* unit, double at) {
  std::printf("  %-22s max %.3f %s at JD %.1f; tolerance %.3f %s (%.0f%% used)\n", what, worst, unit,
              at, tolerance, unit, 100.0 * worst / tolerance);
}

// One sample every 2.9 days (an irrational fraction of the months) over the two centuries.
constexpr double kFirst = 2415020.5;  // 1900 January 0.5
constexpr double kLast = 2488070.5;   // 2100 January 1
constexpr double kStep = 2.9137;

TEST(MoonAccuracy, SeriesAgainstDE431) {
  if (!ReferenceAvailable()) GTEST_SKIP() << "Swiss Ephemeris files not found in " << kEphePath;
  const int32 flags = SEFLG_SWIEPH | SEFLG_NONUT | SEFLG_TRUEPOS | SEFLG_NOABERR | SEFLG_NOGDEFL;
  double worstLon = 0, worstLat = 0, worstDist = 0, atLon = 0, atLat = 0, atDist = 0;
  for (double jd = kFirst; jd <= kLast; jd += kStep) {
    double xx[6];
    char err[AS_MAXCH];
    ASSERT_GE(swe_calc(jd, SE_MOON, flags, xx, err), 0) << err;
    const MoonSeriesResult r = moonSeries(jd);
    const double dLon = std::fabs(WrapArcsec(r.longitudeArcsec - xx[0] * 3600.0));
    const double dLat = std::fabs(r.latitudeArcsec - xx[1] * 3600.0);
    const double dDist = std::fabs(r.distanceKm - xx[2] * kAuKm);
    if (dLon > worstLon) worstLon = dLon, atLon = jd;
    if (dLat > worstLat) worstLat = dLat, atLat = jd;
    if (dDist > worstDist) worstDist = dDist, atDist = jd;
  }
  // Tolerances just above the measured errors (README-moon.md).
  constexpr double kLonTol = 5.0, kLatTol = 7.0, kDistTol = 7.0;
  Report("longitude", worstLon, kLonTol, "\"", atLon);
  Report("latitude", worstLat, kLatTol, "\"", atLat);
  Report("distance", worstDist, kDistTol, "km", atDist);
  EXPECT_LT(worstLon, kLonTol);
  EXPECT_LT(worstLat, kLatTol);
  EXPECT_LT(worstDist, kDistTol);
}

TEST(MoonAccuracy, ApparentPlaceAgainstDE431) {
  if (!ReferenceAvailable()) GTEST_SKIP() << "Swiss Ephemeris files not found in " << kEphePath;
  const int32 flags = SEFLG_SWIEPH | SEFLG_EQUATORIAL;  // apparent, true equator of date
  double worst = 0.0, at = 0.0;
  for (double jd = kFirst; jd <= kLast; jd += kStep * 7.0) {
    double xx[6];
    char err[AS_MAXCH];
    ASSERT_GE(swe_calc(jd, SE_MOON, flags, xx, err), 0) << err;
    EphemerisState state;
    const MoonPlace m = moonPosition(state, jd);
    const double ra = xx[0] * kDegToRad, dec = xx[1] * kDegToRad;
    // Angle between the two directions.
    const double c = std::sin(dec) * std::sin(m.decRad) +
                     std::cos(dec) * std::cos(m.decRad) * std::cos(ra - m.raRad);
    const double sep = std::acos(std::min(1.0, c)) * kRadToDeg * 3600.0;
    if (sep > worst) worst = sep, at = jd;
  }
  constexpr double kTol = 7.5;
  Report("apparent direction", worst, kTol, "\"", at);
  EXPECT_LT(worst, kTol);
}

}  // namespace
}  // namespace vyr::ephem
