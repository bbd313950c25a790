#include "ephem/nutation1980.h"

#include <cmath>
#include <cstdlib>
#include <iterator>

#include "ephem/angles.h"

namespace vyr::ephem {

namespace {

// Each row's multipliers as (argument, multiple - 1, sign), worked out once. Every row
// takes five factors: after the real ones come factors sin 0 = 0, cos 0 = 1 (the spare
// slot kIdentity of argument 0), which leave the product exactly as it was and keep the
// loop free of branches on the table.
constexpr int kIdentity = 7;

struct NutationRowPlan {
  int k[5] = {};
  int n[5] = {kIdentity, kIdentity, kIdentity, kIdentity, kIdentity};
  double sign[5] = {1.0, 1.0, 1.0, 1.0, 1.0};
};

struct NutationPlan {
  NutationRowPlan rows[std::size(kNutation1980)];
};

const NutationPlan& nutationPlanOf() {
  static const NutationPlan plan = [] {
    NutationPlan p{};
    for (std::size_t r = 0; r < std::size(kNutation1980); ++r) {
      NutationRowPlan& row = p.rows[r];
      int count = 0;
      for (int k = 0; k < 5; ++k) {
        const int j = kNutation1980[r][k];
        if (j == 0) continue;
        row.k[count] = k;
        row.n[count] = std::abs(j) - 1;
        row.sign[count] = j < 0 ? -1.0 : 1.0;
        ++count;
      }
    }
    return p;
  }();
  return plan;
}

}  // namespace

void nutation1980(NutationAngles& state, double jdTdt) {
  if (jdTdt == state.date) return;
  const double t = (jdTdt - kJ2000) / kDaysPerCentury;
  const double t2 = t * t;
  const double t3 = t2 * t;

  // Fundamental arguments (degrees): l, l', F, D, Omega in table order.
  double arg[5];
  arg[0] = 134.9629814 + 477198.8673981 * t + 0.0086972 * t2 + 1.778e-05 * t3;
  arg[1] = 357.5277233 + 35999.05034 * t - 0.0001603 * t2 - 3.33e-06 * t3;
  arg[2] = 93.2719103 + 483202.0175381 * t - 0.0036825 * t2 + 3.056e-06 * t3;
  arg[3] = 297.8503631 + 445267.11148 * t - 0.0019142 * t2 + 5.278e-06 * t3;
  arg[4] = 125.0445222 - 1934.1362608 * t + 0.00207833 * t2 + 2.22e-06 * t3;

  // Sines and cosines of the multiples in use (l to 3, l' to 2, F and D to 4, Omega to 2).
  constexpr int kMultiples[5] = {3, 2, 4, 4, 2};
  double ss[5][8];
  double cc[5][8];
  for (int k = 0; k < 5; ++k) {
    const double a = reduceDegrees(arg[k]) * kDegToRad;
    const double s = std::sin(a), c = std::cos(a);
    ss[k][0] = s;
    cc[k][0] = c;
    for (int m = 1; m < kMultiples[k]; ++m) {
      ss[k][m] = s * cc[k][m - 1] + c * ss[k][m - 1];
      cc[k][m] = c * cc[k][m - 1] - s * ss[k][m - 1];
    }
  }

  ss[0][kIdentity] = 0.0;
  cc[0][kIdentity] = 1.0;

  double dpsi = (-17.1996 - 0.01742 * t) * ss[4][0];
  double deps = (9.2025 + 0.00089 * t) * cc[4][0];

  const NutationPlan& plan = nutationPlanOf();
  for (std::size_t r = 0; r < std::size(kNutation1980); ++r) {
    const auto& row = kNutation1980[r];
    const NutationRowPlan& p = plan.rows[r];
    double sv = p.sign[0] * ss[p.k[0]][p.n[0]];
    double cv = cc[p.k[0]][p.n[0]];
    for (int i = 1; i < 5; ++i) {
      const double su = p.sign[i] * ss[p.k[i]][p.n[i]];
      const double cu = cc[p.k[i]][p.n[i]];
      const double sw = su * cv + cu * sv;
      cv = cu * cv - su * sv;
      sv = sw;
    }
    double a = 0.0001 * row[5];
    if (row[6] != 0) a += 0.00001 * t * row[6];
    double b = 0.0001 * row[7];
    if (row[8] != 0) b += 0.00001 * t * row[8];
    dpsi += a * sv;
    deps += b * cv;
  }

  state.date = jdTdt;
  state.dpsiRad = dpsi * kDegToRad / 3600.0;
  state.depsRad = deps * kDegToRad / 3600.0;
}

void applyNutation(NutationAngles& nutation, ObliquityState& obliquity, double jdTdt, Vec3& v) {
  nutation1980(nutation, jdTdt);
  meanObliquity(obliquity, jdTdt);
  const double dpsi = nutation.dpsiRad;
  const double deps = nutation.depsRad;
  const double ce = obliquity.cosEps, se = obliquity.sinEps;
  const double et = obliquity.epsRad + deps;
  const double cet = std::cos(et), set = std::sin(et);
  const double cp = std::cos(dpsi), sp = std::sin(dpsi);
  const double sde = std::sin(deps);

  // N = R1(-et) R3(-dpsi) R1(e); the two marked elements use sin(deps) directly so that
  // the small differences of nearly equal products do not cancel.
  const double x = cp * v.x - sp * ce * v.y - sp * se * v.z;
  const double y = sp * cet * v.x + (cp * ce * cet + se * set) * v.y -
                   ((1.0 - cp) * se * cet + sde) * v.z;
  const double z = sp * set * v.x + ((cp - 1.0) * ce * set + sde) * v.y +
                   (cp * se * set + ce * cet) * v.z;
  v = {x, y, z};
}

}  // namespace vyr::ephem
