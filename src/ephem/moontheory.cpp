#include "ephem/moontheory.h"

#include <cmath>
#include <cstdint>
#include <type_traits>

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

// sin k*a and cos k*a for k = 0..max of the four table arguments, by the angle-sum
// recurrences, so each argument costs one sine and one cosine. Argument j's multiple k is
// at j * kSlots + k.
constexpr int kSlots = 8;
static_assert(kMaxMultipleD < kSlots && kMaxMultipleLs < kSlots && kMaxMultipleL < kSlots && kMaxMultipleF < kSlots);

struct TableArguments {
  double s[4 * kSlots];
  double c[4 * kSlots];
};

void fillMultiples(double a, int max, double* s, double* c) {
  s[0] = 0.0;
  c[0] = 1.0;
  s[1] = std::sin(a);
  c[1] = std::cos(a);
  for (int k = 1; k < max; ++k) {
    s[k + 1] = s[1] * c[k] + c[1] * s[k];
    c[k + 1] = c[1] * c[k] - s[1] * s[k];
  }
}

// A row's multipliers turned into the multiples it takes, in the order of the table
// columns (D, l', l, F), worked out once per table. Every row takes four factors: a zero
// multiplier (or one beyond the filled multiples, which the tables never use; the unit
// tests check the bounds) is the factor sin 0 = 0, cos 0 = 1 placed after the real ones,
// which leaves the product exactly as it was. Fixed-length rows keep the loop free of
// branches that depend on the table. The amplitudes are formed here once, exactly as the
// sums would form them; a distance amplitude the row leaves out is 0.
struct RowPlan {
  bool any = false;
  std::uint8_t at[4] = {};
  double sign[4] = {1.0, 1.0, 1.0, 1.0};
  double first = 0.0;   // longitude or latitude amplitude
  double second = 0.0;  // distance amplitude (layouts 1 and 2)
};

template <const auto& Table>
const auto& planOf() {
  using Row = std::remove_reference_t<decltype(Table[0])>;
  constexpr int kRows = static_cast<int>(std::extent_v<std::remove_reference_t<decltype(Table)>, 0>);
  constexpr int kCols = static_cast<int>(std::extent_v<Row, 0>);
  struct Plan {
    RowPlan rows[kRows];
  };
  static const Plan plan = [] {
    Plan p{};
    constexpr int kLimits[4] = {kMaxMultipleD, kMaxMultipleLs, kMaxMultipleL, kMaxMultipleF};
    for (int r = 0; r < kRows; ++r) {
      RowPlan& row = p.rows[r];
      const auto& t = Table[r];
      int count = 0;
      for (int j = 0; j < 4; ++j) {
        const int m = t[j];
        if (m == 0) continue;
        const int k = m < 0 ? -m : m;
        if (k > kLimits[j]) continue;
        row.at[count] = static_cast<std::uint8_t>(j * kSlots + k);
        row.sign[count] = m < 0 ? -1.0 : 1.0;
        ++count;
      }
      row.any = count > 0;
      if constexpr (kCols == 8) {  // layout 1
        row.first = t[4] * 10000.0 + t[5];
        row.second = t[7] != 0 ? t[6] * 10000.0 + t[7] : 0.0;
      } else if constexpr (kCols == 6) {  // layout 2 (used as such) or 3
        row.first = t[4];
        row.second = t[5];
      } else {  // layout 4
        row.first = t[4];
      }
    }
    return p;
  }();
  return plan;
}

// sin and cos of the multiplied argument sum of a row.
inline void rowAngle(const TableArguments& args, const RowPlan& row, double& sinTheta, double& cosTheta) {
  double sv = row.sign[0] * args.s[row.at[0]];
  double cv = args.c[row.at[0]];
  for (int i = 1; i < 4; ++i) {
    const double sj = row.sign[i] * args.s[row.at[i]];
    const double cj = args.c[row.at[i]];
    const double s = sv * cj + cv * sj;
    cv = cv * cj - sv * sj;
    sv = s;
  }
  sinTheta = sv;
  cosTheta = cv;
}

struct Sums {
  double longitude = 0.0;
  double latitude = 0.0;
  double distance = 0.0;
};

// Layouts 1 and 2 differ only in their row width (8 and 6 columns); both add a sine term in
// longitude and a cosine term in distance.
template <const auto& Table>
void addLongitudeDistance(const TableArguments& args, Sums& sums) {
  constexpr auto kWidth = std::extent_v<std::remove_reference_t<decltype(Table)>, 1>;
  static_assert(kWidth == 8 || kWidth == 6);
  for (const RowPlan& row : planOf<Table>().rows) {
    if (!row.any) continue;
    double s, c;
    rowAngle(args, row, s, c);
    sums.longitude += row.first * s;
    sums.distance += row.second * c;
  }
}

template <const auto& Table>
void addLayout3(const TableArguments& args, Sums& sums) {
  static_assert(std::extent_v<std::remove_reference_t<decltype(Table)>, 1> == 6);
  for (const RowPlan& row : planOf<Table>().rows) {
    if (!row.any) continue;
    double s, c;
    rowAngle(args, row, s, c);
    sums.latitude += (row.first * 10000.0 + row.second) * s;
  }
}

template <const auto& Table>
void addLayout4(const TableArguments& args, Sums& sums) {
  static_assert(std::extent_v<std::remove_reference_t<decltype(Table)>, 1> == 5);
  for (const RowPlan& row : planOf<Table>().rows) {
    if (!row.any) continue;
    double s, c;
    rowAngle(args, row, s, c);
    sums.latitude += row.first * s;
  }
}

// The explicit argument of a term, in radians.
double termAngle(const MoonArguments& a, const MoonTermArgument& arg) {
  // A zero multiplier adds an exact 0, so every argument is taken: the loop has a fixed
  // length and no branch on the table.
  double x = arg.phaseArcsec;
  for (int i = 0; i < kMoonArgumentCount; ++i) x += arg.multiplier[i] * a.arcsec[i];
  return x * kArcsecToRad;
}

double Apply(const MoonAmplitudePair& p, double c, double s) { return p.cosine * c + p.sine * s; }

}  // namespace

MoonSeriesResult moonSeries(double jdTdt) {
  // 1. Time in Julian centuries from J2000.0 (TDT).
  const double t = (jdTdt - kJ2000) / kDaysPerCentury;

  // 2. Fundamental arguments and the multiple-angle tables of D, l', l, F.
  const MoonArguments a = computeMoonArguments(t);
  TableArguments args{};  // slots past a table's highest multiple stay 0
  fillMultiples(a.arcsec[kMoonD] * kArcsecToRad, kMaxMultipleD, args.s + 0 * kSlots, args.c + 0 * kSlots);
  fillMultiples(a.arcsec[kMoonLs] * kArcsecToRad, kMaxMultipleLs, args.s + 1 * kSlots, args.c + 1 * kSlots);
  fillMultiples(a.arcsec[kMoonL] * kArcsecToRad, kMaxMultipleL, args.s + 2 * kSlots, args.c + 2 * kSlots);
  fillMultiples(a.arcsec[kMoonF] * kArcsecToRad, kMaxMultipleF, args.s + 3 * kSlots, args.c + 3 * kSlots);

  // L0 in arcseconds; L1..L4 in 1e-5" as the coefficients of T, T^2, T^3, T^4.
  double L[5] = {0.0, 0.0, 0.0, 0.0, 0.0};

  // 3. Terms in T^2: tables A and B, and the first planetary group (its distance terms
  // after the first carry one more factor T).
  Sums sums;
  addLongitudeDistance<kMoonTableA>(args, sums);
  addLayout4<kMoonTableB>(args, sums);
  for (int i = 0; i < kMoonPlanetaryTerms1; ++i) {
    const MoonPlanetaryTerm1& term = kMoonPlanetary1[i];
    const double g = termAngle(a, term.argument);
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
  addLayout4<kMoonTableC>(args, sums);
  addLongitudeDistance<kMoonTableD>(args, sums);
  for (const MoonPlanetaryTerm2& term : kMoonPlanetary2) {
    const double g = termAngle(a, term.argument);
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
    L[0] += term.amplitudeArcsec * std::sin(termAngle(a, term.argument));
  }
  double b0 = 0.0;
  for (int i = 0; i < kMoonLongPeriodLatitudeTerms; ++i) {
    const MoonLongPeriodTerm& term = kMoonLongPeriodLatitude[i];
    const double v = term.amplitudeArcsec * std::sin(termAngle(a, term.argument));
    b0 = i == 0 ? v : b0 + v;
  }

  // 6. The periodic terms: tables E and F, on a cleared longitude sum.
  sums.longitude = 0.0;
  addLongitudeDistance<kMoonTableE>(args, sums);
  addLayout3<kMoonTableF>(args, sums);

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
