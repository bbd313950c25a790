// Time scales, angle reduction, obliquity, precession, nutation and sidereal time against
// the almanac values they must reproduce.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ephem/angles.h"
#include "ephem/nutation1980.h"
#include "ephem/obliquity.h"
#include "ephem/precession.h"
#include "ephem/sidereal.h"
#include "ephem/timescales.h"

namespace vyr::ephem {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

struct CalendarCase {
  int year;
  int month;
  double day;
  double jd;
};

TEST(julianDateFromCalendar, AlmanacDates) {
  const CalendarCase cases[] = {
      {2000, 1, 1.5, 2451545.0},  {1900, 1, 0.5, 2415020.0},  {1858, 11, 17.0, 2400000.5},
      {1582, 10, 4.0, 2299159.5}, {1582, 10, 15.0, 2299160.5},
      {1582, 10, 10.0, 2299165.5},  // inside the gap: taken as a Julian date
      {-4713, 1, 1.5, 0.0},       {0, 1, 1.0, 1721057.5},     {-1, 1, 1.0, 1721057.5},
      {1, 1, 1.0, 1721423.5},     {1992, 10, 13.0, 2448908.5}, {1992, 12, 20.0, 2448976.5},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(julianDateFromCalendar(c.year, c.month, c.day), c.jd)
        << c.year << "-" << c.month << "-" << c.day;
  }
}

TEST(julianDateFromCalendar, YearsBeyondThe32BitRangeStayOnTheSameLine) {
  // 400 Gregorian years are 146097 days, also far outside -63595..53994.
  for (int year : {60000, 1000000, -1000000}) {
    EXPECT_DOUBLE_EQ(julianDateFromCalendar(year + 400, 3, 1.0) - julianDateFromCalendar(year, 3, 1.0),
                     year > 1582 ? 146097.0 : 146100.0);
  }
}

TEST(deltaT, WorkedValues) {
  const struct {
    double year;
    double seconds;
  } cases[] = {{1994.0, 59.30},  {1994.0001, 59.30}, {1955.0, 31.07}, {1620.0, 102.50},
               {1619.9, 61.03},  {948.0, 1656.05},   {947.9, 1644.63}, {2000.0, 63.83},
               {2025.0, 69.14},  {2040.0, 69.42},    {2100.0, 85.17}};
  // Within half a unit of the last digit given.
  for (const auto& c : cases) EXPECT_NEAR(deltaT(c.year), c.seconds, 0.00501) << c.year;
}

TEST(deltaT, TableHoldsTheAlmanacRows) {
  const struct {
    int year;
    short value;
  } rows[] = {{1620, 12400}, {1621, 11900}, {1650, 4800}, {1700, 900},  {1750, 1300},
              {1800, 1370},  {1850, 710},   {1900, -272}, {1950, 2915}, {1955, 3107},
              {1970, 4018},  {1980, 5054},  {1990, 5686}, {1991, 5740}, {1992, 5800},
              {1993, 5860},  {1994, 5930}};
  for (const auto& r : rows) EXPECT_EQ(kDeltaTTable[r.year - kDeltaTFirstYear], r.value) << r.year;
  // At whole years after 1955 the interpolation returns the entry itself.
  EXPECT_DOUBLE_EQ(deltaT(1970.0), 40.18);
}

TEST(deltaT, IsContinuousInsideTheTableAndFiniteEverywhere) {
  for (double y = 1620.0; y < 2100.0; y += 0.0625) {
    EXPECT_NEAR(deltaT(y + 0.0625), deltaT(y), 2.0) << y;
  }
  // The extrapolation takes over at the table's end with its value and its rate.
  constexpr double h = 1e-3;
  const double end = kDeltaTLastYear;
  EXPECT_NEAR(deltaT(end + h), deltaT(end), 1e-4);
  EXPECT_NEAR((deltaT(end + h) - deltaT(end)) / h, (deltaT(end) - deltaT(end - h)) / h, 1e-3);
  for (double y : {-1e6, -4000.0, 3000.0, 1e6}) EXPECT_TRUE(std::isfinite(deltaT(y))) << y;
  EXPECT_TRUE(std::isnan(deltaT(kNaN)));
}

TEST(ephemerisServes, FromTheFirstDayOf1600ToTheLastOf2399) {
  EXPECT_EQ(kEphemerisFirstJdUt, julianDateFromCalendar(kEphemerisFirstYear, 1, 1.0));
  EXPECT_EQ(kEphemerisEndJdUt, julianDateFromCalendar(kEphemerisLastYear + 1, 1, 1.0));
  const double second = 1.0 / 86400.0;
  const struct {
    double jdUt;
    bool served;
  } cases[] = {{kEphemerisFirstJdUt - second, false}, {kEphemerisFirstJdUt, true},
               {kJ2000, true},                        {kEphemerisEndJdUt - second, true},
               {kEphemerisEndJdUt, false},            {0.0, false},
               {kNaN, false},                         {INFINITY, false}};
  for (const auto& c : cases) EXPECT_EQ(ephemerisServes(c.jdUt), c.served) << c.jdUt;
  EXPECT_EQ(ephemerisRangeText(), "1600-01-01 to 2399-12-31 UT");
}

TEST(setEphemerisTime, AddsDeltaTOfTheUtYear) {
  EphemerisTime time;
  setEphemerisTime(time, 2451545.0);
  EXPECT_EQ(time.ut, 2451545.0);
  EXPECT_NEAR((time.tdt - time.ut) * 86400.0, deltaT(2000.0), 1e-4);  // a Julian date holds ~40 us
}

TEST(reduceDegrees, FollowsItsSteps) {
  const struct {
    double in;
    double out;
  } cases[] = {{0.0, 0.0},     {360.0, 0.0},   {720.0, 0.0},    {-360.0, 0.0},
               {361.5, 1.5},   {-1.5, 358.5},  {-721.0, 359.0}, {1e6 + 0.25, 280.25},
               {359.75, 359.75}};
  for (const auto& c : cases) EXPECT_NEAR(reduceDegrees(c.in), c.out, 1e-9) << c.in;
}

TEST(reduceRadians, StaysBelowAFullTurn) {
  for (double x : {0.0, kTwoPi, -kTwoPi, 7.0, -7.0, -1e-18, 1e20, -1e300}) {
    const double r = reduceRadians(x);
    EXPECT_GE(r, 0.0) << x;
    EXPECT_LT(r, kTwoPi) << x;
  }
  EXPECT_NEAR(reduceRadians(7.0), 7.0 - kTwoPi, 1e-15);
}

TEST(AngleReduction, NonFiniteInputEndsAtOnce) {
  for (double x : {kNaN, kInf, -kInf}) {
    EXPECT_TRUE(std::isnan(reduceDegrees(x)));
    EXPECT_TRUE(std::isnan(reduceRadians(x)));
  }
  // Huge finite values are reduced, not looped on.
  EXPECT_GE(reduceDegrees(1e300), 0.0);
  EXPECT_LE(reduceDegrees(-1e300), 360.0);
}

TEST(quadrantAngle, AxesAndQuadrants) {
  const struct {
    double x, y, a;
  } cases[] = {{0, 0, 0.0},        {0, 1, 0.5 * kPi},         {0, -1, 1.5 * kPi},
               {1, 0, 0.0},        {-1, 0, kPi},              {1, 1, 0.25 * kPi},
               {-1, 1, 0.75 * kPi}, {-1, -1, 1.25 * kPi},     {1, -1, 1.75 * kPi}};
  for (const auto& c : cases) EXPECT_NEAR(quadrantAngle(c.x, c.y), c.a, 1e-15) << c.x << "," << c.y;
  EXPECT_LT(quadrantAngle(1.0, -1e-300), kTwoPi);  // never a whole turn
}

TEST(meanObliquity, BothPolynomials) {
  ObliquityState s;
  meanObliquity(s, kJ2000);
  EXPECT_NEAR(s.epsRad, 0.40909280422, 1e-11);
  EXPECT_NEAR(s.epsRad * kRadToDeg, 23.4392911, 1e-7);
  meanObliquity(s, kJ2000 + 2.0 * kDaysPerCentury);
  EXPECT_NEAR(s.epsRad / kArcsecToRad, 84287.84476, 1e-5);  // long-term polynomial at T = 2
  meanObliquity(s, kJ2000 + 1.9999 * kDaysPerCentury);
  const double t = 1.9999;
  EXPECT_NEAR(s.epsRad / kArcsecToRad, 84381.448 - 46.815 * t - 0.00059 * t * t + 0.001813 * t * t * t,
              1e-8);
  EXPECT_DOUBLE_EQ(s.cosEps, std::cos(s.epsRad));
}

TEST(meanObliquity, SameDateIsNotRecomputed) {
  ObliquityState s;
  meanObliquity(s, 2448908.5);
  s.epsRad = 1.0;  // a marker a recomputation would overwrite
  meanObliquity(s, 2448908.5);
  EXPECT_EQ(s.epsRad, 1.0);
  meanObliquity(s, 2448909.5);
  EXPECT_NE(s.epsRad, 1.0);
}

TEST(nutation, AlmanacExampleAndCache) {
  // 1987 April 10, 0h TD: dpsi = -3.788", deps = +9.443" (Meeus, Astronomical Algorithms 22.a).
  // Meeus' table drops the 0.0001" obliquity terms the full series keeps, hence 0.001".
  NutationAngles n;
  nutation1980(n, 2446895.5);
  EXPECT_NEAR(n.dpsiRad / kArcsecToRad, -3.788, 0.0005);
  EXPECT_NEAR(n.depsRad / kArcsecToRad, 9.443, 0.001);
  n.dpsiRad = 5.0;
  nutation1980(n, 2446895.5);
  EXPECT_EQ(n.dpsiRad, 5.0);
}

TEST(nutation, SeriesIsThePublishedOne) {
  const short first[3][9] = {{0, 0, 0, 0, 2, 2062, 2, -895, 5},
                             {-2, 0, 2, 0, 1, 46, 0, -24, 0},
                             {2, 0, -2, 0, 0, 11, 0, 0, 0}};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 9; ++c) EXPECT_EQ(kNutation1980[r][c], first[r][c]);
  const short eighth[9] = {0, 0, 2, -2, 2, -13187, -16, 5736, -31};
  for (int c = 0; c < 9; ++c) EXPECT_EQ(kNutation1980[7][c], eighth[c]);
}

TEST(applyNutation, PreservesLengthAndMovesByDpsi) {
  NutationAngles n;
  ObliquityState o;
  Vec3 v{1.0, 0.0, 0.0};  // the mean equinox
  applyNutation(n, o, 2446895.5, v);
  EXPECT_NEAR(norm(v), 1.0, 1e-15);
  // The true equator's x axis moves along the ecliptic by -dpsi: RA changes by about dpsi cos e.
  EXPECT_NEAR(std::atan2(v.y, v.x), n.dpsiRad * o.cosEps, 1e-9);  // to second order
}

TEST(precess, J2000IsBitForBitUnchanged) {
  ObliquityState o;
  for (int direction : {kToJ2000, kFromJ2000}) {
    Vec3 v{0.3, -0.4, 0.5};
    precess(v, kJ2000, direction, o);
    EXPECT_EQ(v.x, 0.3);
    EXPECT_EQ(v.y, -0.4);
    EXPECT_EQ(v.z, 0.5);
  }
}

TEST(precess, RoundTripInBothModels) {
  ObliquityState o;
  for (double t : {1.0, -1.5, 2.0, 5.0, -5.0, 30.0}) {
    const double jd = kJ2000 + t * kDaysPerCentury;
    Vec3 v{0.6, 0.48, 0.64};
    precess(v, jd, kFromJ2000, o);
    precess(v, jd, kToJ2000, o);
    EXPECT_NEAR(v.x, 0.6, 1e-13) << t;
    EXPECT_NEAR(v.y, 0.48, 1e-13) << t;
    EXPECT_NEAR(v.z, 0.64, 1e-13) << t;
  }
}

TEST(precess, ModelsAgreeWhereTheyMeet) {
  // Just inside and just outside |T| = 2 the two models give nearly the same rotation.
  ObliquityState o;
  Vec3 a{1.0, 0.0, 0.0}, b{1.0, 0.0, 0.0};
  precess(a, kJ2000 + 2.0 * kDaysPerCentury, kFromJ2000, o);
  precess(b, kJ2000 + 2.000001 * kDaysPerCentury, kFromJ2000, o);
  EXPECT_LT(norm(a - b), 2e-7);  // about 0.04"
  // The J2000.0 equinox seen two centuries later: about 2 x 4612" further east (m + n tan 0).
  EXPECT_NEAR(std::atan2(a.y, a.x) / kArcsecToRad, 2 * 4612.2, 40.0);
}

TEST(siderealTime, GreenwichAtJ2000) {
  NutationAngles zero;
  zero.date = kJ2000;  // zero nutation for the date asked
  ObliquityState o;
  EXPECT_NEAR(siderealTime(kJ2000, 0.0, kJ2000, zero, o), 67310.548, 0.0005);
  // East longitude 15 degrees is one hour later; the result wraps into 0..86400.
  const double s = siderealTime(kJ2000, 15.0 * 24.0 / 4.0, kJ2000, zero, o);
  EXPECT_NEAR(s, std::fmod(67310.548 + 21600.0, 86400.0), 0.0005);
}

TEST(siderealTime, AlmanacApparentTime) {
  // 1987 April 10, 0h UT: apparent sidereal time 13h10m46.1351s (Meeus 12.a).
  NutationAngles n;
  ObliquityState o;
  EphemerisTime time;
  setEphemerisTime(time, 2446895.5);
  const double s = siderealTime(2446895.5, 0.0, time.tdt, n, o);
  EXPECT_NEAR(s, 13 * 3600 + 10 * 60 + 46.1351, 0.001);
}

}  // namespace
}  // namespace vyr::ephem
