/*
 * Computes mean elements for Mercury, Venus, the Earth and Mars from time polynomials, and the
 * small periodic terms added to their solved positions. Element functions write T and the mean
 * anomalies into TheoryState, and the term functions read them back. updateMeanAnomalies does not
 * set the Earth's anomaly; earthElements does, so it must run for the same date before
 * marsElements, venusTerms and marsTerms. storeMeanElements and updateMeanAnomalies also serve the
 * outer planets.
 */
#include "ephem/planets.h"

#include <cmath>

#include "ephem/angles.h"
#include "ephem/heliocentric.h"

namespace vyr::ephem {

namespace {

// Accepts angles of many turns, which earthTerms passes without reducing them first.
double Sind(double deg) { return std::sin(deg * kDegToRad); }
double Cosd(double deg) { return std::cos(deg * kDegToRad); }

// c0 + c1 T + c2 T^2 + c3 T^3.
double Cubic(double t, double c0, double c1, double c2, double c3) {
  return c0 + t * (c1 + t * (c2 + t * c3));
}

}  // namespace

// Writes a complete set of mean elements, so corrections must be added after this call or they are
// lost. The mean anomaly is stored as given and must arrive reduced; the inclination is kept
// signed.
void storeMeanElements(OrbitRecord& r, double jdTdt, double meanAnomalyDeg, double distanceAu,
                       double eccentricity, double inclinationDeg, double perihelionDeg,
                       double nodeDeg) {
  r.epochJd = jdTdt;
  r.equinoxJd = kJ2000;
  r.distanceAu = distanceAu;
  r.eccentricity = eccentricity;
  r.inclinationDeg = inclinationDeg;
  r.perihelionDeg = reduceDegrees(perihelionDeg);
  r.nodeDeg = reduceDegrees(nodeDeg);
  r.meanAnomalyDeg = meanAnomalyDeg;
  // The longitude is the anomaly plus the argument of perihelion plus the node, so it must follow
  // the two reductions above. For the Earth at T = 0, 358.47583 + 287.511505 + 175.105679 =
  // 821.093014, which reduces to 101.093014.
  r.meanLongitude = reduceDegrees(meanAnomalyDeg + r.perihelionDeg + r.nodeDeg);
}

// Refreshes T and five anomalies together so that they belong to one date. The Earth's anomaly is
// left as it was.
void updateMeanAnomalies(MeanAnomalies& m, double jdTdt) {
  const double t = centuriesFrom1900(jdTdt);
  m.t = t;
  m.mercuryDeg = reduceDegrees(102.27938 + 149472.51529 * t + 0.000007 * t * t);
  m.venusDeg = reduceDegrees(212.60322 + 58517.80387 * t + 0.001286 * t * t);
  m.marsDeg = reduceDegrees(319.51913 + 19139.85475 * t + 0.000181 * t * t);
  m.jupiterDeg = reduceDegrees(225.32833 + 3034.69202 * t - 0.000722 * t * t);
  m.saturnDeg = reduceDegrees(175.46622 + 1221.55147 * t - 0.000502 * t * t);
}

int mercuryElements(OrbitRecord& r, double jdTdt, TheoryState& theory) {
  MeanAnomalies& m = theory.meanAnomalies;
  updateMeanAnomalies(m, jdTdt);
  const double t = m.t;
  storeMeanElements(r, jdTdt, m.mercuryDeg, 0.3870986,
                    Cubic(t, 0.20561421, 0.00002046, -0.00000003, 0.0),
                    Cubic(t, 7.010678, -0.0059556, 0.00000069, -0.000000035),
                    Cubic(t, 28.839814, 0.2842765, 0.00007445, 0.000000043),
                    Cubic(t, 48.456876, -0.1254715, -0.00008844, -0.000000068));
  return 0;
}

int venusElements(OrbitRecord& r, double jdTdt, TheoryState& theory) {
  MeanAnomalies& m = theory.meanAnomalies;
  updateMeanAnomalies(m, jdTdt);
  const double t = m.t;
  storeMeanElements(r, jdTdt, m.venusDeg, 0.7233316,
                    Cubic(t, 0.00682069, -0.00004774, 0.000000091, 0.0),
                    Cubic(t, 3.395459, -0.0007913, -0.0000325, 0.000000018),
                    Cubic(t, 54.602827, 0.2892764, -0.00114464, -0.000000794),
                    Cubic(t, 76.95774, -0.2776656, -0.0001401, 0.000000769));
  // A small slow term, added to anomaly and longitude alike so that the two stay consistent. The
  // shared m.venusDeg stays uncorrected, and that is the value the periodic terms use.
  const double c = 0.00077 * Sind(237.24 + 150.27 * t);
  r.meanAnomalyDeg += c;
  r.meanLongitude += c;
  return 0;
}

// Sets only T and the Earth's own anomaly, leaving the other planets' anomalies as they were. The
// inclination is negative before about T = 1, where its polynomial passes through zero.
int earthElements(OrbitRecord& r, double jdTdt, TheoryState& theory) {
  MeanAnomalies& m = theory.meanAnomalies;
  const double t = centuriesFrom1900(jdTdt);
  m.t = t;
  m.earthDeg = reduceDegrees(Cubic(t, 358.47583, 35999.04975, -0.00015, -0.0000033));
  storeMeanElements(r, jdTdt, m.earthDeg, 1.0000002,
                    Cubic(t, 0.01675104, -0.0000418, -0.000000126, 0.0),
                    Cubic(t, -0.0130762, 0.0130855, -0.00000927, 0.000000014),
                    Cubic(t, 287.511505, 0.564792, 0.0001361, 0.000003333),
                    Cubic(t, 175.105679, -0.2416582, 0.00000794, -0.000000028));
  return 0;
}

int marsElements(OrbitRecord& r, double jdTdt, TheoryState& theory) {
  MeanAnomalies& m = theory.meanAnomalies;
  updateMeanAnomalies(m, jdTdt);
  const double t = m.t;
  storeMeanElements(r, jdTdt, m.marsDeg, 1.5236883,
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

namespace {

// The periodic terms of Mercury, Venus and Mars are cosines of whole-number combinations of
// the mean anomalies plus a fixed phase. Each mean anomaly's multiples come from one sine
// and cosine by the angle-sum recurrences, and each phase's sine and cosine is a constant,
// so a term costs a few products instead of a cosine.
constexpr int kMaxTermMultiple = 5;

// The index is the multiple itself, and index 0 holds real values, which cosineSum relies on for
// zero multipliers.
struct AngleMultiples {
  double s[kMaxTermMultiple + 1];
  double c[kMaxTermMultiple + 1];
};

// Multiples above max stay zero in both arrays. A table term that used one would get sine 0 and
// cosine 0 and silently vanish, so max must cover the largest multiplier in the planet's tables
// and must not exceed kMaxTermMultiple.
AngleMultiples multiplesOfDegrees(double deg, int max) {
  AngleMultiples m{};
  const double a = deg * kDegToRad;
  m.s[0] = 0.0;
  m.c[0] = 1.0;
  m.s[1] = std::sin(a);
  m.c[1] = std::cos(a);
  for (int k = 1; k < max; ++k) {
    m.s[k + 1] = m.s[1] * m.c[k] + m.c[1] * m.s[k];
    m.c[k + 1] = m.c[1] * m.c[k] - m.s[1] * m.s[k];
  }
  return m;
}

// amplitude * cos(n0 x0 + n1 x1 + n2 x2 + n3 x3 + phase), angles in degrees.
struct PeriodicTerm {
  double amplitude;
  int n[4];
  double phaseDeg;
};

template <std::size_t N>
struct PhaseTable {
  double s[N], c[N];
};

// Depends only on the constant table, so callers keep the result in a function-local static, built
// on the first call.
template <std::size_t N>
PhaseTable<N> phasesOf(const PeriodicTerm (&terms)[N]) {
  PhaseTable<N> p{};
  for (std::size_t i = 0; i < N; ++i) {
    p.s[i] = std::sin(terms[i].phaseDeg * kDegToRad);
    p.c[i] = std::cos(terms[i].phaseDeg * kDegToRad);
  }
  return p;
}

template <std::size_t N>
double cosineSum(const PeriodicTerm (&terms)[N], const PhaseTable<N>& phases, const AngleMultiples* const (&x)[4]) {
  double sum = 0.0;
  for (std::size_t i = 0; i < N; ++i) {
    const PeriodicTerm& t = terms[i];
    double sv = 0.0, cv = 1.0;  // the angle so far: 0
    // A zero multiplier takes sin 0 = 0 and cos 0 = 1, which leave the angle exactly as it
    // was: no branch on the terms.
    for (int j = 0; j < 4; ++j) {
      const int n = t.n[j];
      const int k = n < 0 ? -n : n;
      // Sine is odd and cosine even, so a negative multiplier only flips the sine and the arrays
      // need no negative indices.
      const double sj = (n < 0 ? -1.0 : 1.0) * x[j]->s[k];
      const double cj = x[j]->c[k];
      // Held in a temporary because the cosine update on the next line still needs the old sine.
      const double sw = sv * cj + cv * sj;
      cv = cv * cj - sv * sj;
      sv = sw;
    }
    // Expands cos(angle + phase), hence the minus sign.
    sum += t.amplitude * (cv * phases.c[i] - sv * phases.s[i]);
  }
  return sum;
}

// Arguments in the order (Mercury, Venus, Jupiter).
constexpr PeriodicTerm kMercuryLongitude[] = {
    {0.00204, {-2, 5, 0, 0}, 12.220},
    {0.00103, {-1, 2, 0, 0}, -160.692},
    {0.00091, {-1, 0, 2, 0}, -37.003},
    {0.00078, {-3, 5, 0, 0}, 10.137},
};
// Radius amplitudes are in au and are added unconverted, while longitude amplitudes are in
// degrees.
constexpr PeriodicTerm kMercuryRadius[] = {
    {0.000007525, {-1, 0, 2, 0}, 53.013},
    {0.000006802, {-3, 5, 0, 0}, -259.918},
    {0.000005457, {-2, 2, 0, 0}, -71.188},
    {0.000003569, {-1, 5, 0, 0}, -77.75},
};

// Arguments in the order (Venus, Earth, Jupiter).
constexpr PeriodicTerm kVenusLongitude[] = {
    {0.00313, {-2, 2, 0, 0}, -148.225},
    {0.00198, {-3, 3, 0, 0}, 2.565},
    {0.00136, {-1, 1, 0, 0}, -119.107},
    {0.00096, {-2, 3, 0, 0}, -135.912},
    {0.00082, {-1, 0, 1, 0}, -208.087},
};
// The multipliers -4 and 5 here set the limits that venusTerms passes for Venus and the Earth.
constexpr PeriodicTerm kVenusRadius[] = {
    {0.000022501, {-2, 2, 0, 0}, -58.208},
    {0.000019045, {-3, 3, 0, 0}, 92.577},
    {0.000006887, {-1, 0, 1, 0}, -118.09},
    {0.000005172, {-1, 1, 0, 0}, -29.11},
    {0.00000362, {-4, 5, 0, 0}, -104.208},
    {0.000003283, {-4, 4, 0, 0}, 63.513},
    {0.000003074, {-2, 0, 2, 0}, -55.167},
};

// Arguments in the order (Venus, Earth, Mars, Jupiter).
constexpr PeriodicTerm kMarsLongitude[] = {
    {0.00705, {0, 0, -1, 1}, -48.958},
    {0.00607, {0, 0, -1, 2}, -188.35},
    {0.00445, {0, 0, -2, 2}, -191.897},
    {0.00388, {0, 1, -2, 0}, 20.495},
    {0.00238, {0, 1, -1, 0}, 35.097},
    {0.00204, {0, 2, -3, 0}, 158.638},
    {0.00177, {-1, 0, 3, 0}, -57.602},
    {0.00136, {0, 2, -4, 0}, 154.093},
    {0.00104, {0, 0, 0, 1}, 17.618},
};
// {0, 3, -5, 0} is why marsTerms needs three multiples of the Earth's anomaly and five of Mars's.
constexpr PeriodicTerm kMarsRadius[] = {
    {0.000053227, {0, 0, -1, 1}, 41.1306},
    {0.000050989, {0, 0, -2, 2}, -101.9847},
    {0.000038278, {0, 0, -1, 2}, -98.3292},
    {0.000015996, {0, 1, -1, 0}, -55.555},
    {0.000014764, {0, 2, -3, 0}, 68.622},
    {0.000008966, {0, 0, -2, 1}, 43.615},
    {0.000007914, {0, 0, -2, 3}, -139.737},
    {0.000007004, {0, 0, -3, 2}, -102.888},
    {0.00000662, {0, 1, -2, 0}, 113.202},
    {0.00000493, {0, 0, -3, 3}, -76.243},
    {0.000004693, {0, 3, -5, 0}, 190.603},
    {0.000004571, {0, 2, -4, 0}, 244.702},
    {0.000004409, {0, 0, -1, 3}, -115.828},
};

}  // namespace

void mercuryTerms(OrbitRecord& r, const TheoryState& theory) {
  static const auto kLongitudePhases = phasesOf(kMercuryLongitude);
  static const auto kRadiusPhases = phasesOf(kMercuryRadius);
  const MeanAnomalies& m = theory.meanAnomalies;
  const AngleMultiples me = multiplesOfDegrees(m.mercuryDeg, 3), v = multiplesOfDegrees(m.venusDeg, 5),
                       j = multiplesOfDegrees(m.jupiterDeg, 2);
  // The tables use three arguments, so Jupiter fills the fourth slot as well; its multiplier is
  // zero there and adds nothing.
  const AngleMultiples* const x[4] = {&me, &v, &j, &j};
  const double dl = cosineSum(kMercuryLongitude, kLongitudePhases, x);
  const double dr = cosineSum(kMercuryRadius, kRadiusPhases, x);
  // The longitude is in radians by this stage, unlike in the element functions, so these terms
  // apply to the solved position.
  r.meanLongitude += dl * kDegToRad;
  r.radiusAu += dr;
}

void venusTerms(OrbitRecord& r, const TheoryState& theory) {
  static const auto kLongitudePhases = phasesOf(kVenusLongitude);
  static const auto kRadiusPhases = phasesOf(kVenusRadius);
  // Takes the Earth's anomaly as earthElements left it, so that function must have run for this
  // date.
  const MeanAnomalies& m = theory.meanAnomalies;
  const AngleMultiples v = multiplesOfDegrees(m.venusDeg, 4), e = multiplesOfDegrees(m.earthDeg, 5),
                       j = multiplesOfDegrees(m.jupiterDeg, 2);
  const AngleMultiples* const x[4] = {&v, &e, &j, &j};
  const double dl = cosineSum(kVenusLongitude, kLongitudePhases, x);
  const double dr = cosineSum(kVenusRadius, kRadiusPhases, x);
  r.meanLongitude += dl * kDegToRad;
  r.radiusAu += dr;
}

void earthTerms(OrbitRecord& r, const TheoryState& theory) {
  // Needs only T, since its arguments are computed directly and not from the mean anomalies.
  const double t = theory.meanAnomalies.t;
  // Perturbations by Venus (A, B), Jupiter (C), the Moon (D), a long-period term (F) and
  // a second Venus term (H).
  const double a = 153.23 + 22518.7541 * t;
  const double b = 216.57 + 45037.5082 * t;
  const double c = 312.69 + 32964.3577 * t;
  const double d = 350.74 + 445267.1142 * t - 0.00144 * t * t;
  const double f = 231.19 + 20.2 * t;
  const double h = 353.4 + 65928.7155 * t;
  // The five amplitudes add up to 0.00845 degree, the largest shift this sum can reach. F acts on
  // the longitude only and H on the radius only.
  const double dl = 0.00134 * Cosd(a) + 0.00154 * Cosd(b) + 0.002 * Cosd(c) +
                    0.00179 * Sind(d) + 0.00178 * Sind(f);
  const double dr = 0.00000543 * Sind(a) + 0.00001575 * Sind(b) + 0.00001627 * Sind(c) +
                    0.00003076 * Cosd(d) + 0.00000927 * Sind(h);
  r.meanLongitude += dl * kDegToRad;
  r.radiusAu += dr;
}

void marsTerms(OrbitRecord& r, const TheoryState& theory) {
  static const auto kLongitudePhases = phasesOf(kMarsLongitude);
  static const auto kRadiusPhases = phasesOf(kMarsRadius);
  // Both tables combine Mars with the Earth, so earthElements must have run for this date in
  // addition to marsElements.
  const MeanAnomalies& m = theory.meanAnomalies;
  const AngleMultiples v = multiplesOfDegrees(m.venusDeg, 1), e = multiplesOfDegrees(m.earthDeg, 3),
                       ma = multiplesOfDegrees(m.marsDeg, 5), j = multiplesOfDegrees(m.jupiterDeg, 3);
  const AngleMultiples* const x[4] = {&v, &e, &ma, &j};
  const double dl = cosineSum(kMarsLongitude, kLongitudePhases, x);
  const double dr = cosineSum(kMarsRadius, kRadiusPhases, x);
  r.meanLongitude += dl * kDegToRad;
  r.radiusAu += dr;
}

}  // namespace vyr::ephem
