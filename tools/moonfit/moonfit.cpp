// moonfit: fits the coefficient tables of the lunar theory (src/ephem/moontheory.cpp) to
// an accurate reference ephemeris and writes them as src/ephem/moonterms.cpp.
//
// Reference: the Swiss Ephemeris compressed JPL files (semo_*.se1, DE431), the Moon's
// geometric geocentric position referred to the ecliptic and mean equinox of date, sampled
// over the fit span in TT.
//
// Method:
//  1. Subtract the mean longitude LP and the terms whose values are fixed in advance (the
//     leading published rows and explicit terms, kept exactly).
//  2. Choose the rows of the six tables greedily: every candidate argument
//     kD D + kl' l' + kl l + kF F within the tables' ranges is projected on the residual
//     (sin for longitude and latitude, cos for distance, times 1, T or T^2), the strongest
//     join, and all amplitudes are solved together by least squares, in rounds until the
//     tables are full. The T and T^2 tables only take arguments of the periodic tables
//     (they carry the slow change of those terms' amplitudes).
//  3. Between the rounds, find the planetary and long-period terms: a periodogram (FFT) of
//     the longitude and latitude residuals, each peak's frequency refined, then matched to
//     the simplest integer combination of the fundamental arguments; a peak that matches
//     a main-problem argument best is left to the tables, the others become explicit
//     terms. A polynomial in T (a first-group term of constant argument) takes up the
//     secular difference of the mean longitude from the reference.
//  4. Solve everything together, round to the tables' integer units and write the file.
//
// Usage: moonfit [--ephe DIR] [--from YEAR] [--to YEAR] [--step DAYS] [--out FILE]
// MOONFIT_DIAG=1 in the environment prints the periodogram peaks and rejected rows.
#include <swephexp.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "ephem/moonarguments.h"
#include "ephem/moonterms.h"

using namespace vyr::ephem;
using cd = std::complex<double>;

namespace {

constexpr double kRad = 4.84813681109536e-06;  // radians per arcsecond
constexpr double kPi = 3.14159265358979323846;
constexpr double kMeanDistanceKm = 385000.52899;
constexpr double kAuKm = 149597870.700;  // the reference's astronomical unit
constexpr int kMaxD = 6, kMaxLs = 3, kMaxL = 5, kMaxF = 4;
// The secular correction of the mean longitude: a polynomial of this degree carried by a
// first-group term of constant argument.
constexpr int kPolyDegree = 2;
// Found longitude arguments that also get a term in T: the free places of groups 1 and 2.
constexpr int kArgsWithT = (kMoonPlanetaryTerms1 - 2) + (kMoonPlanetaryTerms2 - 2);
// Minimum separation of a new table argument's rate from the others of its family, and of
// explicit arguments from everything else (arcseconds per century). Sinusoids closer than
// a cycle or two per fit span cannot be told apart and would only trade huge amplitudes.
constexpr double kRowSeparation = 500.0 * 3600.0;
constexpr double kArgSeparation = 300.0 * 3600.0;
constexpr double kSideBandSeparation = 100.0 * 3600.0;
// Weight of a distance amplitude against a longitude amplitude when ranking rows: one km
// counts like 0.02" (the horizontal parallax changes by about 0.009" per km).
constexpr double kDistanceWeight = 0.02;

bool diag() { return std::getenv("MOONFIT_DIAG") != nullptr; }

struct Sample {
  double t = 0.0;
  double arg[kMoonArgumentCount] = {};
  cd eD[kMaxD + 1], eLs[kMaxLs + 1], eL[kMaxL + 1], eF[kMaxF + 1];
  double lon = 0.0, lat = 0.0, dist = 0.0;  // targets after the fixed terms: ", ", km
};

struct Row {
  int m[4] = {0, 0, 0, 0};  // D, l', l, F
  bool operator==(const Row& o) const { return std::equal(m, m + 4, o.m); }
};

struct Arg {
  int m[kMoonArgumentCount] = {};
  double phase = 0.0;  // arcseconds
};

cd rowExp(const Sample& s, const Row& r) {
  cd e(1.0, 0.0);
  const cd* tab[4] = {s.eD, s.eLs, s.eL, s.eF};
  for (int j = 0; j < 4; ++j) {
    const int m = r.m[j];
    if (m > 0) e *= tab[j][m];
    if (m < 0) e *= std::conj(tab[j][-m]);
  }
  return e;
}

double argAngle(const Sample& s, const Arg& a) {
  double x = a.phase;
  for (int i = 0; i < kMoonArgumentCount; ++i) x += a.m[i] * s.arg[i];
  return x * kRad;
}

double argRate(const Arg& a) {  // arcseconds per century
  double r = 0.0;
  for (int i = 0; i < kMoonArgumentCount; ++i) r += a.m[i] * kMoonArgumentPolynomials[i].c1;
  return r;
}

double rowRate(const Row& r) {
  Arg a;
  for (int j = 0; j < 4; ++j) a.m[j] = r.m[j];
  return argRate(a);
}

bool sameArg(const Arg& a, const Arg& b) { return std::equal(a.m, a.m + kMoonArgumentCount, b.m); }

// One least-squares column: a basis function times T^tpow.
enum class Basis { RowSin, RowCos, ArgCos, ArgSin, Poly };
struct Column {
  Basis basis;
  Row row;
  Arg arg;
  int tpow = 0;
};

double columnValue(const Sample& s, const Column& c) {
  double v;
  switch (c.basis) {
    case Basis::RowSin: v = rowExp(s, c.row).imag(); break;
    case Basis::RowCos: v = rowExp(s, c.row).real(); break;
    case Basis::ArgCos: v = std::cos(argAngle(s, c.arg)); break;
    case Basis::ArgSin: v = std::sin(argAngle(s, c.arg)); break;
    default: v = 1.0; break;
  }
  for (int k = 0; k < c.tpow; ++k) v *= s.t;
  return v;
}

int threads() {
  const unsigned n = std::thread::hardware_concurrency();
  return n == 0 ? 4 : static_cast<int>(std::min(n, 16u));
}

void parallelFor(std::size_t n, const std::function<void(std::size_t, int)>& body) {
  const int nt = threads();
  std::vector<std::thread> pool;
  for (int k = 0; k < nt; ++k) {
    pool.emplace_back([&, k] {
      for (std::size_t i = k; i < n; i += nt) body(i, k);
    });
  }
  for (auto& th : pool) th.join();
}

// Least squares by the normal equations (the columns are nearly orthogonal sinusoids, so
// the system is well conditioned) and a Cholesky factorisation.
std::vector<double> solve(const std::vector<Sample>& samples, const std::vector<Column>& cols,
                          double Sample::*target) {
  const std::size_t n = cols.size();
  if (n == 0) return {};
  const int nt = threads();
  std::vector<std::vector<double>> ata(nt, std::vector<double>(n * n, 0.0));
  std::vector<std::vector<double>> atb(nt, std::vector<double>(n, 0.0));
  std::vector<std::vector<double>> rowv(nt, std::vector<double>(n));
  parallelFor(samples.size(), [&](std::size_t i, int k) {
    std::vector<double>& v = rowv[k];
    for (std::size_t c = 0; c < n; ++c) v[c] = columnValue(samples[i], cols[c]);
    const double y = samples[i].*target;
    double* a = ata[k].data();
    for (std::size_t p = 0; p < n; ++p) {
      const double vp = v[p];
      atb[k][p] += vp * y;
      double* ap = a + p * n;
      for (std::size_t q = p; q < n; ++q) ap[q] += vp * v[q];
    }
  });
  std::vector<double> A(n * n, 0.0), b(n, 0.0);
  for (int k = 0; k < nt; ++k) {
    for (std::size_t i = 0; i < n * n; ++i) A[i] += ata[k][i];
    for (std::size_t i = 0; i < n; ++i) b[i] += atb[k][i];
  }
  for (std::size_t p = 0; p < n; ++p) {
    for (std::size_t q = 0; q < p; ++q) A[p * n + q] = A[q * n + p];
    A[p * n + p] *= 1.0 + 1e-12;
  }
  for (std::size_t j = 0; j < n; ++j) {  // Cholesky, lower triangle in place
    double d = A[j * n + j];
    for (std::size_t k = 0; k < j; ++k) d -= A[j * n + k] * A[j * n + k];
    if (d <= 0.0) {
      std::fprintf(stderr, "moonfit: singular normal matrix at column %zu\n", j);
      d = 1e-30;
    }
    d = std::sqrt(d);
    A[j * n + j] = d;
    for (std::size_t i = j + 1; i < n; ++i) {
      double s = A[i * n + j];
      for (std::size_t k = 0; k < j; ++k) s -= A[i * n + k] * A[j * n + k];
      A[i * n + j] = s / d;
    }
  }
  std::vector<double> x(n);
  for (std::size_t i = 0; i < n; ++i) {
    double s = b[i];
    for (std::size_t k = 0; k < i; ++k) s -= A[i * n + k] * x[k];
    x[i] = s / A[i * n + i];
  }
  for (std::size_t i = n; i-- > 0;) {
    double s = x[i];
    for (std::size_t k = i + 1; k < n; ++k) s -= A[k * n + i] * x[k];
    x[i] = s / A[i * n + i];
  }
  return x;
}

std::vector<double> residual(const std::vector<Sample>& samples, const std::vector<Column>& cols,
                             const std::vector<double>& x, double Sample::*target) {
  std::vector<double> r(samples.size());
  parallelFor(samples.size(), [&](std::size_t i, int) {
    double v = samples[i].*target;
    for (std::size_t c = 0; c < cols.size(); ++c) v -= x[c] * columnValue(samples[i], cols[c]);
    r[i] = v;
  });
  return r;
}

void stats(const char* what, const std::vector<double>& r, const char* unit) {
  double m = 0.0, s = 0.0;
  for (double v : r) {
    m = std::max(m, std::fabs(v));
    s += v * v;
  }
  std::printf("  %-10s rms %.4f %s, max %.4f %s\n", what, std::sqrt(s / r.size()), unit, m, unit);
}

// ---- terms fixed in advance ------------------------------------------------------------

Arg makeArg(std::initializer_list<std::pair<int, int>> m, double phase) {
  Arg a;
  for (auto [i, k] : m) a.m[i] = k;
  a.phase = phase;
  return a;
}

const Arg kVenusArg = makeArg({{kMoonVe, 18}, {kMoonEa, -16}, {kMoonL, -1}}, 0.0);
const Arg kVenusLatArg =
    makeArg({{kMoonVe, 18}, {kMoonEa, -16}, {kMoonL, -1}, {kMoonF, -1}}, -2355767.6);
const Arg kVenusEarthArg = makeArg({{kMoonVe, 2}, {kMoonEa, -3}}, 0.0);
const Arg kJupiterArg =
    makeArg({{kMoonEa, 2}, {kMoonJu, -2}, {kMoonD, 2}, {kMoonL, -1}}, 648431.172);
const Arg kVeArg = makeArg({{kMoonVe, 1}, {kMoonEa, -1}}, 648035.568);
const Arg kLpLatArg = makeArg({{kMoonLP, 1}}, 648002.556);
const Arg kEaDLatArg = makeArg({{kMoonEa, 1}, {kMoonD, 1}}, 996048.252);

// The table rows given in advance, in the tables' units.
struct Preset {
  char table;
  Row row;
  int v[4];
};
const Preset kPresets[] = {
    {'A', {{0, 1, 0, 0}}, {487, -36}},
    {'A', {{2, -1, -1, 0}}, {-150, 111}},
    {'B', {{2, -1, 0, -1}}, {-22}},
    {'B', {{2, 1, 0, -1}}, {9}},
    {'C', {{2, -1, 0, -1}}, {-7430}},
    {'C', {{2, 1, 0, -1}}, {3043}},
    {'D', {{0, 1, 0, 0}}, {16, 7680, -1, -2302}},
    {'D', {{2, -1, -1, 0}}, {-5, -1642, 3, 8245}},
    {'E', {{0, 0, 1, 0}}, {22639, 5858, -20905, -3550}},
    {'E', {{2, 0, -1, 0}}, {4586, 4383, -3699, -1109}},
    {'E', {{2, 0, 0, 0}}, {2369, 9139, -2955, -9676}},
    {'F', {{0, 0, 0, 1}}, {18461, 2387}},
    {'F', {{0, 0, 1, 1}}, {1010, 1671}},
};

bool latitudeTable(char t) { return t == 'B' || t == 'C' || t == 'F'; }

void addPreset(const Sample& s, const Preset& p, double& lon, double& lat, double& dist) {
  const cd e = rowExp(s, p.row);
  const double t = s.t;
  switch (p.table) {
    case 'A':
      lon += p.v[0] * 1e-5 * t * t * e.imag();
      dist += p.v[1] * 1e-5 * t * t * e.real();
      break;
    case 'B': lat += p.v[0] * 1e-5 * t * t * e.imag(); break;
    case 'C': lat += p.v[0] * 1e-5 * t * e.imag(); break;
    case 'D':
      lon += (p.v[0] * 1e4 + p.v[1]) * 1e-5 * t * e.imag();
      dist += (p.v[2] * 1e4 + p.v[3]) * 1e-5 * t * e.real();
      break;
    case 'E':
      lon += (p.v[0] * 1e4 + p.v[1]) * 1e-4 * e.imag();
      dist += (p.v[2] * 1e4 + p.v[3]) * 1e-4 * e.real();
      break;
    case 'F': lat += (p.v[0] * 1e4 + p.v[1]) * 1e-4 * e.imag(); break;
  }
}

void addFixedExplicit(const Sample& s, double& lon, double& lat, double& dist) {
  const double t = s.t;
  {
    const double g = argAngle(s, kVenusArg), c = std::cos(g), sn = std::sin(g);
    const double L0 = 6.367278 * c + 12.747036 * sn;
    const double L1 = 23123.7 * c - 10570.02 * sn;
    const double L2 = -85.52017636339 * c - 205.5794304596 * sn;
    const double L3 = -1.097555241866 * c + 0.5219423171002 * sn;
    const double L4 = 0.002088802640755 * c + 0.004616541527921 * sn;
    lon += L0 + 1e-5 * t * (L1 + t * (L2 + t * (L3 + t * L4)));
    dist += (5.01 * c + 2.72 * sn) * 1e-5 * t * t;
  }
  lat += -1127.0 * std::sin(argAngle(s, kVenusLatArg)) * 1e-5 * t;
  {
    const double g = argAngle(s, kVenusEarthArg), c = std::cos(g), sn = std::sin(g);
    lon += -0.34355 * c - 0.000276 * sn + 1e-5 * t * (105.9 * c + 336.53 * sn);
  }
  lon += 1.14307 * std::sin(argAngle(s, kJupiterArg));
  lon += 0.82155 * std::sin(argAngle(s, kVeArg));
  lat += 8.04508 * std::sin(argAngle(s, kLpLatArg));
  lat += 1.51021 * std::sin(argAngle(s, kEaDLatArg));
}

// ---- reference samples -----------------------------------------------------------------

std::vector<Sample> loadSamples(double jd0, double jd1, double step) {
  std::vector<Sample> out;
  const int32 flags = SEFLG_SWIEPH | SEFLG_NONUT | SEFLG_TRUEPOS | SEFLG_NOABERR | SEFLG_NOGDEFL;
  for (double jd = jd0; jd <= jd1; jd += step) {
    double xx[6];
    char err[AS_MAXCH] = "";
    const int32 rc = swe_calc(jd, SE_MOON, flags, xx, err);
    if (rc < 0 || (rc & SEFLG_SWIEPH) == 0) {
      std::fprintf(stderr, "moonfit: reference failed at JD %.2f (%s); check --ephe\n", jd, err);
      std::exit(2);
    }
    Sample s;
    s.t = (jd - 2451545.0) / 36525.0;
    const MoonArguments a = computeMoonArguments(s.t);
    std::copy(a.arcsec, a.arcsec + kMoonArgumentCount, s.arg);
    auto fill = [](cd* e, int max, double arcsec) {
      const cd e1 = std::polar(1.0, arcsec * kRad);
      e[0] = 1.0;
      for (int k = 1; k <= max; ++k) e[k] = e[k - 1] * e1;
    };
    fill(s.eD, kMaxD, s.arg[kMoonD]);
    fill(s.eLs, kMaxLs, s.arg[kMoonLs]);
    fill(s.eL, kMaxL, s.arg[kMoonL]);
    fill(s.eF, kMaxF, s.arg[kMoonF]);
    double dl = xx[0] * 3600.0 - s.arg[kMoonLP];
    dl -= 1296000.0 * std::round(dl / 1296000.0);
    double lon = 0.0, lat = 0.0, dist = 0.0;
    for (const Preset& p : kPresets) addPreset(s, p, lon, lat, dist);
    addFixedExplicit(s, lon, lat, dist);
    s.lon = dl - lon;
    s.lat = xx[1] * 3600.0 - lat;
    s.dist = xx[2] * kAuKm - kMeanDistanceKm - dist;
    out.push_back(s);
  }
  return out;
}

// ---- table rows --------------------------------------------------------------------------

std::vector<Row> candidates(bool latitude) {
  std::vector<Row> out;
  for (int d = -kMaxD; d <= kMaxD; ++d)
    for (int ls = -kMaxLs; ls <= kMaxLs; ++ls)
      for (int l = -kMaxL; l <= kMaxL; ++l)
        for (int f = -kMaxF; f <= kMaxF; ++f) {
          if (((f % 2) != 0) != latitude) continue;
          // Main-problem amplitudes fall with powers of the eccentricities, the
          // inclination and the ratio of the distances (every second multiple of D);
          // beyond these orders they are negligible. The bound also keeps out the
          // combinations near the resonance 3D + 3l' - l - 2F (195 degrees a century),
          // which would only mimic stronger neighbours.
          const int order = std::abs(ls) + std::abs(l) + std::abs(f);
          if (order > 4 || order + (std::abs(d) + 1) / 2 > 5) continue;
          Row r{{d, ls, l, f}};
          int first = 0;
          for (int j = 0; j < 4 && first == 0; ++j) first = r.m[j];
          if (first <= 0) continue;  // one sign of each argument; skips the all-zero row
          out.push_back(r);
        }
  return out;
}

bool contains(const std::vector<Row>& v, const Row& r) {
  return std::find(v.begin(), v.end(), r) != v.end();
}

bool isPreset(char table, const Row& r) {
  for (const Preset& p : kPresets)
    if (p.table == table && p.row == r) return true;
  return false;
}

bool separated(const Row& r, const std::vector<Row>& family, const std::vector<double>& others) {
  const double rate = std::fabs(rowRate(r));
  if (rate < kRowSeparation) return false;
  for (const Row& o : family)
    if (!(o == r) && std::fabs(rate - std::fabs(rowRate(o))) < kRowSeparation) return false;
  for (double o : others)
    if (std::fabs(rate - std::fabs(o)) < kArgSeparation) return false;
  return true;
}

// A found explicit argument too close to a table row that wants in gives way: the tables'
// arguments are the physical ones, and a real planetary term will be found again.
void dropNear(std::vector<Arg>& args, const Row& r) {
  const double rate = std::fabs(rowRate(r));
  std::erase_if(args, [&](const Arg& a) { return std::fabs(rate - std::fabs(argRate(a))) < kArgSeparation; });
}

// Amplitude estimates of every candidate on the residuals, for the weights 1, T and
// T^2 - <T^2> (orthogonal to one another over the symmetric span).
struct Projection {
  double a[3][2];  // [time power][0 = longitude or latitude, 1 = distance]
};

std::vector<Projection> project(const std::vector<Sample>& samples, const std::vector<Row>& cand,
                                const std::vector<double>& r0, const std::vector<double>& r1,
                                bool latitude, double meanT2) {
  const int nt = threads();
  const std::size_t nc = cand.size();
  std::vector<std::vector<double>> num(nt, std::vector<double>(nc * 6, 0.0));
  std::vector<std::vector<double>> den(nt, std::vector<double>(nc * 6, 0.0));
  parallelFor(samples.size(), [&](std::size_t i, int k) {
    const Sample& s = samples[i];
    const double w[3] = {1.0, s.t, s.t * s.t - meanT2};
    double* nu = num[k].data();
    double* de = den[k].data();
    for (std::size_t c = 0; c < nc; ++c) {
      const cd e = rowExp(s, cand[c]);
      for (int p = 0; p < 3; ++p) {
        const double bs = w[p] * e.imag();
        nu[c * 6 + p * 2] += bs * r0[i];
        de[c * 6 + p * 2] += bs * bs;
        if (!latitude) {
          const double bc = w[p] * e.real();
          nu[c * 6 + p * 2 + 1] += bc * r1[i];
          de[c * 6 + p * 2 + 1] += bc * bc;
        }
      }
    }
  });
  std::vector<Projection> out(nc);
  for (std::size_t c = 0; c < nc; ++c)
    for (int p = 0; p < 3; ++p)
      for (int q = 0; q < 2; ++q) {
        double n = 0.0, d = 0.0;
        for (int k = 0; k < nt; ++k) {
          n += num[k][c * 6 + p * 2 + q];
          d += den[k][c * 6 + p * 2 + q];
        }
        out[c].a[p][q] = d > 0.0 ? n / d : 0.0;
      }
  return out;
}

// ---- explicit terms --------------------------------------------------------------------

void fft(std::vector<cd>& a) {
  const std::size_t n = a.size();
  for (std::size_t i = 1, j = 0; i < n; ++i) {
    std::size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  for (std::size_t len = 2; len <= n; len <<= 1) {
    const cd wl = std::polar(1.0, -2.0 * kPi / static_cast<double>(len));
    for (std::size_t i = 0; i < n; i += len) {
      cd w(1.0, 0.0);
      for (std::size_t j = 0; j < len / 2; ++j) {
        const cd u = a[i + j], v = a[i + j + len / 2] * w;
        a[i + j] = u + v;
        a[i + j + len / 2] = u - v;
        w *= wl;
      }
    }
  }
}

// Amplitude of the sinusoid of the given rate (radians per century) in the residual.
double amplitudeAt(const std::vector<Sample>& samples, const std::vector<double>& r, double rate) {
  cd s(0.0, 0.0);
  for (std::size_t i = 0; i < samples.size(); ++i) s += r[i] * std::polar(1.0, -rate * samples[i].t);
  return 2.0 * std::abs(s) / static_cast<double>(samples.size());
}

struct Combo {
  Arg arg;
  double rate;  // arcseconds per century
  int cost;
};

std::vector<Combo> buildCombos() {
  struct Part {
    int v, e, m, j, s, lp, cost;
  };
  std::vector<Part> parts;
  for (int v = -5; v <= 5; ++v)
    for (int e = -8; e <= 8; ++e)
      if (v != 0) parts.push_back({v, e, 0, 0, 0, 0, std::abs(v) + std::abs(e)});
  parts.push_back({18, -16, 0, 0, 0, 0, 3});
  for (int m = -4; m <= 4; ++m)
    for (int e = -8; e <= 8; ++e)
      if (m != 0) parts.push_back({0, e, m, 0, 0, 0, std::abs(m) + std::abs(e)});
  for (int j = -4; j <= 4; ++j)
    for (int e = -6; e <= 6; ++e)
      if (j != 0) parts.push_back({0, e, 0, j, 0, 0, std::abs(j) + std::abs(e)});
  for (int s = -3; s <= 3; ++s)
    for (int e = -4; e <= 4; ++e)
      if (s != 0) parts.push_back({0, e, 0, 0, s, 0, std::abs(s) + std::abs(e)});
  for (int lp = -2; lp <= 2; ++lp)
    if (lp != 0) parts.push_back({0, 0, 0, 0, 0, lp, std::abs(lp)});
  std::vector<Combo> out;
  for (const Part& p : parts)
    for (int d = -4; d <= 4; ++d)
      for (int l = -3; l <= 3; ++l)
        for (int f = -2; f <= 2; ++f)
          for (int ls = -2; ls <= 2; ++ls) {
            Combo c;
            c.arg.m[kMoonD] = d;
            c.arg.m[kMoonLs] = ls;
            c.arg.m[kMoonL] = l;
            c.arg.m[kMoonF] = f;
            c.arg.m[kMoonVe] = p.v;
            c.arg.m[kMoonEa] = p.e;
            c.arg.m[kMoonMa] = p.m;
            c.arg.m[kMoonJu] = p.j;
            c.arg.m[kMoonSa] = p.s;
            c.arg.m[kMoonLP] = p.lp;
            c.cost = p.cost + std::abs(d) + std::abs(l) + std::abs(f) + std::abs(ls);
            c.rate = argRate(c.arg);
            out.push_back(c);
          }
  // The main problem's own arguments, so that the peak of a main-problem term not (yet)
  // in the tables is recognised as such instead of being taken for a planetary term.
  for (int d = -kMaxD; d <= kMaxD; ++d)
    for (int ls = -kMaxLs; ls <= kMaxLs; ++ls)
      for (int l = -kMaxL; l <= kMaxL; ++l)
        for (int f = -kMaxF; f <= kMaxF; ++f) {
          const int order = std::abs(ls) + std::abs(l) + std::abs(f);
          if (order > 5 || (d == 0 && order == 0)) continue;
          Combo c;
          c.arg.m[kMoonD] = d;
          c.arg.m[kMoonLs] = ls;
          c.arg.m[kMoonL] = l;
          c.arg.m[kMoonF] = f;
          c.cost = std::abs(d) + order;
          c.rate = argRate(c.arg);
          out.push_back(c);
        }
  std::sort(out.begin(), out.end(), [](const Combo& a, const Combo& b) { return a.rate < b.rate; });
  return out;
}

// Explicit terms need a planet, or the Moon's mean longitude (the terms of the Earth's
// figure) with an argument the tables cannot hold (odd F in longitude, even F in latitude).
bool allowed(const Arg& a, bool latitude) {
  if (a.m[kMoonVe] || a.m[kMoonMa] || a.m[kMoonJu] || a.m[kMoonSa]) return true;
  if (a.m[kMoonLP] == 0) return false;
  const bool fOdd = (std::abs(a.m[kMoonF]) % 2) == 1;
  return latitude ? !fOdd : fOdd;
}

bool identify(const std::vector<Combo>& combos, double rateArcsec, double tolArcsec, bool latitude,
              Arg& out) {
  int best = 1 << 30;
  double bestDelta = 0.0;
  bool found = false;
  for (double sign : {1.0, -1.0}) {
    const double target = sign * rateArcsec;
    auto lo = std::lower_bound(combos.begin(), combos.end(), target - tolArcsec,
                               [](const Combo& c, double v) { return c.rate < v; });
    for (auto it = lo; it != combos.end() && it->rate <= target + tolArcsec; ++it) {
      const double delta = std::fabs(it->rate - target);
      if (it->cost < best || (it->cost == best && delta < bestDelta)) {
        best = it->cost;
        bestDelta = delta;
        out = it->arg;
        found = true;
      }
    }
  }
  if (!found || !allowed(out, latitude)) return false;
  if (argRate(out) < 0.0)
    for (int& m : out.m) m = -m;
  return true;
}

// Up to `want` new arguments from the peaks of the residual r above minAmp.
std::vector<Arg> findTerms(const std::vector<Sample>& samples, const std::vector<double>& r,
                           double step, const std::vector<Combo>& combos, bool latitude,
                           const std::vector<Arg>& taken, const std::vector<double>& mainRates,
                           int want, double minAmp) {
  std::vector<Arg> found;
  if (want <= 0) return found;
  std::size_t n = 1;
  while (n < samples.size() * 2) n <<= 1;
  std::vector<cd> a(n, 0.0);
  for (std::size_t i = 0; i < samples.size(); ++i) a[i] = r[i];
  fft(a);
  const double N = static_cast<double>(samples.size());
  const double binRate = 2.0 * kPi / (static_cast<double>(n) * step / 36525.0);  // rad/century
  struct Peak {
    std::size_t k;
    double amp;
  };
  std::vector<Peak> peaks;
  // A peak must be the highest within four bins (about two resolution widths) on each
  // side: the side lobes of a strong term are no terms of their own.
  for (std::size_t k = 5; k + 5 < n / 2; ++k) {
    const double m = std::abs(a[k]);
    bool top = m * 2.0 / N > minAmp;
    for (std::size_t j = k - 4; j <= k + 4 && top; ++j)
      if (j != k && (std::abs(a[j]) > m || (j < k && std::abs(a[j]) == m))) top = false;
    if (top) peaks.push_back({k, m * 2.0 / N});
  }
  std::sort(peaks.begin(), peaks.end(), [](const Peak& x, const Peak& y) { return x.amp > y.amp; });
  std::vector<Arg> all = taken;
  const char* names[] = {"D", "l'", "l", "F", "LP", "Ve", "Ea", "Ma", "Ju", "Sa"};
  for (std::size_t pi = 0; pi < peaks.size() && pi < 400; ++pi) {
    const Peak& p = peaks[pi];
    if (static_cast<int>(found.size()) >= want) break;
    // Refine the frequency by golden-section search of the projected amplitude.
    double lo = (p.k - 1.0) * binRate, hi = (p.k + 1.0) * binRate;
    const double g = 0.5 * (std::sqrt(5.0) - 1.0);
    double x1 = hi - g * (hi - lo), x2 = lo + g * (hi - lo);
    double f1 = amplitudeAt(samples, r, x1), f2 = amplitudeAt(samples, r, x2);
    for (int it = 0; it < 30; ++it) {
      if (f1 > f2) {
        hi = x2, x2 = x1, f2 = f1, x1 = hi - g * (hi - lo), f1 = amplitudeAt(samples, r, x1);
      } else {
        lo = x1, x1 = x2, f1 = f2, x2 = lo + g * (hi - lo), f2 = amplitudeAt(samples, r, x2);
      }
    }
    const double rate = 0.5 * (lo + hi) / kRad;  // arcsec per century
    if (diag()) std::printf("    peak %.4f\" at %.1f deg/cy", p.amp, rate / 3600.0);
    Arg arg;
    // 15 degrees per century: well inside the frequency resolution of two centuries.
    bool ok = identify(combos, rate, 15.0 * 3600.0, latitude, arg);
    if (ok) {
      for (const Arg& t : all)
        if (sameArg(t, arg) || std::fabs(argRate(t) - argRate(arg)) < kArgSeparation) ok = false;
      // Closer to a table argument is fine: the Venus term's side bands of the great
      // terms lie 131 degrees a century from them.
      for (double mr : mainRates)
        if (std::fabs(std::fabs(mr) - argRate(arg)) < kSideBandSeparation) ok = false;
      if (argRate(arg) < kArgSeparation) ok = false;  // left to the secular polynomial
    }
    if (diag()) {
      if (ok) {
        std::printf(" ->");
        for (int i = 0; i < kMoonArgumentCount; ++i)
          if (arg.m[i]) std::printf(" %+d%s", arg.m[i], names[i]);
      }
      std::printf("\n");
    }
    if (!ok) continue;
    found.push_back(arg);
    all.push_back(arg);
  }
  return found;
}

// ---- output ------------------------------------------------------------------------------

std::int16_t clip16(long long v, const char* what) {
  if (v > 32767 || v < -32768) {
    std::fprintf(stderr, "moonfit: %s value %lld clipped to 16 bits\n", what, v);
    v = std::clamp<long long>(v, -32768, 32767);
  }
  return static_cast<std::int16_t>(v);
}

// A value in table units as (high, low) with value = high*10000 + low, both of one sign.
void split(long long v, std::int16_t& hi, std::int16_t& lo, const char* what) {
  hi = clip16(v / 10000, what);
  lo = static_cast<std::int16_t>(v % 10000);
}

std::string argText(const Arg& a) {
  std::string s = "{{";
  for (int i = 0; i < kMoonArgumentCount; ++i) s += (i ? ", " : "") + std::to_string(a.m[i]);
  char buf[64];
  std::snprintf(buf, sizeof buf, "}, %.3f}", a.phase);
  return s + buf;
}

std::string num(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.10g", v);
  std::string s = buf;
  if (s.find_first_of(".e") == std::string::npos) s += ".0";
  return s;
}

struct TableSel {
  char name;
  int tpow;
  bool latitude;
  int capacity;           // rows to choose besides the presets
  std::vector<Row> rows;  // chosen
};

struct OutRow {
  Row row;
  double lon = 0.0, dist = 0.0, lat = 0.0;
};

struct ArgFit {
  Arg arg;
  double c0 = 0, s0 = 0, c1 = 0, s1 = 0;
};

}  // namespace

int main(int argc, char** argv) {
  std::string ephe = "/usr/share/libswe/ephe";
  std::string outPath = "src/ephem/moonterms.cpp";
  double fromYear = 1890.0, toYear = 2110.0, step = 0.8;
  for (int i = 1; i < argc; i += 2) {
    const std::string k = i + 1 < argc ? argv[i] : "";
    if (k == "--ephe") ephe = argv[i + 1];
    else if (k == "--out") outPath = argv[i + 1];
    else if (k == "--from") fromYear = std::atof(argv[i + 1]);
    else if (k == "--to") toYear = std::atof(argv[i + 1]);
    else if (k == "--step") step = std::atof(argv[i + 1]);
    else {
      std::fprintf(stderr, "usage: moonfit [--ephe DIR] [--from Y] [--to Y] [--step D] [--out F]\n");
      return 1;
    }
  }
  if (!(step > 0.05) || !(toYear > fromYear) || fromYear < 1800.0 || toYear > 2399.0) {
    std::fprintf(stderr, "moonfit: span must lie in 1800..2399 and the step exceed 0.05 d\n");
    return 1;
  }
  swe_set_ephe_path(ephe.data());
  const double jd0 = 2451545.0 + (fromYear - 2000.0) * 365.25;
  const double jd1 = 2451545.0 + (toYear - 2000.0) * 365.25;
  std::printf("moonfit: reference %s, %.1f..%.1f, step %.3f d\n", ephe.c_str(), fromYear, toYear,
              step);
  std::vector<Sample> samples = loadSamples(jd0, jd1, step);
  std::printf("  %zu samples\n", samples.size());
  double meanT2 = 0.0;
  for (const Sample& s : samples) meanT2 += s.t * s.t;
  meanT2 /= static_cast<double>(samples.size());

  // The tables and the rows still to choose. Table E keeps its last row for 5l.
  TableSel tabs[6] = {
      {'E', 0, false, kMoonTableERows - 3 - 1, {}}, {'D', 1, false, kMoonTableDRows - 2, {}},
      {'A', 2, false, kMoonTableARows - 2, {}},     {'F', 0, true, kMoonTableFRows - 2, {}},
      {'C', 1, true, kMoonTableCRows - 2, {}},      {'B', 2, true, kMoonTableBRows - 2, {}},
  };
  const Row fiveL{{0, 0, 5, 0}};
  const std::vector<Row> candLon = candidates(false), candLat = candidates(true);
  std::vector<Arg> lonArgs, latArgs;  // explicit terms found in the residuals

  auto buildCols = [&](bool latitude, bool distance) {
    std::vector<Column> cols;
    for (const TableSel& t : tabs) {
      if (t.latitude != latitude) continue;
      std::vector<Row> rows = t.rows;
      if (t.name == 'E') rows.push_back(fiveL);
      for (const Row& r : rows) cols.push_back({distance ? Basis::RowCos : Basis::RowSin, r, {}, t.tpow});
    }
    if (!distance && !latitude)
      for (int p = 0; p <= kPolyDegree; ++p) cols.push_back({Basis::Poly, {}, {}, p});
    if (!distance) {
      const std::vector<Arg>& args = latitude ? latArgs : lonArgs;
      for (std::size_t i = 0; i < args.size(); ++i) {
        const int maxPow = (!latitude && static_cast<int>(i) < kArgsWithT) ? 1 : 0;
        for (int p = 0; p <= maxPow; ++p) {
          cols.push_back({Basis::ArgCos, {}, args[i], p});
          cols.push_back({Basis::ArgSin, {}, args[i], p});
        }
      }
    }
    return cols;
  };

  std::vector<double> rLon, rLat, rDist;
  auto refit = [&] {
    const auto cl = buildCols(false, false), cdist = buildCols(false, true), cb = buildCols(true, false);
    rLon = residual(samples, cl, solve(samples, cl, &Sample::lon), &Sample::lon);
    rDist = residual(samples, cdist, solve(samples, cdist, &Sample::dist), &Sample::dist);
    rLat = residual(samples, cb, solve(samples, cb, &Sample::lat), &Sample::lat);
    stats("longitude", rLon, "\"");
    stats("latitude", rLat, "\"");
    stats("distance", rDist, "km");
  };

  const auto combos = buildCombos();
  const std::vector<Arg> fixedLon = {kVenusArg, kVenusEarthArg, kJupiterArg, kVeArg, kVenusLatArg};
  const std::vector<Arg> fixedLat = {kLpLatArg, kEaDLatArg, kVenusLatArg};
  const int wantLon =
      (kMoonPlanetaryTerms1 - 2) + (kMoonPlanetaryTerms2 - 2) + (kMoonLongPeriodLongitudeTerms - 2);
  const int wantLat = kMoonLongPeriodLatitudeTerms - 2;
  auto ratesOf = [](const std::vector<Arg>& a, const std::vector<Arg>& b) {
    std::vector<double> r;
    for (const Arg& x : a) r.push_back(argRate(x));
    for (const Arg& x : b) r.push_back(argRate(x));
    return r;
  };
  auto explicitPass = [&](int quotaLon, int quotaLat) {
    std::vector<double> mainLonRates, mainLatRates;
    for (const TableSel& t : tabs)
      for (const Row& r : t.rows) (t.latitude ? mainLatRates : mainLonRates).push_back(rowRate(r));
    for (const Preset& p : kPresets)
      (latitudeTable(p.table) ? mainLatRates : mainLonRates).push_back(rowRate(p.row));
    mainLonRates.push_back(rowRate(fiveL));
    std::vector<Arg> takenLon = fixedLon, takenLat = fixedLat;
    takenLon.insert(takenLon.end(), lonArgs.begin(), lonArgs.end());
    takenLat.insert(takenLat.end(), latArgs.begin(), latArgs.end());
    const auto nl = findTerms(samples, rLon, step, combos, false, takenLon, mainLonRates,
                              std::min<int>(quotaLon, wantLon - static_cast<int>(lonArgs.size())), 0.002);
    const auto nb = findTerms(samples, rLat, step, combos, true, takenLat, mainLatRates,
                              std::min<int>(quotaLat, wantLat - static_cast<int>(latArgs.size())), 0.002);
    lonArgs.insert(lonArgs.end(), nl.begin(), nl.end());
    latArgs.insert(latArgs.end(), nb.begin(), nb.end());
    std::printf("  explicit terms: %zu longitude, %zu latitude\n", lonArgs.size(), latArgs.size());
    refit();
  };

  // Table rows in rounds, with the explicit terms searched between them.
  std::vector<Row> familyLon = {fiveL}, familyLat;
  for (const Preset& p : kPresets) {
    std::vector<Row>& fam = latitudeTable(p.table) ? familyLat : familyLon;
    if (!contains(fam, p.row)) fam.push_back(p.row);
  }
  refit();
  const int rounds = 8;
  for (int round = 0; round < rounds; ++round) {
    const auto pl = project(samples, candLon, rLon, rDist, false, meanT2);
    const auto pb = project(samples, candLat, rLat, rLat, true, meanT2);
    for (TableSel& t : tabs) {
      const auto& cand = t.latitude ? candLat : candLon;
      const auto& proj = t.latitude ? pb : pl;
      std::vector<Row>& family = t.latitude ? familyLat : familyLon;
      // The T and T^2 tables take only arguments the periodic tables already hold.
      const TableSel& periodic = t.latitude ? tabs[3] : tabs[0];
      std::vector<std::pair<double, std::size_t>> score;
      for (std::size_t c = 0; c < cand.size(); ++c) {
        if (contains(t.rows, cand[c]) || isPreset(t.name, cand[c])) continue;
        if (t.name == 'E' && cand[c] == fiveL) continue;
        if (t.tpow > 0 && !contains(periodic.rows, cand[c]) && !isPreset(periodic.name, cand[c]) &&
            !(periodic.name == 'E' && cand[c] == fiveL))
          continue;
        const double s = t.latitude ? std::fabs(proj[c].a[t.tpow][0])
                                    : std::max(std::fabs(proj[c].a[t.tpow][0]),
                                               kDistanceWeight * std::fabs(proj[c].a[t.tpow][1]));
        score.push_back({s, c});
      }
      std::sort(score.begin(), score.end(), std::greater<>());
      const int remaining = t.capacity - static_cast<int>(t.rows.size());
      const int take = (remaining + (rounds - round) - 1) / (rounds - round);
      const std::vector<double> others = ratesOf(t.latitude ? fixedLat : fixedLon, {});
      int taken = 0;
      for (std::size_t k = 0; k < score.size() && taken < take; ++k) {
        const Row& r = cand[score[k].second];
        if (t.tpow == 0 && !separated(r, family, others)) {
          if (diag() && score[k].first > 0.05)
            std::printf("    %c rejects (%d,%d,%d,%d) score %.3f\n", t.name, r.m[0], r.m[1], r.m[2],
                        r.m[3], score[k].first);
          continue;
        }
        if (t.tpow == 0) dropNear(t.latitude ? latArgs : lonArgs, r);
        t.rows.push_back(r);
        if (!contains(family, r)) family.push_back(r);
        ++taken;
      }
    }
    std::printf("round %d:\n", round + 1);
    refit();
    if (round >= 2) {
      const int left = rounds - round;
      explicitPass((wantLon - static_cast<int>(lonArgs.size()) + left - 1) / left,
                   (wantLat - static_cast<int>(latArgs.size()) + left - 1) / left);
    }
  }
  for (int pass = 0; pass < 2 && (static_cast<int>(lonArgs.size()) < wantLon ||
                                  static_cast<int>(latArgs.size()) < wantLat); ++pass)
    explicitPass(wantLon, wantLat);

  // The strongest longitude arguments go first, so that they carry the terms in T.
  {
    std::vector<std::pair<double, Arg>> ranked;
    for (const Arg& a : lonArgs) {
      double c = 0.0, s = 0.0;  // projection of the target on the argument
      for (std::size_t i = 0; i < samples.size(); ++i) {
        const double g = argAngle(samples[i], a);
        c += samples[i].lon * std::cos(g);
        s += samples[i].lon * std::sin(g);
      }
      ranked.push_back({std::hypot(c, s), a});
    }
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const auto& p, const auto& q) { return p.first > q.first; });
    lonArgs.clear();
    for (auto& p : ranked) lonArgs.push_back(p.second);
  }

  std::printf("final:\n");
  const auto cl = buildCols(false, false), cdist = buildCols(false, true), cb = buildCols(true, false);
  const auto xl = solve(samples, cl, &Sample::lon);
  const auto xd = solve(samples, cdist, &Sample::dist);
  const auto xb = solve(samples, cb, &Sample::lat);
  stats("longitude", residual(samples, cl, xl, &Sample::lon), "\"");
  stats("latitude", residual(samples, cb, xb, &Sample::lat), "\"");
  stats("distance", residual(samples, cdist, xd, &Sample::dist), "km");

  // Unpack the solution in column order.
  std::vector<OutRow> out[6];
  std::size_t il = 0, id = 0, ib = 0;
  for (int ti = 0; ti < 6; ++ti) {
    std::vector<Row> rows = tabs[ti].rows;
    if (tabs[ti].name == 'E') rows.push_back(fiveL);
    for (const Row& r : rows) {
      OutRow o;
      o.row = r;
      if (tabs[ti].latitude) {
        o.lat = xb[ib++];
      } else {
        o.lon = xl[il++];
        o.dist = xd[id++];
      }
      out[ti].push_back(o);
    }
  }
  double poly[5] = {0, 0, 0, 0, 0};
  for (int p = 0; p <= kPolyDegree; ++p) poly[p] = xl[il++];
  std::vector<ArgFit> lonFit, latFit;
  for (std::size_t i = 0; i < lonArgs.size(); ++i) {
    ArgFit f;
    f.arg = lonArgs[i];
    f.c0 = xl[il++];
    f.s0 = xl[il++];
    if (static_cast<int>(i) < kArgsWithT) {
      f.c1 = xl[il++];
      f.s1 = xl[il++];
    }
    lonFit.push_back(f);
  }
  for (const Arg& a : latArgs) {
    ArgFit f;
    f.arg = a;
    f.c0 = xb[ib++];
    f.s0 = xb[ib++];
    latFit.push_back(f);
  }
  // Rows in order of decreasing amplitude after the presets; 5l stays last in table E.
  for (int ti = 0; ti < 6; ++ti) {
    auto& v = out[ti];
    const bool e = tabs[ti].name == 'E';
    auto weight = [](const OutRow& a) {
      return std::max(std::fabs(a.lon) + std::fabs(a.lat), kDistanceWeight * std::fabs(a.dist));
    };
    std::stable_sort(v.begin(), v.end() - (e ? 1 : 0),
                     [&](const OutRow& a, const OutRow& b) { return weight(a) > weight(b); });
  }

  FILE* f = std::fopen(outPath.c_str(), "w");
  if (!f) {
    std::perror(outPath.c_str());
    return 1;
  }
  std::fprintf(f,
               "// Coefficients of the lunar theory, generated by tools/moonfit (reference: the Swiss\n"
               "// Ephemeris files, JPL DE431; fit %.0f-%.0f, one sample every %.2f days). Rerun the\n"
               "// tool rather than editing. The leading rows of each table and the leading explicit\n"
               "// terms are the published values and are kept exactly; README-moon.md has the rest.\n",
               fromYear, toYear, step);
  std::fprintf(f, "#include \"ephem/moonterms.h\"\n\nnamespace vyr::ephem {\n\n");
  auto rowText = [](const Row& r) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "{%d, %d, %d, %d", r.m[0], r.m[1], r.m[2], r.m[3]);
    return std::string(buf);
  };
  const char* comments[6] = {
      "periodic longitude (1e-4\") and distance (1e-4 km)",
      "T times longitude (1e-5\") and distance (1e-5 km)",
      "T^2 times longitude (1e-5\") and distance (1e-5 km)",
      "periodic latitude (1e-4\")",
      "T times latitude (1e-5\")",
      "T^2 times latitude (1e-5\")",
  };
  const char* decl[6] = {"kMoonTableE[kMoonTableERows][8]", "kMoonTableD[kMoonTableDRows][8]",
                         "kMoonTableA[kMoonTableARows][6]", "kMoonTableF[kMoonTableFRows][6]",
                         "kMoonTableC[kMoonTableCRows][5]", "kMoonTableB[kMoonTableBRows][5]"};
  for (int ti = 0; ti < 6; ++ti) {
    const char name = tabs[ti].name;
    std::fprintf(f, "// Table %c: %s.\nconst std::int16_t %s = {\n", name, comments[ti], decl[ti]);
    const int nv = (name == 'E' || name == 'D') ? 4 : (name == 'A' || name == 'F') ? 2 : 1;
    for (const Preset& p : kPresets) {
      if (p.table != name) continue;
      std::string s = "    " + rowText(p.row);
      for (int k = 0; k < nv; ++k) s += ", " + std::to_string(p.v[k]);
      std::fprintf(f, "%s},\n", s.c_str());
    }
    for (const OutRow& o : out[ti]) {
      std::string s = "    " + rowText(o.row);
      std::int16_t a, b, c, d;
      switch (name) {
        case 'E':
        case 'D': {
          const double scale = name == 'E' ? 1e4 : 1e5;
          split(std::llround(o.lon * scale), a, b, "longitude");
          split(std::llround(o.dist * scale), c, d, "distance");
          if (d == 0 && c != 0) d = c > 0 ? 1 : -1;  // d = 0 would drop the distance term
          s += ", " + std::to_string(a) + ", " + std::to_string(b) + ", " + std::to_string(c) +
               ", " + std::to_string(d);
          break;
        }
        case 'A':
          s += ", " + std::to_string(clip16(std::llround(o.lon * 1e5), "A longitude")) + ", " +
               std::to_string(clip16(std::llround(o.dist * 1e5), "A distance"));
          break;
        case 'F':
          split(std::llround(o.lat * 1e4), a, b, "F latitude");
          s += ", " + std::to_string(a) + ", " + std::to_string(b);
          break;
        default:
          s += ", " + std::to_string(clip16(std::llround(o.lat * 1e5), "latitude"));
          break;
      }
      std::fprintf(f, "%s},\n", s.c_str());
    }
    std::fprintf(f, "};\n\n");
  }

  std::fprintf(f,
               "// First planetary group: argument {D, l', l, F, LP, Ve, Ea, Ma, Ju, Sa} with phase (\"),\n"
               "// cos/sin pairs of L0 (\") and L1..L4 (1e-5\" T^k), and of the distance (1e-5 km T^2 for\n"
               "// the first term, T^3 for the others). The second term, of constant argument, is the\n"
               "// secular correction of the mean longitude.\n"
               "const MoonPlanetaryTerm1 kMoonPlanetary1[kMoonPlanetaryTerms1] = {\n");
  std::fprintf(f,
               "    {%s,\n     {{6.367278, 12.747036}, {23123.7, -10570.02}, "
               "{-85.52017636339, -205.5794304596},\n      {-1.097555241866, 0.5219423171002}, "
               "{0.002088802640755, 0.004616541527921}},\n     {5.01, 2.72}},\n",
               argText(kVenusArg).c_str());
  std::fprintf(f,
               "    {{{0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 324000.0},\n     {{0.0, %s}, {0.0, %s}, {0.0, %s}, "
               "{0.0, %s}, {0.0, %s}},\n     {0.0, 0.0}},\n",
               num(poly[0]).c_str(), num(poly[1] * 1e5).c_str(), num(poly[2] * 1e5).c_str(),
               num(poly[3] * 1e5).c_str(), num(poly[4] * 1e5).c_str());
  std::size_t k = 0;
  auto nextLon = [&]() { return k < lonFit.size() ? lonFit[k++] : (++k, ArgFit{}); };
  for (int i = 2; i < kMoonPlanetaryTerms1; ++i) {
    const ArgFit a = nextLon();
    std::fprintf(f, "    {%s,\n     {{%s, %s}, {%s, %s}, {0.0, 0.0}, {0.0, 0.0}, {0.0, 0.0}},\n     {0.0, 0.0}},\n",
                 argText(a.arg).c_str(), num(a.c0).c_str(), num(a.s0).c_str(),
                 num(a.c1 * 1e5).c_str(), num(a.s1 * 1e5).c_str());
  }
  std::fprintf(f, "};\n\n");
  std::fprintf(f,
               "// Second planetary group: argument, cos/sin pairs of L0 (\"), L1 (1e-5\" T) and the\n"
               "// latitude (1e-5\" T).\n"
               "const MoonPlanetaryTerm2 kMoonPlanetary2[kMoonPlanetaryTerms2] = {\n");
  std::fprintf(f, "    {%s, {0.0, 0.0}, {0.0, 0.0}, {0.0, -1127.0}},\n", argText(kVenusLatArg).c_str());
  std::fprintf(f, "    {%s, {-0.34355, -0.000276}, {105.9, 336.53}, {0.0, 0.0}},\n",
               argText(kVenusEarthArg).c_str());
  for (int i = 2; i < kMoonPlanetaryTerms2; ++i) {
    const ArgFit a = nextLon();
    std::fprintf(f, "    {%s, {%s, %s}, {%s, %s}, {0.0, 0.0}},\n", argText(a.arg).c_str(),
                 num(a.c0).c_str(), num(a.s0).c_str(), num(a.c1 * 1e5).c_str(),
                 num(a.s1 * 1e5).c_str());
  }
  std::fprintf(f, "};\n\n");
  auto longPeriod = [&](const ArgFit& a) {
    // c cos g + s sin g = A sin(g + phi) with phi = atan2(c, s).
    Arg arg = a.arg;
    double phase = std::atan2(a.c0, a.s0) / kRad;
    phase -= 1296000.0 * std::floor(phase / 1296000.0);
    arg.phase = phase;
    return "    {" + argText(arg) + ", " + num(std::hypot(a.c0, a.s0)) + "},\n";
  };
  std::fprintf(f,
               "// Long-period longitude terms: argument with phase (\"), amplitude (\") of the sine.\n"
               "const MoonLongPeriodTerm kMoonLongPeriodLongitude[kMoonLongPeriodLongitudeTerms] = {\n");
  std::fprintf(f, "    {%s, 1.14307},\n    {%s, 0.82155},\n", argText(kJupiterArg).c_str(),
               argText(kVeArg).c_str());
  for (int i = 2; i < kMoonLongPeriodLongitudeTerms; ++i) std::fprintf(f, "%s", longPeriod(nextLon()).c_str());
  std::fprintf(f, "};\n\n");
  std::fprintf(f,
               "// Long-period latitude terms (B0): argument with phase (\"), amplitude (\").\n"
               "const MoonLongPeriodTerm kMoonLongPeriodLatitude[kMoonLongPeriodLatitudeTerms] = {\n");
  std::fprintf(f, "    {%s, 8.04508},\n    {%s, 1.51021},\n", argText(kLpLatArg).c_str(),
               argText(kEaDLatArg).c_str());
  for (int i = 2; i < kMoonLongPeriodLatitudeTerms; ++i) {
    const std::size_t j = static_cast<std::size_t>(i - 2);
    std::fprintf(f, "%s", longPeriod(j < latFit.size() ? latFit[j] : ArgFit{}).c_str());
  }
  std::fprintf(f, "};\n\n}  // namespace vyr::ephem\n");
  std::fclose(f);
  std::printf("wrote %s\n", outPath.c_str());
  if (lonFit.size() < static_cast<std::size_t>(wantLon) || latFit.size() < static_cast<std::size_t>(wantLat))
    std::printf("note: fewer explicit terms found than places (%zu/%d, %zu/%d); the rest are zero\n",
                lonFit.size(), wantLon, latFit.size(), wantLat);
  return 0;
}
