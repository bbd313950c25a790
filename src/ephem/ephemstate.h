// The working state of one ephemeris computation: the instant, the one-entry caches of
// obliquity, nutation, the frame rotation of date, the Earth's position and velocity, and
// the last results.
//
// There is no hidden static anywhere in the ephemeris: whoever computes (the plot thread,
// a tool, a test) owns an EphemerisState and passes it by reference. The caches make
// consecutive calls for the same date cheap; a fresh state simply starts cold. The
// planetary theories keep their orbit records and mean anomalies in an object of their
// own, passed beside this one.
#pragma once

#include "ephem/nutation1980.h"
#include "ephem/obliquity.h"
#include "ephem/timescales.h"
#include "ephem/vector.h"

namespace vyr::ephem {

// The Earth's heliocentric velocity (J2000.0 equatorial, au per day) and the TDT it was
// computed for; -1 before the first computation.
struct EarthVelocityCache {
  double date = -1.0;
  Vec3 velocityAuPerDay;
};

// The Earth's heliocentric position for one TDT (-1 before the first), and what computing
// it leaves in the planetary theory: the Earth's mean anomaly (degrees) and the centuries of
// that date, which the inner planets' terms read. The position is a pure function of the
// date, so every body of a chart after the first takes it from here with the same bits.
// Valid for the Earth record of the context it was filled from.
struct EarthPositionCache {
  double date = -1.0;
  EarthPosition position;
  double meanAnomalyDeg = 0.0;
  double centuries = 0.0;
};

// The rotation from the mean equator and equinox of J2000.0 to the true equator and
// equinox of one TDT (precession, then nutation) as a matrix, and that TDT (-1 before the
// first): every body of a chart turns into the frame of date with it, and its transpose
// turns the topocentric place back into the catalogue's frame.
struct FrameRotationCache {
  double date = -1.0;
  double toTrueOfDate[3][3] = {};
};

// Distances and angle cosines of the triangle Sun, Earth, body from the last planet
// reduction: p = body - Earth, q = heliocentric body, e = heliocentric Earth.
struct PlanetAngles {
  double earthBodyAu = 0.0;  // EO = |p|
  double sunBodyAu = 0.0;    // SO = |q|
  double sunEarthAu = 0.0;   // SE = |e|
  double cosPhase = 0.0;     // cos i = p.q / (EO SO), the phase angle at the body
  double cosEarth = 0.0;     // cos e' = e.p / (SE EO), minus the cosine of the elongation
  double cosSun = 0.0;       // cos s = q.e / (SO SE), the angle at the Sun
};

struct EphemerisState {
  EphemerisTime time;
  ObliquityState obliquity;
  NutationAngles nutation;
  EarthPosition earth;
  EarthPositionCache earthPosition;
  EarthVelocityCache earthVelocity;
  FrameRotationCache frameRotation;
  PlanetAngles planetAngles;
  ChartPlace place;
  // The input of the last topocentric stage: apparent geocentric right ascension and
  // declination of date (radians) and the true geocentric distance (au).
  PolarPosition apparentGeocentric;
  // The output of the last topocentric stage in full precision (radians; radius unused),
  // before it is rounded into `place`: true equator and equinox of date, with refraction.
  PolarPosition topocentric;
  // The same stage without refraction (after parallax and diurnal aberration): where the
  // body stands among the stars seen from the site, whose catalogue places carry none.
  PolarPosition topocentricUnrefracted;
  // That unrefracted place turned back to the mean equator and equinox of J2000.0, the
  // frame of the catalogue's stars (radians; radius unused).
  PolarPosition topocentricJ2000;
  // The Moon's phase value from its last reduction, 0 <= value < 8: (elongation from the
  // Sun + 180 degrees) / 45, so 0 is full Moon and 4 is new Moon.
  float moonPhaseValue = 0.0f;
};

}  // namespace vyr::ephem
