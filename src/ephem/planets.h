// The low-precision analytical theory of the inner planets: mean elements of date as
// polynomials in Julian centuries from 1900 January 0.5, referred to the ecliptic and
// equinox of J2000.0, with the largest long-period corrections and periodic terms in
// longitude and radius (the classic calculator series of the late 1970s, e.g. Meeus,
// Astronomical Formulae for Calculators). The outer planets are in outerplanets.h.
#pragma once

#include "ephem/angles.h"
#include "ephem/orbitrecord.h"

namespace vyr::ephem {

// Julian date of 1900 January 0.5, the origin of the theory's time argument.
inline constexpr double kJ1900 = 2415020.0;

// The planets' mean anomalies (degrees, 0..360) for the last date given, and T, the
// Julian centuries of that date from 1900 January 0.5. The Earth's mean anomaly is the
// one its element function set last, whatever the date: the inner planets' terms read it,
// so the Earth must be computed before the other bodies of a chart.
struct MeanAnomalies {
  double t = 0.0;
  double mercuryDeg = 0.0;
  double venusDeg = 0.0;
  double earthDeg = 0.0;
  double marsDeg = 0.0;
  double jupiterDeg = 0.0;
  double saturnDeg = 0.0;
};

// Centuries from 1900 January 0.5 of a Julian date (TDT).
inline double centuriesFrom1900(double jdTdt) { return (jdTdt - kJ1900) / kDaysPerCentury; }

// Sets T and the mean anomalies of Mercury, Venus, Mars, Jupiter and Saturn for jdTdt;
// the Earth's is left as it is.
void updateMeanAnomalies(MeanAnomalies& m, double jdTdt);

// Stores mean elements of jdTdt into a planet's record, the part every element function
// shares: epoch = jdTdt, equinox = J2000.0, perihelion and node reduced to 0..360, and the
// mean longitude = mean anomaly + perihelion + node, reduced. Angles in degrees.
void storeMeanElements(OrbitRecord& record, double jdTdt, double meanAnomalyDeg,
                       double distanceAu, double eccentricity, double inclinationDeg,
                       double perihelionDeg, double nodeDeg);

// Element functions (see ElementFunction) and periodic terms (see PerturbationFunction)
// of Mercury, Venus, the Earth and Mars.
int mercuryElements(OrbitRecord& record, double jdTdt, TheoryState& theory);
int venusElements(OrbitRecord& record, double jdTdt, TheoryState& theory);
int earthElements(OrbitRecord& record, double jdTdt, TheoryState& theory);
int marsElements(OrbitRecord& record, double jdTdt, TheoryState& theory);
void mercuryTerms(OrbitRecord& record, const TheoryState& theory);
void venusTerms(OrbitRecord& record, const TheoryState& theory);
void earthTerms(OrbitRecord& record, const TheoryState& theory);
void marsTerms(OrbitRecord& record, const TheoryState& theory);

}  // namespace vyr::ephem
