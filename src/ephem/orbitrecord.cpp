/*
 * Builds the starting orbit records and finds them by name. Planets receive a name, epochs,
 * brightness figures and theory functions, while Pluto and the comet carry fixed elements and null
 * functions. Names are stored through setOrbitName, so a lookup can compare whole blank-padded
 * fields byte for byte.
 */
#include "ephem/orbitrecord.h"

#include <cstring>

#include "ephem/angles.h"
#include "ephem/outerplanets.h"
#include "ephem/planets.h"

namespace vyr::ephem {

namespace {

// Comet C/1995 O1 (Hale-Bopp): osculating elements near its 1997 perihelion. The orbit is
// a very long ellipse; the record's distance field holds the semi-major axis, derived
// from the published perihelion distance so that the comet passes perihelion at q.
constexpr double kCometPerihelionAu = 0.9143616;
constexpr double kCometEccentricity = 0.9952563;

OrbitRecord Planet(const char* name, ElementFunction elements, PerturbationFunction terms,
                   double magnitude, double semidiameterArcsec) {
  // Empty braces zero the elements and work fields not assigned below; terms may be null, as for
  // Jupiter.
  OrbitRecord r{};
  setOrbitName(r, name);
  r.epochJd = kJ2000;
  r.equinoxJd = kJ2000;
  r.elementFunction = elements;
  r.perturbationFunction = terms;
  r.magnitude = magnitude;
  r.semidiameterArcsec = semidiameterArcsec;
  return r;
}

OrbitRecord Pluto() {
  OrbitRecord r{};
  setOrbitName(r, "Pluto");
  r.epochJd = 2446640.5;
  r.inclinationDeg = 17.1346;
  r.nodeDeg = 110.204;
  r.perihelionDeg = 114.21;
  r.distanceAu = 39.4633;
  // Consistent with the semi-major axis: 0.98561 / 39.4633^1.5 is about 0.0039757, so change the
  // two together.
  r.dailyMotionDeg = 0.0039757;
  r.eccentricity = 0.248662;
  r.meanAnomalyDeg = 355.0554;
  r.equinoxJd = 2446640.5;
  r.magnitude = -1.0;
  r.semidiameterArcsec = 2.07;
  return r;
}

OrbitRecord Comet() {
  OrbitRecord r{};
  setOrbitName(r, "Hale-Bopp");
  r.epochJd = 2450539.6;  // perihelion passage, 1997 April 1
  r.inclinationDeg = 89.433823;
  r.nodeDeg = 282.47272;
  r.perihelionDeg = 130.57176;
  // From q = a(1 - e): 0.9143616 / 0.0047437 gives about 192.75 au. With e below 1 this field must
  // be the semi-major axis, not q.
  r.distanceAu = kCometPerihelionAu / (1.0 - kCometEccentricity);
  r.dailyMotionDeg = 0.0;  // from the semi-major axis
  r.eccentricity = kCometEccentricity;
  // Zero because the epoch is the perihelion passage itself.
  r.meanAnomalyDeg = 0.0;
  r.equinoxJd = 2451544.5;
  r.magnitude = 0.0;
  r.semidiameterArcsec = 0.0;
  return r;
}

}  // namespace

void setOrbitName(OrbitRecord& record, std::string_view name) {
  // Blanks go in first so that a short name keeps its padding: "Mars" leaves 11 of them.
  std::memset(record.name, ' ', kOrbitNameLength);
  record.name[kOrbitNameLength] = '\0';
  const std::size_t n = name.size() < kOrbitNameLength ? name.size() : kOrbitNameLength;
  std::memcpy(record.name, name.data(), n);
}

OrbitRecord makeOrbitRecord(Body body) {
  switch (body) {
    case Body::Mercury: return Planet("Mercury", mercuryElements, mercuryTerms, -0.42, 3.36);
    case Body::Venus: return Planet("Venus", venusElements, venusTerms, -4.4, 8.34);
    case Body::Earth: return Planet("Earth", earthElements, earthTerms, -3.86, 0.0);
    case Body::Mars: return Planet("Mars", marsElements, marsTerms, -1.52, 4.68);
    case Body::Jupiter: return Planet("Jupiter", jupiterElements, nullptr, -9.4, 98.44);
    case Body::Saturn:
      return Planet("Saturn", saturnElements, saturnLatitudeTerm, -8.88, 82.73);
    case Body::Uranus: return Planet("Uranus", uranusElements, uranusTerms, -7.19, 35.02);
    case Body::Neptune: return Planet("Neptune", neptuneElements, neptuneTerms, -6.87, 33.5);
    case Body::Pluto: return Pluto();
    case Body::Comet: return Comet();
  }
  // Reached for a value outside the enumerators; the record is all zeros, with no blank padding in
  // its name.
  return OrbitRecord{};
}

OrbitRecordTable makeOrbitRecords() {
  OrbitRecordTable table{};
  // The cast ties table index to enumerator value, so Body must run from 0 without gaps and match
  // kOrbitRecordCount.
  for (std::size_t i = 0; i < kOrbitRecordCount; ++i)
    table[i] = makeOrbitRecord(static_cast<Body>(i));
  return table;
}

OrbitRecord* findOrbitRecord(OrbitRecordTable& table, std::string_view name) {
  OrbitRecord probe{};
  // Without this test setOrbitName would cut a longer name, which could then match on its first 15
  // characters.
  if (name.size() > kOrbitNameLength) return nullptr;
  setOrbitName(probe, name);
  for (OrbitRecord& r : table) {
    if (std::memcmp(r.name, probe.name, kOrbitNameLength) == 0) return &r;
  }
  return nullptr;
}

}  // namespace vyr::ephem
