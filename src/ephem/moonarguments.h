// The fundamental arguments of the lunar theory: the Delaunay arguments D, l', l, F, the
// Moon's mean longitude and the mean longitudes of Venus, the Earth, Mars, Jupiter and
// Saturn, as polynomials in Julian centuries of TDT from J2000.0. Header-only so the
// coefficient fitting tool (tools/moonfit) forms exactly the same arguments as the theory.
//
// Sources: the lunar arguments are the ELP 2000-82 / Chapront mean arguments as refitted to
// the JPL DE200/DE404 integrations; the planetary longitudes are those of Bretagnon's
// VSOP87 mean elements (Simon et al. 1994), all in arcseconds.
#pragma once

#include <cmath>

namespace vyr::ephem {

inline constexpr double kArcsecPerTurn = 1296000.0;

// Index of each argument in MoonArguments::arcsec and in the multiplier rows of the
// explicit terms.
enum MoonArgumentIndex : int {
  kMoonD = 0,    // mean elongation of the Moon from the Sun
  kMoonLs = 1,   // l', mean anomaly of the Sun
  kMoonL = 2,    // l, mean anomaly of the Moon
  kMoonF = 3,    // F, mean argument of latitude
  kMoonLP = 4,   // mean longitude of the Moon (ecliptic and mean equinox of date)
  kMoonVe = 5,   // mean longitude of Venus
  kMoonEa = 6,   // mean longitude of the Earth
  kMoonMa = 7,   // mean longitude of Mars
  kMoonJu = 8,   // mean longitude of Jupiter
  kMoonSa = 9,   // mean longitude of Saturn
  kMoonArgumentCount = 10
};

// One argument: (c0 + c1 T) reduced into 0 <= x < 1296000", then T^2 p(T) added, with p
// given from its constant term up (unused places are 0).
struct MoonArgumentPolynomial {
  double c0;      // arcseconds
  double c1;      // arcseconds per Julian century
  double p[9];    // coefficients of T^2, T^3, ... (arcseconds per century^k)
};

inline constexpr MoonArgumentPolynomial kMoonArgumentPolynomials[kMoonArgumentCount] = {
    // D
    {1072260.73512, 1602961601.4603,
     {-5.870522364514, 0.006493037519768, -3.702060118571e-05, 2.560078201452e-09,
      2.555243317839e-11, -3.207663637426e-13}},
    // l'
    {1287104.76154, 129596581.038354,
     {-0.552891801772, 0.00014732069041, -1.1297037031e-05, -4.77258489e-08, 8.8555011e-11,
      4.237343e-13, -3.83508e-15, -1.039e-17, 1.62e-20}},
    // l
    {485868.28096, 1717915923.4728,
     {32.39398410335, 0.05185305877294, -0.0002536291235258, -2.506365935364e-08,
      3.452144225877e-11, -1.755312760154e-12}},
    // F
    {335779.55755, 1739527263.0983,
     {-12.25346551567, -0.001096676093208, -2.165750777942e-06, -2.790392351314e-09,
      4.189032191814e-11, 4.474984866301e-13}},
    // LP
    {785939.95571, 1732564372.83264,
     {-4.776684245026, 0.006580112707824, -6.073960534117e-05, -1.024222633731e-08,
      2.235210987108e-10, 7.200592540556e-14}},
    // Ve
    {655127.283046, 210664136.4335482,
     {0.005871373088, -1.4244812531e-05, -2.26602516e-09, -3.0622898e-10, 2.509418e-13,
      4.43201e-15, 6.097e-18, -1.95e-20, -9.36e-23}},
    // Ea
    {361679.214649, 129597742.26669231,
     {-0.020199859001, 8.863982531e-06, 1.515912254e-07, 1.7228268e-10, -1.226182e-12,
      -1.08402e-14, 2.846e-17, 2.976e-19, -1.16e-22}},
    // Ma
    {1279559.78866, 68905077.59284, {0.00938012, -1.043e-05}},
    // Ju
    {123665.34212, 10925660.428608, {-0.306037836351, 1.543273e-05}},
    // Sa
    {180278.89694, 4399609.65932, {0.756161437443, -6.874806e-05, 4.475946e-08}},
};

// The ten arguments for one instant, in arcseconds (the reduced linear part plus the
// higher powers, so values may stray slightly outside 0..1296000).
struct MoonArguments {
  double t = 0.0;  // Julian centuries of TDT from J2000.0
  double arcsec[kMoonArgumentCount] = {};
};

// Pure and loop-free, so a NaN date yields NaN arguments and an absurd date absurd but
// finite ones.
inline MoonArguments computeMoonArguments(double t) {
  MoonArguments a;
  a.t = t;
  const double t2 = t * t;
  for (int i = 0; i < kMoonArgumentCount; ++i) {
    const MoonArgumentPolynomial& poly = kMoonArgumentPolynomials[i];
    double x = poly.c0 + poly.c1 * t;
    x -= kArcsecPerTurn * std::floor(x / kArcsecPerTurn);
    double p = 0.0;
    for (int k = 8; k >= 0; --k) p = p * t + poly.p[k];
    a.arcsec[i] = x + t2 * p;
  }
  return a;
}

}  // namespace vyr::ephem
