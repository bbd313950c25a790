/*
 * Sums a table of sines and cosines to get Pluto's heliocentric place for a date. Each row's
 * argument is a whole-number combination of three mean longitudes that grow linearly with time,
 * and one pass over the table gathers the corrections to longitude, latitude and radius. These are
 * scaled, added to the constant parts and turned into rectangular coordinates. The range test
 * stands apart: the summation does not call it, so a caller must ask first and use another method
 * for dates it rejects.
 */
#include "ephem/pluto.h"

#include <cmath>

#include "ephem/angles.h"
#include "ephem/obliquity.h"

namespace vyr::ephem {

namespace {

// One term: the multiples of the mean longitudes J (Jupiter), S (Saturn) and P (Pluto) in
// its argument, then the sine and cosine amplitudes of the longitude and the latitude
// (1e-6 degree) and of the radius vector (1e-7 au).
struct PlutoTerm {
  // The multiples may be negative: the row 1, 0, -1 has the argument J - P, which is 34.35 -
  // 238.96 = -204.61 degrees at J2000.0.
  signed char j, s, p;
  int longitudeSin, longitudeCos;
  int latitudeSin, latitudeCos;
  int radiusSin, radiusCos;
};

// Amplitudes are integers in the small units above; the first row's longitude sine, -19799805, is
// about -19.8 degrees.
constexpr PlutoTerm kTerms[] = {
    {0, 0, 1, -19799805, 19850055, -5452852, -14974862, 66865439, 68951812},
    {0, 0, 2, 897144, -4954829, 3527812, 1672790, -11827535, -332538},
    {0, 0, 3, 611149, 1211027, -1050748, 327647, 1593179, -1438890},
    {0, 0, 4, -341243, -189585, 178690, -292153, -18444, 483220},
    {0, 0, 5, 129287, -34992, 18650, 100340, -65977, -85431},
    {0, 0, 6, -38164, 30893, -30697, -25823, 31174, -6032},
    {0, 1, -1, 20442, -9987, 4878, 11248, -5794, 22161},
    {0, 1, 0, -4063, -5071, 226, -64, 4601, 4032},
    {0, 1, 1, -6016, -3336, 2030, -836, -1729, 234},
    {0, 1, 2, -3956, 3039, 69, -604, -415, 702},
    {0, 1, 3, -667, 3572, -247, -567, 239, 723},
    {0, 2, -2, 1276, 501, -57, 1, 67, -67},
    {0, 2, -1, 1152, -917, -122, 175, 1034, -451},
    {0, 2, 0, 630, -1277, -49, -164, -129, 504},
    {1, -1, 0, 2571, -459, -197, 199, 480, -231},
    {1, -1, 1, 899, -1449, -25, 217, 2, -441},
    {1, 0, -3, -1016, 1043, 589, -248, -3359, 265},
    {1, 0, -2, -2343, -1012, -269, 711, 7856, -7832},
    {1, 0, -1, 7042, 788, 185, 193, 36, 45763},
    {1, 0, 0, 1199, -338, 315, 807, 8663, 8547},
    {1, 0, 1, 418, -67, -130, -43, -809, -769},
    {1, 0, 2, 120, -274, 5, 3, 263, -144},
    {1, 0, 3, -60, -159, 2, 17, -126, 32},
    {1, 0, 4, -82, -29, 2, 5, -35, -16},
    {1, 1, -3, -36, -20, 2, 3, -19, -4},
    {1, 1, -2, -40, 7, 3, 1, -15, 8},
    {1, 1, -1, -14, 22, 2, -1, -4, 12},
    {1, 1, 0, 4, 13, 1, -1, 5, 6},
    {1, 1, 1, 5, 2, 0, -1, 3, 1},
    {1, 1, 3, -1, 0, 0, 0, 6, -2},
    {2, 0, -6, 2, 0, 0, -2, 2, 2},
    {2, 0, -5, -4, 5, 2, 2, -2, -2},
    {2, 0, -4, 4, -7, -7, 0, 14, 13},
    {2, 0, -3, 14, 24, 10, -8, -63, 13},
    {2, 0, -2, -49, -34, -3, 20, 136, -236},
    {2, 0, -1, 163, -48, 6, 5, 273, 1065},
    {2, 0, 0, 9, 24, 14, 17, 251, 149},
    {2, 0, 1, -4, 1, -2, 0, -25, -9},
    {2, 0, 2, -3, 1, 0, 0, 9, -2},
    {2, 0, 3, 1, 3, 0, 0, -8, 7},
    {3, 0, -2, -3, -1, 0, 1, 2, -10},
    {3, 0, -1, 5, -3, 0, 0, 19, 35},
    {3, 0, 0, 0, 0, 1, 0, 10, 2},
};

// Mean longitudes (degrees) at J2000.0 and their rates (degrees per Julian century).
constexpr double kJupiterAt2000 = 34.35, kJupiterRate = 3034.9057;
constexpr double kSaturnAt2000 = 50.08, kSaturnRate = 1222.1138;
// The rate serves twice, in the arguments of the terms and in the steady motion of the longitude
// itself.
constexpr double kPlutoAt2000 = 238.96, kPlutoRate = 144.96;
// The theory's constant parts: longitude (with the rate above), latitude, radius.
constexpr double kLongitudeAt2000 = 238.958116;
constexpr double kLatitudeMean = -3.908239;
constexpr double kRadiusMean = 40.7241346;

}  // namespace

// The end is exclusive: 2488069.5 itself is refused, and a NaN date fails the comparisons too.
bool plutoTheoryCovers(double jdTdt) {
  return jdTdt >= kPlutoTheoryFirstJd && jdTdt < kPlutoTheoryEndJd;
}

void plutoPeriodicPosition(double jdTdt, Vec3& rect, PolarPosition& polar) {
  const double t = (jdTdt - kJ2000) / kDaysPerCentury;
  const double jupiter = (kJupiterAt2000 + kJupiterRate * t) * kDegToRad;
  const double saturn = (kSaturnAt2000 + kSaturnRate * t) * kDegToRad;
  const double pluto = (kPlutoAt2000 + kPlutoRate * t) * kDegToRad;

  double longitude = 0.0, latitude = 0.0, radius = 0.0;
  for (const PlutoTerm& term : kTerms) {
    const double a = term.j * jupiter + term.s * saturn + term.p * pluto;
    const double sa = std::sin(a), ca = std::cos(a);
    longitude += term.longitudeSin * sa + term.longitudeCos * ca;
    latitude += term.latitudeSin * sa + term.latitudeCos * ca;
    radius += term.radiusSin * sa + term.radiusCos * ca;
  }
  // The steady part alone passes 360 degrees once t exceeds about 0.835, so a caller that needs 0
  // to 360 must reduce the result.
  polar.longitudeRad = (kLongitudeAt2000 + kPlutoRate * t + longitude * 1e-6) * kDegToRad;
  polar.latitudeRad = (kLatitudeMean + latitude * 1e-6) * kDegToRad;
  polar.radiusAu = kRadiusMean + radius * 1e-7;

  const double cb = std::cos(polar.latitudeRad);
  // rect starts as ecliptic coordinates and is then rotated to the equator, while polar stays
  // ecliptic, so the two outputs are in different frames.
  rect = {polar.radiusAu * cb * std::cos(polar.longitudeRad),
          polar.radiusAu * cb * std::sin(polar.longitudeRad), polar.radiusAu * std::sin(polar.latitudeRad)};
  // The theory's ecliptic is that of J2000.0 (FK5); its obliquity is a constant.
  eclipticToEquator(j2000Obliquity(), rect);
}

}  // namespace vyr::ephem
