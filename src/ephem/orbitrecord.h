// Orbit records: the elements of every body whose position comes from an orbit (the eight
// planets, Pluto and one comet), with the theory functions that set a planet's elements for
// the date and add its periodic terms after the orbit is solved.
//
// The record table is plain data owned by whoever computes (PlanetTheory in heliocentric.h
// holds one); nothing here is a hidden static. A planet's element and work fields are
// rewritten on every position computed from it.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace vyr::ephem {

struct OrbitRecord;
struct TheoryState;

// Sets the record's elements for jdTdt: epoch = jdTdt, equinox = J2000.0, and the distance,
// eccentricity, inclination, node, perihelion, mean anomaly and mean longitude of the date
// (angles in degrees). Updates the mean anomalies in `theory` first. Returns 0.
using ElementFunction = int (*)(OrbitRecord& record, double jdTdt, TheoryState& theory);

// Adds periodic terms to the solved position: reads meanLongitude (the solved heliocentric
// longitude, radians) and radiusAu, adds to them or sets latitudeCorrectionRad.
using PerturbationFunction = void (*)(OrbitRecord& record, const TheoryState& theory);

// Length of a record name: 15 characters padded with blanks, then a zero byte.
inline constexpr std::size_t kOrbitNameLength = 15;

struct OrbitRecord {
  char name[kOrbitNameLength + 1];  // "Mercury        "
  double epochJd;             // Julian date (TDT) of the elements; a comet's perihelion date
  double inclinationDeg;      // to the ecliptic of equinoxJd
  double nodeDeg;             // longitude of the ascending node
  double perihelionDeg;       // argument of perihelion
  double distanceAu;          // semi-major axis (e < 1); perihelion distance q (e >= 1)
  double dailyMotionDeg;      // mean motion, degrees per day; 0: derived from distanceAu
  double eccentricity;
  double meanAnomalyDeg;      // mean anomaly at the epoch
  double equinoxJd;           // Julian date of the ecliptic and equinox of the elements
  double magnitude;           // absolute magnitude H of the magnitude formula
  double semidiameterArcsec;  // equatorial semi-diameter at 1 au (carried, not used)
  ElementFunction elementFunction;            // nullptr: plain Kepler orbit
  PerturbationFunction perturbationFunction;  // nullptr: no periodic terms
  // Work fields. meanLongitude is the mean longitude in degrees set by the element function
  // (0 without one); during the perturbation call it holds the solved longitude in radians.
  double meanLongitude;
  double radiusAu;               // the solved radius vector during the perturbation call
  double latitudeCorrectionRad;  // added to the latitude after the perturbation call
};

// The bodies of the record table, in table order.
enum class Body : int {
  Mercury,
  Venus,
  Earth,
  Mars,
  Jupiter,
  Saturn,
  Uranus,
  Neptune,
  Pluto,
  Comet,
};
inline constexpr std::size_t kOrbitRecordCount = 10;

using OrbitRecordTable = std::array<OrbitRecord, kOrbitRecordCount>;

// The table as the program starts with it: the planets with their theory functions (their
// stored elements are placeholders the element functions overwrite), Pluto's osculating
// elements and the comet's.
OrbitRecordTable makeOrbitRecords();

// The record of a body of the initial table, by value.
OrbitRecord makeOrbitRecord(Body body);

// The record whose blank-padded name is `name` padded to 15 characters ("Mars" finds
// "Mars           "); nullptr when no record has that name.
OrbitRecord* findOrbitRecord(OrbitRecordTable& table, std::string_view name);

// Fills record.name with `name`, cut to 15 characters and padded with blanks.
void setOrbitName(OrbitRecord& record, std::string_view name);

}  // namespace vyr::ephem
