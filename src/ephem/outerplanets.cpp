/*
 * Evaluates time polynomials for the mean orbits of Jupiter, Saturn, Uranus and Neptune, adds
 * long-period corrections to them, and supplies periodic terms for the last three. An element
 * function refreshes the shared mean anomalies, stores the mean elements in the record, fills the
 * auxiliary angles in TheoryState and adds its corrections through applyCorrections. The term
 * functions run later, on the solved position, and read their angles from that TheoryState instead
 * of deriving them from a date. A planet's terms must therefore follow its own element function
 * before another call overwrites those angles.
 */
#include "ephem/outerplanets.h"

#include <cmath>

#include "ephem/angles.h"
#include "ephem/heliocentric.h"
#include "ephem/planets.h"

namespace vyr::ephem {

namespace {

// Nested form, so the cubic needs three multiplications and no powers. With t = 2 and four
// coefficients of 1 it gives 1 + 2 * (1 + 2 * (1 + 2)) = 15. A quadratic series passes 0.0 as c3.
double Cubic(double t, double c0, double c1, double c2, double c3) {
  return c0 + t * (c1 + t * (c2 + t * c3));
}

// sin ka and cos ka for k = 1..n by the angle-sum recurrences.
void fillMultiples(double a, int n, double* s, double* c) {
  // Index 1 seeds the recurrence, so it must be written before the loop. Index 0 is left untouched
  // and the arrays need room for n + 1 values: n = 5 fills indices 1..5 of a six-element array.
  s[1] = std::sin(a);
  c[1] = std::cos(a);
  // Angle (k + 1)a comes from ka + a, so two library calls serve all n multiples. For a = 30
  // degrees, k = 1 gives sin 60 = 0.5 * 0.866 + 0.866 * 0.5 = 0.866 and cos 60 = 0.75 - 0.25 =
  // 0.5. With n = 1 the loop does not run.
  for (int k = 1; k < n; ++k) {
    s[k + 1] = s[1] * c[k] + c[1] * s[k];
    c[k + 1] = c[1] * c[k] - s[1] * s[k];
  }
}

// A degree value reduced to 0..360 and turned into radians.
double reducedRad(double deg) { return reduceDegrees(deg) * kDegToRad; }

// The corrections of one outer planet's mean elements (degrees, except e and a).
struct Corrections {
  double a = 0.0;   // mean longitude
  double b = 0.0;   // argument of perihelion
  double de = 0.0;  // eccentricity
  double da = 0.0;  // semi-major axis, au
};

// The correction B of the perihelion moves the mean anomaly by -B/e, with e the
// eccentricity before its own correction, so that the position keeps the longitude A.
void applyCorrections(OrbitRecord& r, const Corrections& c) {
  // The sums are not reduced again, so an angle can end a little outside 0..360: 359.9 with A =
  // 0.3 becomes 360.2.
  r.meanLongitude += c.a;
  // Must stay above the line that changes the eccentricity. With A = 0.3, B = 0.01 and e = 0.05
  // the anomaly moves by 0.3 - 0.2 = 0.1 degree. The eccentricity must not be zero, and a small
  // one magnifies B: about 21 times for Jupiter, 111 times for Neptune.
  r.meanAnomalyDeg += c.a - c.b / r.eccentricity;
  r.perihelionDeg += c.b;
  r.eccentricity += c.de;
  // distanceAu holds the semi-major axis at this stage, so this changes the size of the orbit; the
  // momentary distance is radiusAu, which the term functions adjust.
  r.distanceAu += c.da;
}

// G, H and the sines and cosines Uranus and Neptune share (zeta, eta, theta set by caller).
void fillUranusNeptune(UranusNeptuneAngles& u) {
  // Everything here derives from the stored radians, so g and h must be set too, and changing an
  // angle afterwards needs another call. The term functions read these values back and so avoid
  // repeating the library calls.
  u.sinG = std::sin(u.g);
  u.cosG = std::cos(u.g);
  u.sinH = std::sin(u.h);
  u.cosH = std::cos(u.h);
  u.sinZeta = std::sin(u.zeta);
  u.cosZeta = std::cos(u.zeta);
  u.sinEta = std::sin(u.eta);
  u.cosEta = std::cos(u.eta);
  u.sinTheta = std::sin(u.theta);
  u.cosTheta = std::cos(u.theta);
}

// Linear in T and converted to radians before the reduction: 83.76922 degrees at T = 0 becomes
// about 1.462. Uranus and Neptune both take G from here, so 2G - S and G - S agree between them
// for one date.
double GAngle(double t) { return reduceRadians((83.76922 + 218.4901 * t) * kDegToRad); }

}  // namespace

// Overwrites the shared angles for T. With withPsi false, the psi multiples and index 4 of the Q
// arrays keep whatever an earlier call left there, so code that reads them must pass true.
void computeOuterPlanetAngles(OuterPlanetAngles& x, double t, bool withPsi) {
  // A slow variable, 0.1 at T = 0 and 0.3 at T = 1; its first and second powers let the
  // coefficients of the corrections drift with time.
  x.nu = t / 5.0 + 0.1;
  // Mean longitudes of Jupiter (P), Saturn (Q) and Uranus (S); the combinations are formed
  // before reduction.
  const double p = 237.47555 + 3034.9061 * t;
  const double q = 265.9165 + 1222.1139 * t;
  const double s = 243.51721 + 428.4677 * t;
  // The locals p, q and s stay in unreduced degrees for the combinations below, while the struct
  // receives reduced radians.
  x.p = reducedRad(p);
  x.q = reducedRad(q);
  x.s = reducedRad(s);
  // V changes by only 5 * 1222.1139 - 2 * 3034.9061 = 40.7573 degrees a century, a period of about
  // 883 years, which makes it the argument of the great inequality. At T = 0 it is 1329.5825 -
  // 474.9511 = 854.6314, reduced to 134.6314 degrees.
  x.v = reducedRad(5.0 * q - 2.0 * p);
  // Another slow combination, about 22.5 degrees a century. At T = 0 the sum is -389.99627, which
  // reduces to 330.00373 degrees.
  x.w = reducedRad(2.0 * p - 6.0 * q + 3.0 * s);
  x.zeta = reducedRad(q - p);
  x.psi = reducedRad(s - q);

  x.sinV = std::sin(x.v);
  x.cosV = std::cos(x.v);
  // Double-angle formulas applied to the values just computed, so sinV and cosV must be set first.
  x.sin2V = x.sinV * x.cosV + x.cosV * x.sinV;
  x.cos2V = x.cosV * x.cosV - x.sinV * x.sinV;
  x.sinW = std::sin(x.w);
  fillMultiples(x.zeta, 5, x.sinZeta, x.cosZeta);
  fillMultiples(x.q, 3, x.sinQ, x.cosQ);
  // Only Saturn's series use 3 psi, 2 psi and 4Q, so the other planets skip this work.
  if (withPsi) {
    fillMultiples(x.psi, 3, x.sinPsi, x.cosPsi);
    // 4Q is obtained by doubling 2Q, so the Q multiples above must already be filled; this writes
    // the last element of each Q array.
    x.sinQ[4] = x.sinQ[2] * x.cosQ[2] + x.cosQ[2] * x.sinQ[2];
    x.cosQ[4] = x.cosQ[2] * x.cosQ[2] - x.sinQ[2] * x.sinQ[2];
  }
}

// Fills the record with Jupiter's corrected elements and returns 0. The order matters: the
// anomalies supply T, the mean elements must be stored before corrections can be added to them,
// and the angles must be filled before the series read them.
int jupiterElements(OrbitRecord& r, double jdTdt, TheoryState& theory) {
  MeanAnomalies& m = theory.meanAnomalies;
  updateMeanAnomalies(m, jdTdt);
  const double t = m.t;
  storeMeanElements(r, jdTdt, m.jupiterDeg, 5.202561,
                    Cubic(t, 0.04833475, 0.00016418, -0.0000004676, -0.0000000017),
                    Cubic(t, 1.305288, -0.0022374, 0.00002942, 0.000000127),
                    Cubic(t, 273.829584, 0.0478404, -0.00021857, 0.000008999),
                    Cubic(t, 100.287838, 0.1659357, 0.00096672, -0.00001246));

  OuterPlanetAngles& x = theory.outerAngles;
  // No psi multiples are requested, since the series below use only V, W, zeta, Q and 2Q.
  computeOuterPlanetAngles(x, t, false);
  const double nu = x.nu, nu2 = nu * nu;
  const double* sz = x.sinZeta;
  const double* cz = x.cosZeta;
  const double* sq = x.sinQ;
  const double* cq = x.cosQ;

  Corrections c;
  // In degrees. At nu = 0.1 the sin V factor is 0.331364 - 0.0010281 - 0.0000469, about 0.3303, by
  // far the largest part. The bracketed groups are short series in zeta that multiply the sine or
  // cosine of Q and 2Q.
  c.a = (0.331364 - 0.010281 * nu - 0.004692 * nu2) * x.sinV +
        (0.003228 - 0.064436 * nu + 0.002075 * nu2) * x.cosV -
        (0.003083 + 0.000275 * nu - 0.000489 * nu2) * x.sin2V + 0.002472 * x.sinW +
        0.013619 * sz[1] + 0.018472 * sz[2] + 0.006717 * sz[3] + 0.002775 * sz[4] +
        ((0.007275 - 0.001253 * nu) * sz[1] + 0.006417 * sz[2] + 0.002439 * sz[3] -
         (0.033839 + 0.001125 * nu) * cz[1] - 0.003767 * cz[2]) * sq[1] +
        (-(0.035681 + 0.001208 * nu) * sz[1] - 0.004261 * sz[2] + 0.002178 +
         (-0.006333 + 0.001161 * nu) * cz[1] - 0.006675 * cz[2] - 0.002664 * cz[3]) * cq[1] +
        (-0.002572 * sz[1] - 0.003567 * sz[2]) * sq[2] +
        (0.002094 * cz[1] + 0.003342 * cz[2]) * cq[2];
  c.b = (0.007192 - 0.003147 * nu) * x.sinV +
        (-0.020428 - 0.000675 * nu + 0.000197 * nu2) * x.cosV +
        ((0.007269 + 0.000672 * nu) * sz[1] - 0.004344 + 0.034036 * cz[1] + 0.005614 * cz[2] +
         0.002964 * cz[3]) * sq[1] +
        (0.037761 * sz[1] + 0.006158 * sz[2] - 0.006603 * cz[1]) * cq[1] +
        (-0.005356 * sz[1] + 0.002722 * sz[2] + 0.004483 * cz[1] - 0.002642 * cz[2]) * sq[2] +
        (0.004403 * sz[1] - 0.002536 * sz[2] + 0.005547 * cz[1] - 0.002689 * cz[2]) * cq[2];
  // The cos Q group reaches 5 zeta, so all five multiples must be filled for Jupiter as well as
  // for Saturn.
  c.de = (0.0003606 + 0.000013 * nu - 0.0000043 * nu2) * x.sinV +
         (0.0001289 - 0.000058 * nu) * x.cosV +
         (-0.0006764 * sz[1] - 0.000111 * sz[2] - 0.0000224 * sz[3] - 0.0000204 +
          (0.0001284 + 0.0000116 * nu) * cz[1] + 0.0000188 * cz[2]) * sq[1] +
         ((0.000146 + 0.000013 * nu) * sz[1] + 0.0000224 * sz[2] - 0.0000817 +
          0.0006074 * cz[1] + 0.0000992 * cz[2] + 0.0000508 * cz[3] + 0.000023 * cz[4] +
          0.0000108 * cz[5]) * cq[1] +
         (-(0.0000956 + 0.0000073 * nu) * sz[1] + 0.0000448 * sz[2] + 0.0000137 * sz[3] +
          (-0.0000997 + 0.0000108 * nu) * cz[1] + 0.000048 * cz[2] + 0.0000148 * cz[3]) * sq[2] +
         ((-0.0000956 + 0.0000099 * nu) * sz[1] + 0.000049 * sz[2] + 0.0000158 * sz[3] +
          0.0000179 + (0.0001024 + 0.0000075 * nu) * cz[1] - 0.0000437 * cz[2] -
          0.0000132 * cz[3]) * cq[2];
  c.da = -0.000263 * x.cosV + 0.000205 * cz[1] + 0.000693 * cz[2] + 0.000312 * cz[3] +
         0.000147 * cz[4] + (0.000299 * sz[1] + 0.000181 * cz[2]) * sq[1] +
         (0.000204 * sz[2] + 0.000111 * sz[3] - 0.000337 * cz[1] - 0.000111 * cz[2]) * cq[1];
  applyCorrections(r, c);
  return 0;
}

// Follows the same steps as jupiterElements, but with the psi and 4Q multiples requested. The
// angles it leaves in theory.outerAngles are what saturnLatitudeTerm reads later.
int saturnElements(OrbitRecord& r, double jdTdt, TheoryState& theory) {
  MeanAnomalies& m = theory.meanAnomalies;
  updateMeanAnomalies(m, jdTdt);
  const double t = m.t;
  storeMeanElements(r, jdTdt, m.saturnDeg, 9.554747,
                    Cubic(t, 0.05589232, -0.0003455, -0.000000728, 0.00000000074),
                    Cubic(t, 2.486204, 0.0024449, -0.00005017, 0.000000002),
                    Cubic(t, 338.571353, 0.8220515, 0.00070747, 0.000006177),
                    Cubic(t, 113.923406, -0.2599254, -0.00018997, -0.000001589));

  OuterPlanetAngles& x = theory.outerAngles;
  computeOuterPlanetAngles(x, t, true);
  const double nu = x.nu, nu2 = nu * nu;
  const double* sz = x.sinZeta;
  const double* cz = x.cosZeta;
  const double* sq = x.sinQ;
  const double* cq = x.cosQ;
  const double* sp = x.sinPsi;
  const double* cp = x.cosPsi;

  Corrections c;
  // At nu = 0.1 the sin V factor is -0.814181 + 0.001815 + 0.000167, about -0.8122: opposite in
  // sign to Jupiter's 0.3303 and some 2.5 times as large, so the great inequality moves the two
  // longitudes in opposite directions.
  c.a = (-0.814181 + 0.01815 * nu + 0.016714 * nu2) * x.sinV +
        (-0.010497 + 0.160906 * nu - 0.0041 * nu2) * x.cosV + 0.007581 * x.sin2V -
        0.007986 * x.sinW - 0.148811 * sz[1] - 0.040786 * sz[2] - 0.015208 * sz[3] -
        0.006339 * sz[4] +
        ((0.008931 + 0.002728 * nu) * sz[1] - 0.006244 - 0.0165 * sz[2] - 0.005775 * sz[3] +
         (0.081344 + 0.003206 * nu) * cz[1] + 0.015019 * cz[2]) * sq[1] +
        ((0.085581 + 0.002494 * nu) * sz[1] + (0.025328 - 0.003117 * nu) * cz[1] +
         0.014394 * cz[2] + 0.006319 * cz[3]) * cq[1] +
        (0.006369 * sz[1] + 0.009156 * sz[2] + 0.007525 * sp[3]) * sq[2] +
        (-0.005236 * cz[1] - 0.007736 * cz[2] - 0.007528 * cp[3]) * cq[2];
  c.b = (0.077108 + 0.007186 * nu - 0.001533 * nu2) * x.sinV +
        (0.045803 - 0.014766 * nu - 0.000536 * nu2) * x.cosV - 0.007075 * sz[1] +
        (-0.075825 * sz[1] - 0.024839 * sz[2] - 0.008631 * sz[3]) * sq[1] +
        (-0.072586 - 0.150383 * cz[1] + 0.026897 * cz[2] + 0.010053 * cz[3]) * cq[1] +
        (-(0.013597 + 0.001719 * nu) * sz[1] + (-0.007742 + 0.001517 * nu) * cz[1] +
         (0.013586 - 0.001375 * nu) * cz[2]) * sq[2] +
        ((-0.013667 + 0.001239 * nu) * sz[1] + 0.011981 * sz[2] +
         (0.014861 + 0.001136 * nu) * cz[1] - (0.013064 + 0.001628 * nu) * cz[2]) * cq[2];
  // Reads cos 2V, 2 psi, 3 psi and 4Q, which Jupiter's series do without; passing false for
  // withPsi above would feed stale or zero values into this sum.
  c.de = (-0.0007927 + 0.0002548 * nu + 0.0000091 * nu2) * x.sinV +
         (0.0013381 + 0.0001226 * nu - 0.0000253 * nu2) * x.cosV +
         (0.0000248 - 0.0000121 * nu) * x.sin2V - (0.0000305 + 0.0000091 * nu) * x.cos2V +
         0.0000412 * sz[2] +
         (0.0012415 + (0.000039 - 0.0000617 * nu) * sz[1] +
          (0.0000165 - 0.0000204 * nu) * sz[2] + 0.0026599 * cz[1] - 0.0004687 * cz[2] -
          0.000187 * cz[3] - 0.0000821 * cz[4] - 0.0000377 * cz[5] + 0.0000497 * cp[2]) * sq[1] +
         (0.0000163 - 0.0000611 * nu - 0.0012696 * sz[1] - 0.00042 * sz[2] - 0.0001503 * sz[3] -
          0.0000619 * sz[4] - 0.0000268 * sz[5] - (0.0000282 + 0.0001306 * nu) * cz[1] +
          (-0.0000086 + 0.000023 * nu) * cz[2] + 0.0000461 * sp[2]) * cq[1] +
         (-0.000035 + (0.0002211 - 0.0000286 * nu) * sz[1] - 0.0002208 * sz[2] -
          0.0000568 * sz[3] - 0.0000346 * sz[4] - (0.000278 + 0.0000222 * nu) * cz[1] +
          (0.0002022 + 0.0000263 * nu) * cz[2] + 0.0000248 * cz[3] + 0.0000242 * sp[3] +
          0.0000467 * cp[3]) * sq[2] +
         (-0.000049 - (0.0002842 + 0.0000279 * nu) * sz[1] +
          (0.0000128 + 0.0000226 * nu) * sz[2] + 0.0000224 * sz[3] +
          (-0.0001594 + 0.0000282 * nu) * cz[1] + (0.0002162 - 0.0000207 * nu) * cz[2] +
          0.0000561 * cz[3] + 0.0000343 * cz[4] + 0.0000469 * sp[3] - 0.0000242 * cp[3]) * cq[2] +
         (-0.0000205 * sz[1] + 0.0000262 * sz[3]) * sq[3] +
         (0.0000208 * cz[1] - 0.0000271 * cz[3]) * cq[3] -
         0.0000382 * cz[3] * sq[4] - 0.0000376 * sz[3] * cq[4];
  // In au. The 0.033629 cos zeta term dominates; it peaks when zeta is 0, that is when Jupiter and
  // Saturn have the same mean longitude.
  c.da = 0.000572 * nu * x.sinV + 0.002933 * x.cosV + 0.033629 * cz[1] - 0.003081 * cz[2] -
         0.001423 * cz[3] - 0.000671 * cz[4] - 0.00032 * cz[5] +
         (0.001098 - 0.002812 * sz[1] + 0.000688 * sz[2] - 0.000393 * sz[3] -
          0.000228 * sz[4] + 0.002138 * cz[1] - 0.000999 * cz[2] - 0.000642 * cz[3] -
          0.000325 * cz[4]) * sq[1] +
         (-0.00089 + 0.002206 * sz[1] - 0.00159 * sz[2] - 0.000647 * sz[3] - 0.000344 * sz[4] +
          0.002885 * cz[1] + (0.002172 + 0.000102 * nu) * cz[2] + 0.000296 * cz[3]) * cq[1] +
         (-0.000267 * sz[2] - 0.000778 * cz[1] + 0.000495 * cz[2] + 0.00025 * cz[3]) * sq[2] +
         (-0.000856 * sz[1] + 0.000441 * sz[2] + 0.000296 * cz[2] + 0.000211 * cz[3]) * cq[2] +
         (-0.000427 * sz[1] + 0.000398 * sz[3]) * sq[3] +
         (0.000344 * cz[1] - 0.000427 * cz[3]) * cq[3];
  applyCorrections(r, c);
  return 0;
}

int uranusElements(OrbitRecord& r, double jdTdt, TheoryState& theory) {
  MeanAnomalies& m = theory.meanAnomalies;
  updateMeanAnomalies(m, jdTdt);
  const double t = m.t;
  // updateMeanAnomalies computes no anomaly for Uranus, so it is worked out here from the same T
  // and reduced before storage, because storeMeanElements keeps the anomaly as given.
  const double meanAnomaly = reduceDegrees(72.64878 + 428.37911 * t + 0.000079 * t * t);
  storeMeanElements(r, jdTdt, meanAnomaly, 19.21814,
                    Cubic(t, 0.0463444, -0.00002658, 0.000000077, 0.0),
                    Cubic(t, 0.77495, -0.001766, -0.00000027, 0.000000123),
                    Cubic(t, 99.021587, 0.0337219, -0.00049812, 0.000013904),
                    Cubic(t, 73.923501, 0.0545828, 0.00042674, -0.000014536));

  OuterPlanetAngles& x = theory.outerAngles;
  computeOuterPlanetAngles(x, t, false);
  UranusNeptuneAngles& u = theory.uranusNeptune;
  u.g = GAngle(t);
  // Needs u.g and x.s, so it follows both. At T = 0 it is 167.53844 - 243.51721 = -75.97877
  // degrees, reduced to the equivalent of 284.02123. H gains only about 8.5 degrees a century,
  // because Uranus moves nearly twice as fast as Neptune.
  u.h = reduceRadians(2.0 * u.g - x.s);
  u.zeta = reduceRadians(x.s - x.p);
  // A difference of two reduced angles can be negative, hence the second reduction: at T = 0, S -
  // Q is -22.39929 degrees and becomes the equivalent of 337.60071.
  u.eta = reduceRadians(x.s - x.q);
  u.theta = reduceRadians(u.g - x.s);
  // Runs after the last of the five angles is set, otherwise uranusTerms would later read sines of
  // old values.
  fillUranusNeptune(u);
  const double nu = x.nu;
  const double sin2H = std::sin(2.0 * u.h), cos2H = std::cos(2.0 * u.h);

  Corrections c;
  // The series for Uranus use H and 2H instead of V; the outer angles contribute only nu and sin
  // W.
  c.a = (0.864319 - 0.001583 * nu) * u.sinH + (0.082222 - 0.006833 * nu) * u.cosH +
        0.036017 * sin2H - 0.003019 * cos2H + 0.008122 * x.sinW;
  c.b = 0.120303 * u.sinH + 0.006197 * sin2H + (0.019472 - 0.000947 * nu) * u.cosH;
  c.de = (-0.0003349 + 0.0000163 * nu) * u.sinH + 0.0020981 * u.cosH + 0.0001311 * cos2H;
  c.da = -0.003825 * u.cosH;
  applyCorrections(r, c);
  return 0;
}

int neptuneElements(OrbitRecord& r, double jdTdt, TheoryState& theory) {
  MeanAnomalies& m = theory.meanAnomalies;
  updateMeanAnomalies(m, jdTdt);
  const double t = m.t;
  const double meanAnomaly = reduceDegrees(37.73063 + 218.46134 * t - 0.00007 * t * t);
  storeMeanElements(r, jdTdt, meanAnomaly, 30.10957,
                    Cubic(t, 0.00899704, 0.00000633, -0.000000002, 0.0),
                    Cubic(t, 1.769715, -0.0000144, -0.00000227, 0.000000018),
                    Cubic(t, 276.335328, 0.0368127, 0.00003849, 0.000002226),
                    Cubic(t, 131.788486, -0.0084187, 0.00004428, -0.000002858));

  OuterPlanetAngles& x = theory.outerAngles;
  computeOuterPlanetAngles(x, t, false);
  UranusNeptuneAngles& u = theory.uranusNeptune;
  u.g = GAngle(t);
  u.h = reduceRadians(2.0 * u.g - x.s);
  // Here zeta and eta are measured from G, where uranusElements measures them from S. Both planets
  // write the same struct, so neptuneTerms must run before uranusElements is called again on this
  // theory.
  u.zeta = reduceRadians(u.g - x.p);
  u.eta = reduceRadians(u.g - x.q);
  u.theta = reduceRadians(u.g - x.s);
  fillUranusNeptune(u);
  const double nu = x.nu;
  const double sin2H = std::sin(2.0 * u.h), cos2H = std::cos(2.0 * u.h);

  Corrections c;
  c.a = (-0.589833 + 0.001089 * nu) * u.sinH + (-0.056094 + 0.004658 * nu) * u.cosH -
        0.024286 * sin2H;
  // Neptune's eccentricity is only about 0.009, so small terms weigh heavily: the cos H term
  // alone, 0.025303 degree, can move the mean anomaly by 0.025303 / 0.009, about 2.8 degrees, in
  // applyCorrections.
  c.b = 0.024039 * u.sinH - 0.025303 * u.cosH + 0.006206 * sin2H - 0.005992 * cos2H;
  c.de = 0.0004389 * u.sinH + 0.0004262 * u.cosH + 0.0001129 * sin2H + 0.0001089 * cos2H;
  c.da = -0.000817 * u.sinH + 0.008189 * u.cosH + 0.000781 * cos2H;
  applyCorrections(r, c);
  return 0;
}

// Relies on the zeta and Q multiples that saturnElements left for the same date. It assigns the
// latitude correction, so calling it twice does not double the term.
void saturnLatitudeTerm(OrbitRecord& r, const TheoryState& theory) {
  const OuterPlanetAngles& x = theory.outerAngles;
  const double* sz = x.sinZeta;
  const double* cz = x.cosZeta;
  const double db = (0.000747 * x.sinQ[1] + 0.001069 * x.cosQ[1]) * cz[1] +
                    (0.002108 * sz[2] + 0.001261 * cz[2]) * x.sinQ[2] +
                    (0.001236 * sz[2] - 0.002075 * cz[2]) * x.cosQ[2];
  r.latitudeCorrectionRad = db * kDegToRad;
}

// Needs uranusElements to have run last on this theory: S and nu come from the outer angles, zeta,
// eta and theta from the shared Uranus and Neptune struct.
void uranusTerms(OrbitRecord& r, const TheoryState& theory) {
  const OuterPlanetAngles& x = theory.outerAngles;
  const UranusNeptuneAngles& u = theory.uranusNeptune;
  const double nu = x.nu, nu2 = nu * nu;
  const double s = x.s, eta = u.eta, theta = u.theta;
  const double sinS = std::sin(s), cosS = std::cos(s);
  const double sin2S = std::sin(2.0 * s), cos2S = std::cos(2.0 * s);
  const double sin2Theta = std::sin(2.0 * theta), cos2Theta = std::cos(2.0 * theta);

  const double dl = (0.010122 - 0.000988 * nu) * std::sin(s + eta) +
                    (-0.038581 + 0.002031 * nu - 0.00191 * nu2) * std::cos(s + eta) +
                    (0.034964 - 0.001038 * nu + 0.000868 * nu2) * std::cos(2.0 * s + eta) +
                    0.005594 * std::sin(s + 3.0 * theta) - 0.014808 * u.sinZeta -
                    0.005794 * u.sinEta + 0.002347 * u.cosEta + 0.009872 * u.sinTheta +
                    0.008803 * sin2Theta - 0.004308 * std::sin(3.0 * theta);
  // In degrees. The last group is sin(2S + 2 theta) written out by the angle-sum formula, using
  // the four double-angle values already at hand.
  const double db = (0.000458 * u.sinEta - 0.000642 * u.cosEta -
                     0.000517 * std::cos(4.0 * theta)) * sinS -
                    (0.000347 * u.sinEta + 0.000853 * u.cosEta +
                     0.000517 * std::sin(4.0 * eta)) * cosS +
                    0.000403 * (cos2Theta * sin2S + sin2Theta * cos2S);
  // In au, with a constant offset of -0.025948. The two 0.001388 products together form 0.001388
  // sin(2S + eta), split between the sin eta and cos eta groups.
  const double dr = -0.025948 + 0.004985 * u.cosZeta - 0.00123 * cosS + 0.003354 * u.cosEta +
                    (0.005795 * cosS - 0.001165 * sinS + 0.001388 * cos2S) * u.sinEta +
                    (0.001351 * cosS + 0.005702 * sinS + 0.001388 * sin2S) * u.cosEta +
                    0.000904 * cos2Theta + 0.000894 * (u.cosTheta - std::cos(3.0 * theta));
  // Radians are added here, though applyCorrections adds degrees to the same field, so these terms
  // belong after the position is solved and not beside the elements. Longitude and radius are
  // accumulated, so a second call would add them twice; the latitude is assigned.
  r.meanLongitude += dl * kDegToRad;
  r.latitudeCorrectionRad = db * kDegToRad;
  r.radiusAu += dr;
}

// Reads only the angles shared with Uranus, and those must come from neptuneElements, whose zeta
// and eta are measured from G.
void neptuneTerms(OrbitRecord& r, const TheoryState& theory) {
  const UranusNeptuneAngles& u = theory.uranusNeptune;
  const double sin2Theta = std::sin(2.0 * u.theta), cos2Theta = std::cos(2.0 * u.theta);
  // The last two terms share the argument 2 theta + G but have unequal amplitudes, 0.002972 and
  // 0.002833, so they cannot be merged into one sine.
  const double dl = -0.009556 * u.sinZeta - 0.005178 * u.sinEta + 0.002572 * sin2Theta -
                    0.002972 * cos2Theta * u.sinG - 0.002833 * sin2Theta * u.cosG;
  const double db = 0.000336 * cos2Theta * u.sinG + 0.000364 * sin2Theta * u.cosG;
  const double dr = -0.040596 + 0.004992 * u.cosZeta + 0.002744 * u.cosEta +
                    0.002044 * u.cosTheta + 0.001051 * cos2Theta;
  r.meanLongitude += dl * kDegToRad;
  r.latitudeCorrectionRad = db * kDegToRad;
  r.radiusAu += dr;
}

}  // namespace vyr::ephem
