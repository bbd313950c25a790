// The plan of a night: the objects that pass a filter and climb to a minimum altitude
// during the dark window, each with its rise, transit and set, its best time (highest in the
// dark window) and altitude then, its altitude now, its distance from the Moon and the date
// of its last observation in the log. The Tonight list and vyrlume-plan both build it here.
//
//   vyr::ephem::EphemerisContext context;
//   vyr::db::Plan plan = vyr::db::planNight(context, {site, date, offset, nowJdUt}, objects,
//                                           request, observations);
//   vyr::db::sortPlan(plan, vyr::db::PlanSort::kBestTime);
//   for (const vyr::db::PlanLine& l : plan.lines) puts(planLineText(plan, l).c_str());
//
// Catalogue places are J2000.0 (as VyrData holds them) and are turned to the equator of the
// night's date; solar-system objects (display type "*" with a name the ephemeris knows) are
// computed at their places with their magnitudes. Altitudes are true altitudes of the centre
// in degrees (no refraction); times are UT Julian dates, shown in the site's zone.
//
// Thread: the caller's; `context` is the caller's own.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "db/objectfilter.h"
#include "db/tables.h"
#include "ephem/mpcorbit.h"
#include "ephem/night.h"

namespace vyr::db {

// One object as the plan reads it.
struct PlanObject {
  std::int32_t recordNumber = 0;  // VyrData record, 0 for none
  std::string name;               // DNAME1 without trailing blanks
  std::string commonName;         // DCOMON
  std::string constellation;      // DCON
  char displayType = '0';
  float raHours = 0.0f;           // J2000.0
  float decDegrees = 0.0f;
  float magnitude = 0.0f;
  // A comet or minor planet of the orbit table (display type '*', record number 0): placed
  // and rated by its elements.
  std::shared_ptr<const ephem::MpcOrbit> orbit;
};

// The plan objects of the orbit table's bodies.
std::vector<PlanObject> orbitPlanObjects(const std::vector<ephem::MpcOrbit>& orbits);

struct PlanSite {
  ephem::SiteConstants site;
  ephem::LocalDate date;     // the local date whose evening starts the night
  int utcOffsetMinutes = 0;  // local time minus UT
  double nowJdUt = 0.0;      // for the altitude now
};

struct PlanRequest {
  ObjectFilter filter;            // type and magnitude limits as the Query Filter sets them
  double minAltitudeDeg = 20.0;   // reached at the best time
  bool notObservedOnly = false;   // only objects without a log entry
};

// DNAME1 (trailing blanks trimmed) -> the latest OBDATE ("%y%m%d") of its entries.
using Observations = std::unordered_map<std::string, std::string>;

// Every entry of an open log table, read in record order (deleted records skipped).
Observations readObservations(LogTable& log);

struct PlanLine {
  std::int32_t object = 0;  // index into the objects handed to planNight
  ephem::DayCase dayCase = ephem::DayCase::kNeverUp;
  double rise, transit, set;  // the first of each in the night's span; NaN when none
  double bestJd = 0.0, bestAltitudeDeg = 0.0;
  double nowAltitudeDeg = 0.0;
  double moonDistanceDeg = 0.0;  // at the middle of the dark window
  float magnitude = 0.0f;         // the catalogue's, or the computed one of a moving body
  bool magnitudeKnown = true;     // false for a blank DMAG1 (held as 0) of a non-star
  bool observed = false;          // the log holds an entry of it
  std::string lastObserved;       // OBDATE of the latest entry; empty when none or blank
  bool staleElements = false;     // an orbit whose elements are older than kOrbitStaleDays
  float raHours = 0.0f, decDegrees = 0.0f;  // J2000.0 place at the middle of the dark window
};

struct Plan {
  ephem::Night night;
  std::vector<PlanLine> lines;
  const std::vector<PlanObject>* objects = nullptr;
};

enum class PlanSort { kBestTime, kMagnitude, kTransit, kName };

// The plan: the night, then every object that passes the filter and reaches the minimum
// altitude in the dark window (none when the night has no dark window), in catalogue order.
Plan planNight(ephem::EphemerisContext& context, const PlanSite& where, const std::vector<PlanObject>& objects,
               const PlanRequest& request, const Observations& observations);

// Stable sorts: by best time, by magnitude (brightest first), by transit (ties brightest
// first), by name.
void sortPlan(Plan& plan, PlanSort sort);

// Whether a catalogue magnitude is a real one: the table holds a blank DMAG1 as 0, and no
// object but a star (display types 0-9) is as bright as magnitude 0.0.
bool magnitudeKnown(char displayType, float magnitude);

// A short type word for a display type ("Galxy", "OpenC", "Star", ...).
const char* planTypeWord(char displayType);

// The column header and a line of the fixed-pitch list, and the same as CSV.
extern const char* const kPlanHeader;
std::string planLineText(const Plan& plan, const PlanLine& line);
extern const char* const kPlanCsvHeader;
std::string planCsvLine(const Plan& plan, const PlanLine& line);

// The object detail's line for one object: "Rise 19:17   Transit 00:38   Set 06:00" for the
// local calendar day (midnight to midnight, local time utcOffsetMinutes from UT) that holds
// jdUt, "Always up" / "Never rises" when it does not cross, each second event of the day
// after the first ("Rise 00:10, 23:58"). A solar-system body is followed as it moves.
std::string riseTransitSetLine(ephem::EphemerisContext& context, const ephem::SiteConstants& site,
                               const PlanObject& object, double jdUt, int utcOffsetMinutes);

// The PlanObject of each record of an open object table (deleted records skipped), with
// the record's place parsed from DRA and DDEC.
std::vector<PlanObject> readPlanObjects(ObjectTable& table, ObjectFields& texts);

}  // namespace vyr::db
