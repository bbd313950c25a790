// The two-body orbit: true anomaly, radius vector and argument of latitude of a body in
// its orbital plane, for ellipses (Kepler's equation), parabolas (Barker's equation) and
// hyperbolas, from the elements of an OrbitRecord.
//
// Every solver starts with the classic Newton iteration. Where that cannot settle (nearly
// parabolic ellipses far from perihelion, elements or dates far outside any sensible
// range) it is given a bounded number of steps and then finished by a bracketed method
// that always converges, so no input loops for ever; a NaN input gives NaN at once.
#pragma once

#include "ephem/orbitrecord.h"

namespace vyr::ephem {

inline constexpr double kGaussianGravitationalConstant = 0.01720209895;  // k, radians/day
inline constexpr double kMeanMotionAtOneAuDeg = 0.9856076686;  // k in degrees per day
inline constexpr double kParabolicRate = 0.0364911624;         // 3k / sqrt(2)
inline constexpr double kKeplerTolerance = 1e-11;
// Newton steps before a solver falls back to its bracketed method.
inline constexpr int kKeplerNewtonSteps = 64;

// The solution of one of the orbit equations and the number of iteration steps taken
// (Newton and bracketed steps together).
struct KeplerSolution {
  double value = 0.0;
  int steps = 0;
};

// Eccentric anomaly E (radians) of E - e sin E = M, for an ellipse (e < 1).
KeplerSolution solveKeplerEllipse(double meanAnomalyRad, double e);

// s = tan(v/2) of s^3 + 3s = W, for a parabola (W = 3k/sqrt(2) (t - T) / q^1.5).
KeplerSolution solveBarker(double w);

// H of e sinh H - H = M, for a hyperbola (e > 1).
KeplerSolution solveKeplerHyperbola(double meanAnomalyRad, double e);

// Mean motion in degrees per day of an ellipse with semi-major axis a (au).
double ellipseMeanMotionDeg(double semiMajorAxisAu);

// The body's place in its orbit plane at jdTdt.
struct OrbitPosition {
  double trueAnomalyRad = 0.0;
  double radiusAu = 0.0;
  double argumentOfLatitudeRad = 0.0;  // from the ascending node
};

// Solves the record's orbit at jdTdt. Eccentricity exactly 1 is a parabola, above 1 a
// hyperbola, anything else (NaN included) an ellipse. For an ellipse with a non-zero mean
// longitude the record's meanLongitude is advanced by n (t - epoch) and the argument of
// latitude is taken from it; otherwise u = perihelion + v.
OrbitPosition solveOrbit(OrbitRecord& record, double jdTdt);

}  // namespace vyr::ephem
