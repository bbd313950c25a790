// Minor Planet Center element lines: Ceres from osculating elements against Swiss Ephemeris'
// Ceres (its asteroid file seas_18.se1, 1800-2399), a comet line, and the refusal of damaged
// lines, each named by its number.
#include <gtest/gtest.h>
#include <swephexp.h>

#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <utility>

#include "ephem/angles.h"
#include "ephem/kepler.h"
#include "ephem/mpcorbit.h"
#include "ephem/timescales.h"

namespace vyr::ephem {
namespace {

constexpr char kEphePath[] = "/usr/share/libswe/ephe";
// The Sun's gravitational parameter in au³/day², the units of the reference's position (au) and
// velocity (au/day), so the formulas in ceresLine need no conversion.
constexpr double kMu = kGaussianGravitationalConstant * kGaussianGravitationalConstant;

// The epoch the test states: 2026 November 21.0 TT, packed K26BL.
constexpr char kPackedEpoch[] = "K26BL";

// Radians to degrees in one positive turn. fmod keeps the sign of its argument, so -90 comes back
// negative and is lifted to 270.
double deg(double rad) {
  double d = std::fmod(rad * kRadToDeg, 360.0);
  return d < 0.0 ? d + 360.0 : d;
}

// A line with each text starting at its column (from 1), blanks between.
std::string placed(std::string line, std::initializer_list<std::pair<std::size_t, const char*>> fields) {
  for (const auto& [column, text] : fields) {
    // Columns count from 1, so a column of 0 would wrap round to a huge size. The padding also
    // keeps replace from throwing on a start past the end.
    if (line.size() < column - 1) line.resize(column - 1, ' ');
    // Overwrites what is already there. At the end of the line replace clamps the count, so the
    // string grows to hold the text.
    line.replace(column - 1, std::string(text).size(), text);
  }
  return line;
}

// Ceres' heliocentric osculating elements (J2000.0 ecliptic) at the epoch, from the
// reference's geometric position and velocity, written as the Minor Planet Center writes
// a line of MPCORB.DAT.
std::string ceresLine() {
  // Must stay the same day as kPackedEpoch, or the line would carry elements of one date under the
  // epoch of another.
  const double jd = julianDateFromCalendar(2026, 11, 21.0);
  double x[6];
  char err[AS_MAXCH] = "";
  // TRUEPOS leaves out light time, and SPEED is what fills x[3] to x[5]. XYZ without the
  // equatorial flag gives ecliptic axes.
  const int32 flags = SEFLG_SWIEPH | SEFLG_HELCTR | SEFLG_J2000 | SEFLG_TRUEPOS | SEFLG_NONUT | SEFLG_XYZ | SEFLG_SPEED;
  EXPECT_GE(swe_calc(jd, SE_CERES, flags, x, err), 0) << err;
  const double r[3] = {x[0], x[1], x[2]}, v[3] = {x[3], x[4], x[5]};
  // Angular momentum per unit mass, r × v. It is normal to the orbit plane, so it gives the
  // inclination, the node and the sense of motion.
  const double h[3] = {r[1] * v[2] - r[2] * v[1], r[2] * v[0] - r[0] * v[2], r[0] * v[1] - r[1] * v[0]};
  const double rn = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
  const double v2 = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
  const double hn = std::sqrt(h[0] * h[0] + h[1] * h[1] + h[2] * h[2]);
  // The vis-viva equation solved for the semi-major axis: 1/a = 2/r - v²/mu.
  const double a = 1.0 / (2.0 / rn - v2 / kMu);
  const double vxh[3] = {v[1] * h[2] - v[2] * h[1], v[2] * h[0] - v[0] * h[2], v[0] * h[1] - v[1] * h[0]};
  double e[3];
  // The eccentricity vector, v × h / mu - r/|r|. It points to perihelion and its length is the
  // eccentricity.
  for (int i = 0; i < 3; ++i) e[i] = vxh[i] / kMu - r[i] / rn;
  const double ecc = std::sqrt(e[0] * e[0] + e[1] * e[1] + e[2] * e[2]);
  const double inc = std::acos(h[2] / hn);
  // The ascending node lies along z × h = (-h[1], h[0], 0), hence the order and the sign of the
  // arguments.
  const double node = std::atan2(h[0], -h[1]);
  const double nodeVec[3] = {std::cos(node), std::sin(node), 0.0};
  // The argument of perihelion and the true anomaly, measured in the orbit plane.
  auto angleInPlane = [&](const double* from, const double* to) {
    const double c = (from[0] * to[0] + from[1] * to[1] + from[2] * to[2]);
    const double cross[3] = {from[1] * to[2] - from[2] * to[1], from[2] * to[0] - from[0] * to[2],
                             from[0] * to[1] - from[1] * to[0]};
    const double s = (cross[0] * h[0] + cross[1] * h[1] + cross[2] * h[2]) / hn;
    return std::atan2(s, c);
  };
  double eu[3] = {e[0] / ecc, e[1] / ecc, e[2] / ecc};
  const double ru[3] = {r[0] / rn, r[1] / rn, r[2] / rn};
  const double peri = angleInPlane(nodeVec, eu);
  const double nu = angleInPlane(eu, ru);
  // True to eccentric anomaly by the half-angle formula. nu comes from atan2 within ±180 degrees,
  // so nu / 2 stays on one branch of the tangent and bigE falls in the same half of the orbit.
  const double bigE = 2.0 * std::atan(std::sqrt((1.0 - ecc) / (1.0 + ecc)) * std::tan(nu / 2.0));
  // Kepler's equation read forwards, so no iteration is needed here.
  const double meanAnomaly = bigE - ecc * std::sin(bigE);
  // Kepler's third law in degrees a day: with a near 2.77 au, a^1.5 is about 4.6 and the motion
  // about 0.21.
  const double n = kMeanMotionAtOneAuDeg / std::pow(a, 1.5);
  char line[256];
  // The widths and blanks are the format: the epoch lands in columns 21-25, the mean anomaly in
  // 27-35, the eccentricity in 71-79. The damaged lines further down overwrite these same columns,
  // so a change here must be carried there.
  std::snprintf(line, sizeof line, "00001    3.34  0.15 %5s %9.5f  %9.5f  %9.5f  %9.5f  %9.7f %11.8f %11.7f", kPackedEpoch,
                deg(meanAnomaly), deg(peri), deg(node), inc * kRadToDeg, ecc, n, a);
  return placed(line, {{106, "0 MPO000000  7300 123 1801-2026 0.65 M-v 30k MPCLINUX   0000"},
                       {167, "(1) Ceres"},
                       {195, "20261101"}});
}

class MpcOrbitReference : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { swe_set_ephe_path(const_cast<char*>(kEphePath)); }
  static void TearDownTestSuite() { swe_close(); }
};

TEST_F(MpcOrbitReference, CeresWithinAnArcminuteAMonthEitherSideOfTheEpoch) {
  const std::string line = ceresLine();
  // Checks the built line before the parser sees it, so a slip of a column shows here and not as a
  // parse failure.
  ASSERT_EQ(line.substr(166, 9), "(1) Ceres");  // the readable designation at column 167
  std::string reason;
  const std::optional<MpcOrbit> ceres = parseOrbitLine(line, reason);
  ASSERT_TRUE(ceres) << reason << "\n" << line;
  EXPECT_EQ(ceres->kind, OrbitKind::kMinorPlanet);
  EXPECT_EQ(ceres->name, "(1) Ceres");
  EXPECT_DOUBLE_EQ(ceres->epochJd, julianDateFromCalendar(2026, 11, 21.0));
  double worst = 0.0;
  // The elements describe an unperturbed ellipse that touches the true orbit at the epoch, so the
  // error is expected to grow on both sides of day 0.
  for (int d = -30; d <= 30; d += 5) {
    const double jd = ceres->epochJd + d;
    EphemerisContext context;
    context.state.time.tdt = jd;
    context.state.time.ut = jd;
    const SolarSystemUpdate u = computeOrbitBody(context, *ceres, makeSiteConstants(0.0, 0.0));
    ASSERT_EQ(u.status, SolarSystemStatus::kComputed);
    double x[6];
    char err[AS_MAXCH] = "";
    // Without the J2000 flag this is the apparent place of date, in degrees, to match
    // apparentGeocentric. swe_calc takes dynamical time, the same jd given as tdt above.
    ASSERT_GE(swe_calc(jd, SE_CERES, SEFLG_SWIEPH | SEFLG_EQUATORIAL, x, err), 0) << err;
    const PolarPosition& g = context.state.apparentGeocentric;
    const double ra = x[0] * kDegToRad, dec = x[1] * kDegToRad;
    const double c = std::sin(g.latitudeRad) * std::sin(dec) +
                     std::cos(g.latitudeRad) * std::cos(dec) * std::cos(g.longitudeRad - ra);
    // Rounding can lift the cosine just above 1, where acos gives NaN. Near zero separation acos
    // resolves about 0.00005', far finer than the 1' bound.
    const double arcmin = std::acos(std::min(1.0, c)) * kRadToDeg * 60.0;
    worst = std::max(worst, arcmin);
    EXPECT_LT(arcmin, 1.0) << "day " << d;
    // Ceres is about magnitude 7-9 in these months.
    EXPECT_GT(u.place.magnitude, 6.0f);
    EXPECT_LT(u.place.magnitude, 9.5f);
  }
  std::printf("Ceres from its elements: worst %.3f' over 60 days\n", worst);
  // Brackets the age limit between 199 and 201 days after the epoch.
  EXPECT_FALSE(orbitStale(*ceres, ceres->epochJd + 199.0));
  EXPECT_TRUE(orbitStale(*ceres, ceres->epochJd + 201.0));
}

// 12P/Pons-Brooks near its 2024 perihelion, in the comet format (elements as published
// for that apparition, rounded).
const std::string kComet = placed("", {{1, "0012P"},
                                       {15, "2024 04 21.1400"},
                                       {31, " 0.780798"},
                                       {42, "0.954677"},
                                       {52, "199.0213"},
                                       {62, "255.8534"},
                                       {72, " 74.1916"},
                                       {82, "20240404"},
                                       {92, " 5.0"},
                                       {97, " 6.0"},
                                       {103, "12P/Pons-Brooks"},
                                       {160, "MPEC 2024-G03"}});

TEST(MpcOrbit, ReadsACometLine) {
  std::string reason;
  const std::optional<MpcOrbit> c = parseOrbitLine(kComet, reason);
  ASSERT_TRUE(c) << reason;
  EXPECT_EQ(c->kind, OrbitKind::kComet);
  EXPECT_EQ(c->name, "12P/Pons-Brooks");
  // Doubles near this Julian date are about 5e-10 apart, so the tolerance allows only a couple of
  // steps.
  EXPECT_NEAR(c->perihelionJd, julianDateFromCalendar(2024, 4, 21.14), 1e-9);
  EXPECT_DOUBLE_EQ(c->perihelionDistanceAu, 0.780798);
  // Distinct from the 5.0 in the field before it, so a swap of the two magnitude columns would
  // show.
  EXPECT_DOUBLE_EQ(c->g, 6.0);
  // At perihelion the body is q from the Sun.
  EphemerisContext context;
  context.state.time.tdt = context.state.time.ut = c->perihelionJd;
  const SolarSystemUpdate u = computeOrbitBody(context, *c, makeSiteConstants(0.0, 0.0));
  ASSERT_EQ(u.status, SolarSystemStatus::kComputed);
  // The distance is at its minimum here, so a small shift in time, such as light time, changes it
  // only to second order.
  EXPECT_NEAR(context.state.planetAngles.sunBodyAu, 0.780798, 1e-4);
  EXPECT_TRUE(std::isfinite(u.place.magnitude));
}

TEST(MpcOrbit, RefusesDamagedLinesByNumber) {
  std::string ceres(ceresLine());
  std::string badEpoch = ceres;
  badEpoch.replace(20, 5, "K26DZ");  // month 13
  std::string badE = ceres;
  badE.replace(70, 9, "1.2000000");  // an open orbit in the minor-planet format
  std::string letters = ceres;
  letters.replace(26, 9, "12.3x4567");
  std::string truncated = ceres.substr(0, 60);
  std::string control = ceres;
  // Falls inside the argument of perihelion, yet the expected words are about the character, so
  // that complaint has to win over one about the number.
  control[40] = '\x01';
  const std::string longLine(400, '1');
  std::string cometNaN = kComet;
  // Number parsers such as strtod accept "nan", so the refusal has to cover values that are not
  // finite too.
  cometNaN.replace(30, 9, "      nan");
  struct Case {
    std::string line;
    const char* words;
  };
  const Case cases[] = {
      {badEpoch, "neither"},  // a bad packed date leaves no format that fits
      {badE, "the eccentricity 1.2 is outside"},
      {letters, "the mean anomaly (columns 27-35) is not a number"},
      {truncated, "neither"},
      {control, "not printable ASCII"},
      {longLine, "longer than 300"},
      {cometNaN, "the perihelion distance (columns 31-39) is not a number"},
  };
  std::string file = "header text of the file\n----------------------------------------\n" + ceres + "\n";
  for (const Case& k : cases) {
    std::string reason;
    EXPECT_FALSE(parseOrbitLine(k.line, reason));
    EXPECT_NE(reason.find(k.words), std::string::npos) << reason;
    // Damaged lines end in CRLF and good ones in LF, so the line count is tested with mixed
    // endings.
    file += k.line + "\r\n";
  }
  file += kComet + "\n\n";
  const OrbitFile f = parseOrbitFile(file);
  ASSERT_EQ(f.errors.size(), std::size(cases));
  for (std::size_t i = 0; i < f.errors.size(); ++i) EXPECT_EQ(f.errors[i].line, static_cast<int>(i + 4));
  EXPECT_EQ(f.orbits.size(), 2u);  // the caller takes none of them: the file has errors

  // A file with nothing in it counts as an error, while the next check shows that the header is
  // optional.
  EXPECT_EQ(parseOrbitFile("").errors.size(), 1u);
  EXPECT_EQ(parseOrbitFile(ceres + "\n" + kComet + "\n").errors.size(), 0u);
  EXPECT_FALSE(unpackMpcDate("K2602")) << "day 0";
  // Letters go on from 9, with A as 10, so U is day 30.
  EXPECT_FALSE(unpackMpcDate("K262U")) << "30 February";
  // J stands for the 1900s: 1999 January 1.
  EXPECT_TRUE(unpackMpcDate("J9911"));
}

}  // namespace
}  // namespace vyr::ephem
