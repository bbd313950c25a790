#include "ephem/planets.h"

#include <cmath>

#include "ephem/angles.h"
#include "ephem/heliocentric.h"

namespace vyr::ephem {

namespace {

double Sind(double deg) { return std::sin(deg * kDegToRad); }
double Cosd(double deg) { return std::cos(deg * kDegToRad); }

// c0 + c1 T + c2 T^2 + c3 T^3.
double Cubic(double t, double c0, double c1, double c2, double c3) {
  return c0 + t * (c1 + t * (c2 + t * c3));
}

}  // namespace

void StoreMeanElements(OrbitRecord& r, double jdTdt, double meanAnomalyDeg, double distanceAu,
                       double eccentricity, double inclinationDeg, double perihelionDeg,
                       double nodeDeg) {
  r.epochJd = jdTdt;
  r.equinoxJd = kJ2000;
  r.distanceAu = distanceAu;
  r.eccentricity = eccentricity;
  r.inclinationDeg = inclinationDeg;
  r.perihelionDeg = ReduceDegrees(perihelionDeg);
  r.nodeDeg = ReduceDegrees(nodeDeg);
  r.meanAnomalyDeg = meanAnomalyDeg;
  r.meanLongitude = ReduceDegrees(meanAnomalyDeg + r.perihelionDeg + r.nodeDeg);
}

void UpdateMeanAnomalies(MeanAnomalies& m, double jdTdt) {
  const double t = CenturiesFrom1900(jdTdt);
  m.t = t;
  m.mercuryDeg = ReduceDegrees(102.27938 + 149472.51529 * t + 0.000007 * t * t);
  m.venusDeg = ReduceDegrees(212.60322 + 58517.80387 * t + 0.001286 * t * t);
  m.marsDeg = ReduceDegrees(319.51913 + 19139.85475 * t + 0.000181 * t * t);
  m.jupiterDeg = ReduceDegrees(225.32833 + 3034.69202 * t - 0.000722 * t * t);
  m.saturnDeg = ReduceDegrees(175.46622 + 1221.55147 * t - 0.000502 * t * t);
}

int MercuryElements(OrbitRecord& r, double jdTdt, TheoryState& theory) {
  MeanAnomalies& m = theory.meanAnomalies;
  UpdateMeanAnomalies(m, jdTdt);
  const double t = m.t;
  StoreMeanElements(r, jdTdt, m.mercuryDeg, 0.3870986,
                    Cubic(t, 0.20561421, 0.00002046, -0.00000003, 0.0),
                    Cubic(t, 7.010678, -0.0059556, 0.00000069, -0.000000035),
                    Cubic(t, 28.839814, 0.2842765, 0.00007445, 0.000000043),
                    Cubic(t, 48.456876, -0.1254715, -0.00008844, -0.000000068));
  return 0;
}

int VenusElements(OrbitRecord& r, double jdTdt, TheoryState& theory) {
  MeanAnomalies& m = theory.meanAnomalies;
  UpdateMeanAnomalies(m, jdTdt);
  const double t = m.t;
  StoreMeanElements(r, jdTdt, m.venusDeg, 0.7233316,
                    Cubic(t, 0.00682069, -0.00004774, 0.000000091, 0.0),
                    Cubic(t, 3.395459, -0.0007913, -0.0000325, 0.000000018),
                    Cubic(t, 54.602827, 0.2892764, -0.00114464, -0.000000794),
                    Cubic(t, 76.95774, -0.2776656, -0.0001401, 0.000000769));
  const double c = 0.00077 * Sind(237.24 + 150.27 * t);
  r.meanAnomalyDeg += c;
  r.meanLongitude += c;
  return 0;
}

int EarthElements(OrbitRecord& r, double jdTdt, TheoryState& theory) {
  MeanAnomalies& m = theory.meanAnomalies;
  const double t = CenturiesFrom1900(jdTdt);
  m.t = t;
  m.earthDeg = ReduceDegrees(Cubic(t, 358.47583, 35999.04975, -0.00015, -0.0000033));
  StoreMeanElements(r, jdTdt, m.earthDeg, 1.0000002,
                    Cubic(t, 0.01675104, -0.0000418, -0.000000126, 0.0),
                    Cubic(t, -0.0130762, 0.0130855, -0.00000927, 0.000000014),
                    Cubic(t, 287.511505, 0.564792, 0.0001361, 0.000003333),
                    Cubic(t, 175.105679, -0.2416582, 0.00000794, -0.000000028));
  return 0;
}

int MarsElements(OrbitRecord& r, double jdTdt, TheoryState& theory) {
  MeanAnomalies& m = theory.meanAnomalies;
  UpdateMeanAnomalies(m, jdTdt);
  const double t = m.t;
  StoreMeanElements(r, jdTdt, m.marsDeg, 1.5236883,
                    Cubic(t, 0.0933129, 0.000092064, -0.000000077, 0.0),
                    Cubic(t, 1.857866, -0.0081565, -0.00002304, -0.000000044),
                    Cubic(t, 285.762379, 0.7387251, 0.00046556, 0.000006939),
                    Cubic(t, 49.852347, -0.2941821, -0.00064344, -0.000008159));
  // Long-period term of the 3:8:4 near-commensurability of Jupiter, Mars and the Earth.
  const double arg = 3.0 * m.jupiterDeg - 8.0 * m.marsDeg + 4.0 * m.earthDeg;
  const double c = -0.01133 * Sind(arg) - 0.00933 * Cosd(arg);
  r.meanAnomalyDeg += c;
  r.meanLongitude += c;
  return 0;
}

void MercuryTerms(OrbitRecord& r, const TheoryState& theory) {
  const MeanAnomalies& m = theory.meanAnomalies;
  const double me = m.mercuryDeg, v = m.venusDeg, j = m.jupiterDeg;
  const double dl = 0.00204 * Cosd(5 * v - 2 * me + 12.220) +
                    0.00103 * Cosd(2 * v - me - 160.692) +
                    0.00091 * Cosd(2 * j - me - 37.003) +
                    0.00078 * Cosd(5 * v - 3 * me + 10.137);
  const double dr = 0.000007525 * Cosd(2 * j - me + 53.013) +
                    0.000006802 * Cosd(5 * v - 3 * me - 259.918) +
                    0.000005457 * Cosd(2 * v - 2 * me - 71.188) +
                    0.000003569 * Cosd(5 * v - me - 77.75);
  r.meanLongitude += dl * kDegToRad;
  r.radiusAu += dr;
}

void VenusTerms(OrbitRecord& r, const TheoryState& theory) {
  const MeanAnomalies& m = theory.meanAnomalies;
  const double v = m.venusDeg, e = m.earthDeg, j = m.jupiterDeg;
  const double dl = 0.00313 * Cosd(2 * e - 2 * v - 148.225) +
                    0.00198 * Cosd(3 * e - 3 * v + 2.565) +
                    0.00136 * Cosd(e - v - 119.107) +
                    0.00096 * Cosd(3 * e - 2 * v - 135.912) +
                    0.00082 * Cosd(j - v - 208.087);
  const double dr = 0.000022501 * Cosd(2 * e - 2 * v - 58.208) +
                    0.000019045 * Cosd(3 * e - 3 * v + 92.577) +
                    0.000006887 * Cosd(j - v - 118.09) +
                    0.000005172 * Cosd(e - v - 29.11) +
                    0.00000362 * Cosd(5 * e - 4 * v - 104.208) +
                    0.000003283 * Cosd(4 * e - 4 * v + 63.513) +
                    0.000003074 * Cosd(2 * j - 2 * v - 55.167);
  r.meanLongitude += dl * kDegToRad;
  r.radiusAu += dr;
}

void EarthTerms(OrbitRecord& r, const TheoryState& theory) {
  const double t = theory.meanAnomalies.t;
  // Perturbations by Venus (A, B), Jupiter (C), the Moon (D), a long-period term (F) and
  // a second Venus term (H).
  const double a = 153.23 + 22518.7541 * t;
  const double b = 216.57 + 45037.5082 * t;
  const double c = 312.69 + 32964.3577 * t;
  const double d = 350.74 + 445267.1142 * t - 0.00144 * t * t;
  const double f = 231.19 + 20.2 * t;
  const double h = 353.4 + 65928.7155 * t;
  const double dl = 0.00134 * Cosd(a) + 0.00154 * Cosd(b) + 0.002 * Cosd(c) +
                    0.00179 * Sind(d) + 0.00178 * Sind(f);
  const double dr = 0.00000543 * Sind(a) + 0.00001575 * Sind(b) + 0.00001627 * Sind(c) +
                    0.00003076 * Cosd(d) + 0.00000927 * Sind(h);
  r.meanLongitude += dl * kDegToRad;
  r.radiusAu += dr;
}

void MarsTerms(OrbitRecord& r, const TheoryState& theory) {
  const MeanAnomalies& m = theory.meanAnomalies;
  const double v = m.venusDeg, e = m.earthDeg, ma = m.marsDeg, j = m.jupiterDeg;
  const double dl = 0.00705 * Cosd(j - ma - 48.958) +
                    0.00607 * Cosd(2 * j - ma - 188.35) +
                    0.00445 * Cosd(2 * j - 2 * ma - 191.897) +
                    0.00388 * Cosd(e - 2 * ma + 20.495) +
                    0.00238 * Cosd(e - ma + 35.097) +
                    0.00204 * Cosd(2 * e - 3 * ma + 158.638) +
                    0.00177 * Cosd(3 * ma - v - 57.602) +
                    0.00136 * Cosd(2 * e - 4 * ma + 154.093) +
                    0.00104 * Cosd(j + 17.618);
  const double dr = 0.000053227 * Cosd(j - ma + 41.1306) +
                    0.000050989 * Cosd(2 * j - 2 * ma - 101.9847) +
                    0.000038278 * Cosd(2 * j - ma - 98.3292) +
                    0.000015996 * Cosd(e - ma - 55.555) +
                    0.000014764 * Cosd(2 * e - 3 * ma + 68.622) +
                    0.000008966 * Cosd(j - 2 * ma + 43.615) +
                    0.000007914 * Cosd(3 * j - 2 * ma - 139.737) +
                    0.000007004 * Cosd(2 * j - 3 * ma - 102.888) +
                    0.00000662 * Cosd(e - 2 * ma + 113.202) +
                    0.00000493 * Cosd(3 * j - 3 * ma - 76.243) +
                    0.000004693 * Cosd(3 * e - 5 * ma + 190.603) +
                    0.000004571 * Cosd(2 * e - 4 * ma + 244.702) +
                    0.000004409 * Cosd(3 * j - ma - 115.828);
  r.meanLongitude += dl * kDegToRad;
  r.radiusAu += dr;
}

}  // namespace vyr::ephem
