// Heliocentric positions of the planets, Pluto and the comet: the element function of the
// body's record, the orbit solution, the periodic terms, and the rotation into the mean
// equator and equinox of J2000.0.
//
// The theories' working state (the mean anomalies, the outer planets' auxiliary angles)
// and the record table travel together in a PlanetTheory that the caller owns, next to
// its EphemerisState:
//
//   PlanetTheory theory;              // fresh records, cold state
//   Vec3 earth; PolarPosition earthPolar;
//   heliocentricPosition(jdTdt, theory.record(Body::Earth), theory.state,
//                        ephemeris.obliquity, earth, earthPolar);
//
// Compute the Earth first at each new date: the inner planets' terms use the Earth's mean
// anomaly from its last computation. Runs on the thread that owns the objects (the plot
// thread in the program); nothing is locked.
#pragma once

#include "ephem/obliquity.h"
#include "ephem/orbitrecord.h"
#include "ephem/outerplanets.h"
#include "ephem/planets.h"
#include "ephem/vector.h"

namespace vyr::ephem {

// What the theory functions share between calls.
struct TheoryState {
  MeanAnomalies meanAnomalies;
  OuterPlanetAngles outerAngles;
  UranusNeptuneAngles uranusNeptune;
};

// The record table and the theory state of one computing thread.
struct PlanetTheory {
  OrbitRecordTable records = makeOrbitRecords();
  TheoryState state;

  OrbitRecord& record(Body body) { return records[static_cast<std::size_t>(body)]; }
};

// Heliocentric position of the record's body at jdTdt (TDT Julian date):
// - rect: rectangular, mean equator and equinox of J2000.0, au;
// - polar: ecliptic longitude (radians, not reduced to 0..2pi), latitude (radians) and
//   radius (au), referred to the record's equinox (J2000.0 for the planets).
// Calls the record's element function, solves the orbit, adds the periodic terms, turns
// the ecliptic vector to the equator with the mean obliquity of the record's equinox
// (left in `obliquity`) and precesses it to J2000.0 (a no-op for the planets).
void heliocentricPosition(double jdTdt, OrbitRecord& record, TheoryState& theory,
                          ObliquityState& obliquity, Vec3& rect, PolarPosition& polar);

}  // namespace vyr::ephem
