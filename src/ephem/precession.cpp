#include "ephem/precession.h"

#include <cmath>

#include "ephem/angles.h"

namespace vyr::ephem {

namespace {

// Long-term tables, highest power of U = T/10 first.
// General precession in longitude pA (arcseconds, times U).
constexpr double kPA[10] = {-8.66e-10,  -4.759e-08, 2.424e-07, 1.3095e-05, 0.00017451,
                            -0.0018055, -0.235316,  0.07732,   111.1971,   50290.966};
// Longitude of the node of the moving ecliptic on the ecliptic of J2000.0 (radians).
constexpr double kNode[11] = {6.6402e-16,      -2.69151e-15,     -1.547021e-12,  7.521313e-12,
                              6.3190131e-10,   -3.48388152e-09,  -1.813065896e-07,
                              2.75036225e-08,  7.4394531426e-05, -0.042078604317,
                              3.052112654975};
// Inclination of the moving ecliptic to the ecliptic of J2000.0 (radians).
constexpr double kIncl[11] = {1.2147e-16,       7.3759e-17,      -8.26287e-14,    2.50341e-13,
                              2.4650839e-11,    -5.4000441e-11,  1.32115526e-09,
                              -5.998737027e-07, -1.6242797091e-05, 0.002278495537, 0.0};

template <int N>
double Horner(const double (&c)[N], double u) {
  double s = c[0];
  for (int i = 1; i < N; ++i) s = s * u + c[i];
  return s;
}

// Passive rotations: the frame turns by a, the vector's coordinates change.
void rotateZ(Vec3& v, double a) {
  const double c = std::cos(a), s = std::sin(a);
  const double x = c * v.x + s * v.y;
  const double y = -s * v.x + c * v.y;
  v.x = x;
  v.y = y;
}

void rotateX(Vec3& v, double a) {
  const double c = std::cos(a), s = std::sin(a);
  const double y = c * v.y + s * v.z;
  const double z = -s * v.y + c * v.z;
  v.y = y;
  v.z = z;
}

void precessIau1976(Vec3& v, double t, int direction) {
  const double zeta = (2306.2181 + (0.30188 + 0.017998 * t) * t) * t * kArcsecToRad;
  const double z = (2306.2181 + (1.09468 + 0.018203 * t) * t) * t * kArcsecToRad;
  const double theta = (2004.3109 + (-0.42665 - 0.041833 * t) * t) * t * kArcsecToRad;
  const double cz = std::cos(zeta), sz = std::sin(zeta);
  const double cZ = std::cos(z), sZ = std::sin(z);
  const double ct = std::cos(theta), st = std::sin(theta);
  const double p[3][3] = {
      {cz * ct * cZ - sz * sZ, -sz * ct * cZ - cz * sZ, -st * cZ},
      {cz * ct * sZ + sz * cZ, -sz * ct * sZ + cz * cZ, -st * sZ},
      {cz * st, -sz * st, ct},
  };
  const double in[3] = {v.x, v.y, v.z};
  double out[3];
  for (int i = 0; i < 3; ++i) {
    out[i] = 0.0;
    for (int j = 0; j < 3; ++j)
      out[i] += (direction == kFromJ2000 ? p[i][j] : p[j][i]) * in[j];
  }
  v = {out[0], out[1], out[2]};
}

void precessLongTerm(Vec3& v, double jd, double t, int direction, ObliquityState& obliquity) {
  meanObliquity(obliquity, direction == kToJ2000 ? jd : kJ2000);
  rotateX(v, obliquity.epsRad);  // equator to ecliptic of the starting frame

  const double u = t / 10.0;
  const double pA = u * Horner(kPA, u) * kArcsecToRad;
  const double node = Horner(kNode, u);
  const double incl = Horner(kIncl, u);
  if (direction == kToJ2000) {
    rotateZ(v, node + pA);
    rotateX(v, -incl);
    rotateZ(v, -node);
  } else {
    rotateZ(v, node);
    rotateX(v, incl);
    rotateZ(v, -node - pA);
  }

  meanObliquity(obliquity, direction == kToJ2000 ? kJ2000 : jd);
  rotateX(v, -obliquity.epsRad);  // ecliptic to equator of the target frame
}

}  // namespace

void precess(Vec3& v, double jd, int direction, ObliquityState& obliquity) {
  if (jd == kJ2000) return;
  const double t = (jd - kJ2000) / kDaysPerCentury;
  if (std::fabs(t) <= 2.0) {
    precessIau1976(v, t, direction);
  } else {
    precessLongTerm(v, jd, t, direction, obliquity);
  }
}

}  // namespace vyr::ephem
