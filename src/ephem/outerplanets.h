// Jupiter, Saturn, Uranus and Neptune: their mean elements of date with the long-period
// corrections of their mutual perturbations (the great inequality of Jupiter and Saturn
// and its kin), and the periodic terms of Saturn, Uranus and Neptune added to the solved
// position. Same theory and time argument as planets.h.
#pragma once

#include "ephem/orbitrecord.h"

namespace vyr::ephem {

// The auxiliary angles of the outer planets' corrections for one date, recomputed by each
// outer element function from T (centuries from 1900 January 0.5). Angles in radians;
// sines and cosines of multiples are indexed by the multiple (index 0 unused).
struct OuterPlanetAngles {
  double nu = 0.0;  // T/5 + 0.1, not an angle
  double p = 0.0, q = 0.0, s = 0.0;
  double v = 0.0, w = 0.0, zeta = 0.0, psi = 0.0;
  double sinV = 0.0, cosV = 0.0, sin2V = 0.0, cos2V = 0.0;
  double sinW = 0.0;
  double sinZeta[6] = {}, cosZeta[6] = {};  // multiples 1..5 of zeta = Q - P
  double sinQ[5] = {}, cosQ[5] = {};        // multiples 1..3; 4 only for Saturn
  double sinPsi[4] = {}, cosPsi[4] = {};    // multiples 1..3 of psi = S - Q, Saturn only
};

// The arguments Uranus and Neptune share between their element function and their periodic
// terms (radians, each in 0..2pi). zeta, eta and theta differ between the two planets;
// each planet's element function sets them for its own terms of the same computation.
struct UranusNeptuneAngles {
  double g = 0.0, h = 0.0, zeta = 0.0, eta = 0.0, theta = 0.0;
  double sinG = 0.0, cosG = 0.0, sinH = 0.0, cosH = 0.0;
  double sinZeta = 0.0, cosZeta = 0.0, sinEta = 0.0, cosEta = 0.0;
  double sinTheta = 0.0, cosTheta = 0.0;
};

// Fills the auxiliary angles for T; withPsi adds the multiples of psi and 4Q for Saturn.
void computeOuterPlanetAngles(OuterPlanetAngles& a, double t, bool withPsi);

int jupiterElements(OrbitRecord& record, double jdTdt, TheoryState& theory);
int saturnElements(OrbitRecord& record, double jdTdt, TheoryState& theory);
int uranusElements(OrbitRecord& record, double jdTdt, TheoryState& theory);
int neptuneElements(OrbitRecord& record, double jdTdt, TheoryState& theory);
// Saturn's terms set only the latitude correction; Jupiter has none.
void saturnLatitudeTerm(OrbitRecord& record, const TheoryState& theory);
void uranusTerms(OrbitRecord& record, const TheoryState& theory);
void neptuneTerms(OrbitRecord& record, const TheoryState& theory);

}  // namespace vyr::ephem
