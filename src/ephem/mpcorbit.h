// Orbital elements of comets and minor planets in the Minor Planet Center's one-line formats,
// and the places and magnitudes of those bodies by the two-body motion of the comet's orbit.
//
// The minor-planet format (as in MPCORB.DAT), columns counted from 1: 1-7 packed
// designation, 9-13 H, 15-19 G, 21-25 packed epoch (TT), 27-35 mean anomaly, 38-46 argument
// of perihelion, 49-57 node, 60-68 inclination (J2000.0 ecliptic and equinox, degrees),
// 71-79 eccentricity, 81-91 mean daily motion (degrees), 93-103 semi-major axis (au), and
// from 167 the readable designation. The comet format (as in CometEls.txt): 1-4 periodic
// number, 5 orbit type, 6-12 provisional designation, 15-18, 20-21, 23-29 perihelion year,
// month and day (TT), 31-39 q (au), 42-49 e, 52-59 argument of perihelion, 62-69 node, 72-79
// inclination, 82-89 epoch yyyymmdd, 92-95 H, 97-100 the slope parameter G of
// m = H + 5 log D + 2.5 G log r, 103-158 designation and name.
//
//   vyr::ephem::OrbitFile f = vyr::ephem::parseOrbitFile(text);
//   if (!f.errors.empty()) { for (auto& e : f.errors) report(e.line, e.reason); }  // nothing taken
//
// Thread: any; no state. Places: the caller's EphemerisContext.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ephem/night.h"
#include "ephem/orbitrecord.h"
#include "ephem/solarsystem.h"

namespace vyr::ephem {

enum class OrbitKind { kMinorPlanet, kComet };

struct MpcOrbit {
  OrbitKind kind = OrbitKind::kMinorPlanet;
  std::string name;  // the readable designation and name ("(1) Ceres", "C/2023 A3 (Tsuchinshan-ATLAS)")
  double epochJd = 0.0;         // TT, of the osculating elements
  double perihelionJd = 0.0;    // comets: time of perihelion (TT)
  double meanAnomalyDeg = 0.0;  // minor planets, at the epoch
  double perihelionArgDeg = 0.0, nodeDeg = 0.0, inclinationDeg = 0.0;  // J2000.0 ecliptic
  double eccentricity = 0.0;
  double semiMajorAxisAu = 0.0;    // minor planets
  double dailyMotionDeg = 0.0;     // minor planets
  double perihelionDistanceAu = 0.0;  // comets
  double h = 0.0, g = 0.15;  // absolute magnitude and slope (H, G; a comet's G as above)
  bool hasMagnitude = true;
  std::string line;  // the line as read, without its line end
};

struct OrbitLineError {
  int line = 0;  // 1-based
  std::string reason;
};

struct OrbitFile {
  std::vector<MpcOrbit> orbits;
  std::vector<OrbitLineError> errors;  // when not empty, no orbit should be taken
};

// Longest line taken, and the most errors listed before the reading stops.
inline constexpr std::size_t kMaxOrbitLineChars = 300;
inline constexpr std::size_t kMaxOrbitErrors = 50;

// One line of either format. Nothing (and `reason` set) for a line that is neither, or whose
// fields do not parse or lie outside their ranges.
std::optional<MpcOrbit> parseOrbitLine(std::string_view line, std::string& reason);

// A whole file: blank lines are skipped, and when the file has a line that begins with ten
// dashes (MPCORB.DAT's header ends so) everything before it is the header. Every other line
// must be an orbit; each refused line is listed with its number (at most kMaxOrbitErrors).
OrbitFile parseOrbitFile(std::string_view text);

// The packed date of the minor-planet format ("K26BL": 2026 November 21): the TT Julian
// date, or nothing.
std::optional<double> unpackMpcDate(std::string_view packed);

// The orbit record of the elements (equinox J2000.0, no theory functions).
OrbitRecord orbitRecordOf(const MpcOrbit& orbit);

// The apparent place and magnitude of the body at the instant in context.state.time, for the
// site, as computeSolarSystemBody gives them for the stored comet: the record takes the
// comet's slot of the context for the computation and the comet is put back. The magnitude
// is from H and G (minor planets: the IAU H, G phase law; comets: H + 5 log D + 2.5 G log r).
SolarSystemUpdate computeOrbitBody(EphemerisContext& context, const MpcOrbit& orbit, const SiteConstants& site);

// A moving track of the body for riseTransitSet (the context kept by reference).
Track orbitTrack(EphemerisContext& context, const MpcOrbit& orbit);

// Elements older than this many days at the date they are used for are marked as old: the
// Minor Planet Center gives new osculating elements every 200 days.
inline constexpr double kOrbitStaleDays = 200.0;
bool orbitStale(const MpcOrbit& orbit, double jd);

}  // namespace vyr::ephem
