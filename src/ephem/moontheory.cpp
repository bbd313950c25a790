#include "ephem/moontheory.h"

#include <cmath>
#include <cstdint>

#include "ephem/angles.h"
#include "ephem/moonarguments.h"
#include "ephem/moonterms.h"

namespace vyr::ephem {

namespace {

// Highest multiple of each table argument the term tables may use.
constexpr int kMaxMultipleD = 6;
constexpr int kMaxMultipleLs = 4;
constexpr int kMaxMultipleL = 5;
constexpr int kMaxMultipleF = 4;

// sin k*a and cos k*a for k = 0..max of one argument, by the angle-sum recurrences, so
// each argument costs one sine and one cosine.
struct Multiples {
  double s[kMaxMultipleD + 1];
  double c[kMaxMultipleD + 1];
};

void FillMultiples(double a, int max, Multiples& m) {
  m.s[0] = 0.0;
  m.c[0] = 1.0;
  m.s[1] = std::sin(a);
  m.c[1] = std::cos(a);
  for (int k = 1; k < max; ++k) {
    m.s[k + 1] = m.s[1] * m.c[k] + m.c[1] * m.s[k];
    m.c[k + 1] = m.c[1] * m.c[k] - m.s[1] * m.s[k];
  }
}

struct TableArguments {
  Multiples d, ls, l, f;  // in the order of the table multipliers
};

// sin and cos of the multiplied argument sum of a row; false when every multiplier is 0.
// A multiplier beyond the filled multiples counts as zero (the tables never use one; the
// unit tests check the bounds).
bool RowAngle(const TableArguments& args, const std::int16_t* row, double& sinTheta,
              double& cosTheta) {
  const Multiples* tables[4] = {&args.d, &args.ls, &args.l, &args.f};
  const int limits[4] = {kMaxMultipleD, kMaxMultipleLs, kMaxMultipleL, kMaxMultipleF};
  bool any = false;
  double sv = 0.0;
  double cv = 1.0;
  for (int j = 0; j < 4; ++j) {
    const int m = row[j];
    if (m == 0) continue;
    const int k = m < 0 ? -m : m;
    if (k > limits[j]) continue;
    const double sj = m < 0 ? -tables[j]->s[k] : tables[j]->s[k];
    const double cj = tables[j]->c[k];
    if (!any) {
      sv = sj;
      cv = cj;
      any = true;
    } else {
      const double s = sv * cj + cv * sj;
      cv = cv * cj - sv * sj;
      sv = s;
    }
  }
  sinTheta = sv;
  cosTheta = cv;
  return any;
}

struct Sums {
  double longitude = 0.0;
  double latitude = 0.0;
  double distance = 0.0;
};

template <int Rows, int Cols>
void AddLayout1(const TableArguments& args, const std::int16_t (&table)[Rows][Cols], Sums& sums) {
  static_assert(Cols == 8);
  for (const auto& row : table) {
    double s, c;
    if (!RowAngle(args, row, s, c)) continue;
    sums.longitude += (row[4] * 10000.0 + row[5]) * s;
    if (row[7] != 0) sums.distance += (row[6] * 10000.0 + row[7]) * c;
  }
}

template <int Rows, int Cols>
void AddLayout2(const TableArguments& args, const std::int16_t (&table)[Rows][Cols], Sums& sums) {
  static_assert(Cols == 6);
  for (const auto& row : table) {
    double s, c;
    if (!RowAngle(args, row, s, c)) continue;
    sums.longitude += row[4] * s;
    sums.distance += row[5] * c;
  }
}

template <int Rows, int Cols>
void AddLayout3(const TableArguments& args, const std::int16_t (&table)[Rows][Cols], Sums& sums) {
  static_assert(Cols == 6);
  for (const auto& row : table) {
    double s, c;
    if (!RowAngle(args, row, s, c)) continue;
    sums.latitude += (row[4] * 10000.0 + row[5]) * s;
  }
}

template <int Rows, int Cols>
void AddLayout4(const TableArguments& args, const std::int16_t (&table)[Rows][Cols], Sums& sums) {
  static_assert(Cols == 5);
  for (const auto& row : table) {
    double s, c;
    if (!RowAngle(args, row, s, c)) continue;
    sums.latitude += row[4] * s;
  }
}

// The explicit argument of a term, in radians.
double TermAngle(const MoonArguments& a, const MoonTermArgument& arg) {
  double x = arg.phaseArcsec;
  for (int i = 0; i < kMoonArgumentCount; ++i) {
    if (arg.multiplier[i] != 0) x += arg.multiplier[i] * a.arcsec[i];
  }
  return x * kArcsecToRad;
}

double Apply(const MoonAmplitudePair& p, double c, double s) { return p.cosine * c + p.sine * s; }

}  // namespace

MoonSeriesResult MoonSeries(double jdTdt) {
  // 1. Time in Julian centuries from J2000.0 (TDT).
  const double t = (jdTdt - kJ2000) / kDaysPerCentury;

  // 2. Fundamental arguments and the multiple-angle tables of D, l', l, F.
  const MoonArguments a = ComputeMoonArguments(t);
  TableArguments args;
  FillMultiples(a.arcsec[kMoonD] * kArcsecToRad, kMaxMultipleD, args.d);
  FillMultiples(a.arcsec[kMoonLs] * kArcsecToRad, kMaxMultipleLs, args.ls);
  FillMultiples(a.arcsec[kMoonL] * kArcsecToRad, kMaxMultipleL, args.l);
  FillMultiples(a.arcsec[kMoonF] * kArcsecToRad, kMaxMultipleF, args.f);

  // L0 in arcseconds; L1..L4 in 1e-5" as the coefficients of T, T^2, T^3, T^4.
  double L[5] = {0.0, 0.0, 0.0, 0.0, 0.0};

  // 3. Terms in T^2: tables A and B, and the first planetary group (its distance terms
  // after the first carry one more factor T).
  Sums sums;
  AddLayout2(args, kMoonTableA, sums);
  AddLayout4(args, kMoonTableB, sums);
  for (int i = 0; i < kMoonPlanetaryTerms1; ++i) {
    const MoonPlanetaryTerm1& term = kMoonPlanetary1[i];
    const double g = TermAngle(a, term.argument);
    const double c = std::cos(g);
    const double s = std::sin(g);
    for (int k = 0; k < 5; ++k) {
      const double v = Apply(term.longitude[k], c, s);
      L[k] = i == 0 ? v : L[k] + v;
    }
    const double d = Apply(term.distance, c, s);
    sums.distance += i == 0 ? d : t * d;
  }
  L[2] += sums.longitude;
  sums.latitude *= t;
  sums.distance *= t;
  sums.longitude = 0.0;

  // 4. Terms in T: tables C and D and the second planetary group.
  AddLayout4(args, kMoonTableC, sums);
  AddLayout1(args, kMoonTableD, sums);
  for (const MoonPlanetaryTerm2& term : kMoonPlanetary2) {
    const double g = TermAngle(a, term.argument);
    const double c = std::cos(g);
    const double s = std::sin(g);
    L[0] += Apply(term.l0, c, s);
    L[1] += Apply(term.l1, c, s);
    sums.latitude += Apply(term.latitude, c, s);
  }
  L[1] += sums.longitude;
  sums.latitude *= 0.1 * t;
  sums.distance *= 0.1 * t;

  // 5. Long-period terms in longitude (to L0) and latitude (B0; the first one sets it).
  for (const MoonLongPeriodTerm& term : kMoonLongPeriodLongitude) {
    L[0] += term.amplitudeArcsec * std::sin(TermAngle(a, term.argument));
  }
  double b0 = 0.0;
  for (int i = 0; i < kMoonLongPeriodLatitudeTerms; ++i) {
    const MoonLongPeriodTerm& term = kMoonLongPeriodLatitude[i];
    const double v = term.amplitudeArcsec * std::sin(TermAngle(a, term.argument));
    b0 = i == 0 ? v : b0 + v;
  }

  // 6. The periodic terms: tables E and F, on a cleared longitude sum.
  sums.longitude = 0.0;
  AddLayout1(args, kMoonTableE, sums);
  AddLayout3(args, kMoonTableF, sums);

  // 7. The secular part of the planetary terms.
  L[0] += 1e-5 * t * (L[1] + t * (L[2] + t * (L[3] + t * L[4])));

  // 8. Longitude, latitude, distance.
  MoonSeriesResult r;
  r.longitudeArcsec = a.arcsec[kMoonLP] + L[0] + 1e-4 * sums.longitude;
  r.latitudeArcsec = 1e-4 * sums.latitude + b0;
  r.distanceKm = 1e-4 * sums.distance + kMoonMeanDistanceKm;
  return r;
}

}  // namespace vyr::ephem
