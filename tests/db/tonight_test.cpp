// The plan of a night: which objects it keeps (filter, minimum altitude, the log switch),
// their best time and altitude, the sorts, the log's latest dates, and the table reader.
#include <gtest/gtest.h>

#include <cmath>

#include "db/tonight.h"
#include "ephem/angles.h"
#include "tablefixture.h"

namespace vyr::db {
namespace {

// Sets only the fields that the plans here depend on, and every object gets the constellation
// "Ori" whatever its position. The CSV test relies on that: it expects "Ori" for an object placed
// at Andromeda's coordinates.
PlanObject object(const char* name, char type, float ra, float dec, float mag, int record) {
  PlanObject o;
  o.recordNumber = record;
  o.name = name;
  o.constellation = "Ori";
  o.displayType = type;
  o.raHours = ra;
  o.decDegrees = dec;
  o.magnitude = mag;
  return o;
}

// Greenwich, the night of 2026 December 30 (dark about 18:03 - 06:02 UT).
PlanSite greenwich() {
  PlanSite w;
  w.site = ephem::makeSiteConstants(51.48, 0.0);
  w.date = {2026, 12, 30};
  w.utcOffsetMinutes = 0;
  // The calendar day 30.0 is midnight UT, so adding 22/24 puts the clock at 22:00 UT, inside the
  // dark hours.
  w.nowJdUt = ephem::julianDateFromCalendar(2026, 12, 30.0) + 22.0 / 24.0;
  return w;
}

// The order and the contents matter. The detail line test takes M 42 as index 0 and the Earth as
// index 7, and the filter and sort tests compare complete lists of names, so a new object can
// change what they expect.
const std::vector<PlanObject> kObjects = {
    object("M 42", 'B', 5.588f, -5.39f, 4.0f, 1),     // transits near local midnight
    object("Polaris", '2', 2.53f, 89.26f, 2.0f, 2),   // always up
    object("Canopus", '0', 6.40f, -52.70f, -0.7f, 3), // never rises at 51 N
    object("NGC 7331", 'G', 22.62f, 34.42f, 9.5f, 4), // transits before dusk
    object("M 4", 'C', 16.39f, -26.53f, 5.6f, 5),     // a summer object: down all night
    object("NGC 1", 'G', 0.12f, 27.7f, 0.0f, 6),      // blank magnitude
    object("Jupiter", '*', 0.0f, 0.0f, 0.0f, 7),      // placed by the ephemeris
    object("Earth", '*', 0.0f, 0.0f, 0.0f, 8),        // never in a plan
};

// Null means the plan left the object out, which is how the tests check for absence. The pointer
// goes into plan.lines, so look the line up again after the plan is assigned anew or sorted.
const PlanLine* lineOf(const Plan& plan, const std::string& name) {
  for (const PlanLine& l : plan.lines)
    if ((*plan.objects)[l.object].name == name) return &l;
  return nullptr;
}

TEST(Tonight, KeepsWhatClimbsHighEnoughInTheDark) {
  ephem::EphemerisContext context;
  PlanRequest request;
  request.minAltitudeDeg = 20.0;
  const Plan plan = planNight(context, greenwich(), kObjects, request, {});
  const ephem::Night& n = plan.night;
  ASSERT_EQ(n.darkKind, ephem::DarkKind::kAstronomical);

  const PlanLine* m42 = lineOf(plan, "M 42");
  ASSERT_NE(m42, nullptr);
  // A tolerance of 1e-9 day is under a tenth of a millisecond, about the resolution of a double
  // holding a Julian date, so the best time has to be the transit itself.
  EXPECT_NEAR(m42->bestJd, m42->transit, 1e-9);  // transit inside the dark window
  // An object south of the zenith transits at 90 - latitude + declination: 90 - 51.48 - 5.39 is
  // about 33.1 degrees.
  EXPECT_NEAR(m42->bestAltitudeDeg, 90.0 - 51.48 - 5.39, 0.5);
  const PlanLine* polaris = lineOf(plan, "Polaris");
  ASSERT_NE(polaris, nullptr);
  EXPECT_EQ(polaris->dayCase, ephem::DayCase::kAlwaysUp);
  // A star that never crosses the horizon has no rise or set time. The fields hold NaN, which
  // compares equal to nothing, hence isnan.
  EXPECT_TRUE(std::isnan(polaris->rise) && std::isnan(polaris->set));
  EXPECT_EQ(lineOf(plan, "Canopus"), nullptr);
  // M 4 transits at 90 - 51.48 - 26.53, about 12 degrees, so the bar of 20 excludes it at any
  // hour. In the Sorts test the bar is 0 and its absence depends on the dark hours.
  EXPECT_EQ(lineOf(plan, "M 4"), nullptr);
  EXPECT_EQ(lineOf(plan, "Earth"), nullptr);
  const PlanLine* ngc7331 = lineOf(plan, "NGC 7331");
  ASSERT_NE(ngc7331, nullptr);
  EXPECT_LT(ngc7331->transit, n.darkStart);
  EXPECT_NEAR(ngc7331->bestJd, n.darkStart, 1e-9);  // transited before dusk: best at its start
  const PlanLine* jupiter = lineOf(plan, "Jupiter");
  ASSERT_NE(jupiter, nullptr);
  // The object's own magnitude is 0.0, so a value below -2 can only have been worked out for the
  // plan line.
  EXPECT_LT(jupiter->magnitude, -2.0f);
  // The magnitude takes the five characters from offset 42, and a blank one shows as a
  // right-aligned dash. A change to the columns before it moves this offset.
  EXPECT_EQ(planLineText(plan, *lineOf(plan, "NGC 1")).substr(42, 5), "    -");

  // A higher bar: M 42 (about 33 degrees at best) goes, NGC 7331 (about 70 at dusk) stays.
  request.minAltitudeDeg = 40.0;
  const Plan high = planNight(context, greenwich(), kObjects, request, {});
  EXPECT_EQ(lineOf(high, "M 42"), nullptr);
  EXPECT_NE(lineOf(high, "NGC 7331"), nullptr);
}

TEST(Tonight, FilterAndLogSwitch) {
  ephem::EphemerisContext context;
  PlanRequest request;
  request.minAltitudeDeg = 0.0;
  // All groups are switched off first, so the result depends on the two switched on below and not
  // on the filter's defaults.
  for (auto& g : request.filter.groups) g.on = 0;
  request.filter.groups[settings::kGroupG].on = 1;
  request.filter.groups[settings::kGroupB].on = 1;
  Observations seen{{"M 42", "261224"}};
  Plan plan = planNight(context, greenwich(), kObjects, request, seen);
  std::vector<std::string> names;
  for (const PlanLine& l : plan.lines) names.push_back(kObjects[l.object].name);
  // The comparison includes the order: the lines stand as in kObjects, not by name, since no sort
  // has been asked for.
  EXPECT_EQ(names, (std::vector<std::string>{"M 42", "NGC 7331", "NGC 1"}));
  EXPECT_EQ(lineOf(plan, "M 42")->lastObserved, "261224");
  EXPECT_NE(planLineText(plan, *lineOf(plan, "M 42")).find("261224"), std::string::npos);

  request.notObservedOnly = true;
  plan = planNight(context, greenwich(), kObjects, request, seen);
  EXPECT_EQ(lineOf(plan, "M 42"), nullptr);
  EXPECT_NE(lineOf(plan, "NGC 7331"), nullptr);

  // The magnitude limit of the filter.
  request.notObservedOnly = false;
  // The limit is held both as text and as a number, and the two are set alike. At 5.0, M 42 (4.0)
  // stays and NGC 7331 (9.5) goes.
  std::snprintf(request.filter.magText, sizeof request.filter.magText, "5.0");
  request.filter.magLimit = 5.0f;
  plan = planNight(context, greenwich(), kObjects, request, seen);
  EXPECT_NE(lineOf(plan, "M 42"), nullptr);
  EXPECT_EQ(lineOf(plan, "NGC 7331"), nullptr);
}

TEST(Tonight, Sorts) {
  ephem::EphemerisContext context;
  PlanRequest request;
  request.minAltitudeDeg = 0.0;
  Plan plan = planNight(context, greenwich(), kObjects, request, {});
  // Captures the plan by reference, so each call lists the names as the latest sortPlan left them.
  auto order = [&] {
    std::vector<std::string> names;
    for (const PlanLine& l : plan.lines) names.push_back(kObjects[l.object].name);
    return names;
  };
  sortPlan(plan, PlanSort::kName);
  EXPECT_EQ(order(), (std::vector<std::string>{"Jupiter", "M 42", "NGC 1", "NGC 7331", "Polaris"}));
  sortPlan(plan, PlanSort::kMagnitude);  // the blank magnitude last
  // NGC 1 is stored with magnitude 0.0, so sorting by the bare number would put it second, ahead
  // of Polaris at 2.0.
  EXPECT_EQ(order(), (std::vector<std::string>{"Jupiter", "Polaris", "M 42", "NGC 7331", "NGC 1"}));
  sortPlan(plan, PlanSort::kBestTime);
  // Equal times are allowed because objects that transited before dusk share the start of the dark
  // window as their best time.
  for (std::size_t i = 1; i < plan.lines.size(); ++i) EXPECT_LE(plan.lines[i - 1].bestJd, plan.lines[i].bestJd);
  sortPlan(plan, PlanSort::kTransit);
  for (std::size_t i = 1; i < plan.lines.size(); ++i) EXPECT_LE(plan.lines[i - 1].transit, plan.lines[i].transit);
}

TEST(Tonight, NoDarkWindowNoLines) {
  ephem::EphemerisContext context;
  PlanSite w = greenwich();
  // Longitudes count positive to the west: Longyearbyen lies 15.65 degrees east. At this latitude
  // the June sun stays about 78.2 + 23.4 - 90 = 11.6 degrees up even at its lowest.
  w.site = ephem::makeSiteConstants(78.22, -15.65);  // Longyearbyen
  w.date = {2026, 6, 21};
  const Plan plan = planNight(context, w, kObjects, PlanRequest{}, {});
  EXPECT_EQ(plan.night.darkKind, ephem::DarkKind::kNone);
  EXPECT_TRUE(plan.lines.empty());
}

TEST(Tonight, CsvQuotesAndDefusesFields) {
  ephem::EphemerisContext context;
  std::vector<PlanObject> objects = {object("=HYPERLINK(\"x\")", 'G', 0.712f, 41.27f, 3.4f, 1)};
  objects[0].commonName = "Andromeda, the galaxy";
  const Plan plan = planNight(context, greenwich(), objects, PlanRequest{}, {});
  ASSERT_EQ(plan.lines.size(), 1u);
  const std::string csv = planCsvLine(plan, plan.lines[0]);
  // Searching backwards from position 0 can match only at the start, so this tests a prefix and
  // leaves the later columns open. The apostrophe keeps a spreadsheet from running the name as a
  // formula, inner quotes are doubled, and the comma in the common name needs the quotes around
  // it.
  EXPECT_EQ(csv.rfind("\"'=HYPERLINK(\"\"x\"\")\",\"Andromeda, the galaxy\",Galxy,3.4,Ori,", 0), 0u) << csv;
}

TEST(Tonight, ReadsTheTablesLatestEntryPerObject) {
  fixture::TempDir dir("vyr-tonight");
  const std::string data = dir.file("VyrData.dbf"), log = dir.file("VyrLogf.dbf");
  // The "*" entry marks a record as deleted, here the second of three.
  ASSERT_TRUE(fixture::makeTable(data, fixture::fieldDefs(ObjectFieldLayout),
                                 {fixture::object("M 42", 'B', "05:35:17.3", "-05:23:28", " 4.0", "Ori"),
                                  {{"DNAME1", "gone"}, {"*", ""}},
                                  fixture::object("M 31", 'G', "00:42:44.3", "+41:16:09", "", "And")}));
  // The expected date is neither the last one in the file (050101) nor the greatest as text
  // (991231), so the two-digit years must be given their century before they are compared.
  ASSERT_TRUE(fixture::makeTable(log, fixture::fieldDefs(LogFieldLayout),
                                 {{{"OBINDX", "M 42"}, {"OBDATE", "991231"}},
                                  {{"OBINDX", "M 42"}, {"OBDATE", "261224"}},
                                  {{"OBINDX", "M 42"}, {"OBDATE", "050101"}},
                                  {{"OBINDX", "M 31"}, {"OBDATE", "261001"}, {"*", ""}}}));
  xbase::Context ctx;
  xbase::code4init(ctx);
  ObjectTable objects;
  ObjectFields texts{};
  ASSERT_EQ(openObjectTable(ctx, data, objects, texts), 0);
  const std::vector<PlanObject> read = readPlanObjects(objects, texts);
  // The checks below run after the table is closed, so what was read must not depend on the open
  // table.
  closeTable(objects);
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read[0].name, "M 42");
  EXPECT_EQ(read[0].recordNumber, 1);
  EXPECT_NEAR(read[0].raHours, 5.588f, 1e-3);
  // The minus sign covers minutes and seconds too: -(5 + 23/60 + 28/3600) is -5.391, whereas
  // adding them to -5 would give -4.609.
  EXPECT_NEAR(read[0].decDegrees, -5.391f, 1e-3);
  EXPECT_FLOAT_EQ(read[0].magnitude, 4.0f);
  // Record numbers are positions in the file, so the deleted record 2 still counts and M 31 keeps
  // number 3.
  EXPECT_EQ(read[1].recordNumber, 3);
  EXPECT_FALSE(magnitudeKnown(read[1].displayType, read[1].magnitude));

  LogTable logTable;
  LogFields logTexts{};
  ASSERT_EQ(openLogTable(ctx, log, logTable, logTexts), 0);
  const Observations seen = readObservations(logTable);
  closeTable(logTable);
  EXPECT_EQ(seen, (Observations{{"M 42", "261224"}}));  // 2026 is later than 1999; deleted skipped
}

TEST(Tonight, DetailLineForTheLocalDay) {
  ephem::EphemerisContext context;
  const ephem::SiteConstants site = ephem::makeSiteConstants(51.48, 0.0);
  const double noon = ephem::julianDateFromCalendar(2026, 12, 30.5);
  struct Case {
    const char* name;
    const char* line;
  };
  // M 42 transits a few minutes after midnight, so its day (midnight to midnight) holds two
  // transits; the Moon rose before the day began and rises again only after it ends.
  const Case cases[] = {
      {"M 42", "Rise 17:"},
      {"Polaris", "Always up   Transit 20:"},
      {"Canopus", "Never rises   Transit 23:"},
      {"Moon", "Rise --:--   Transit 05:"},
  };
  for (const Case& k : cases) {
    const PlanObject* o = nullptr;
    for (const PlanObject& x : kObjects) o = x.name == k.name ? &x : o;
    // The Moon is not in kObjects, so the search leaves o null and this stand-alone object is
    // used. Its zero coordinates do not matter, as its place is computed.
    PlanObject moon = object("Moon", '*', 0, 0, 0, 9);
    const std::string line = riseTransitSetLine(context, site, o ? *o : moon, noon, 0);
    EXPECT_EQ(line.rfind(k.line, 0), 0u) << k.name << ": " << line;
  }
  EXPECT_EQ(riseTransitSetLine(context, site, kObjects[7], noon, 0), "");  // the Earth
  // The local day follows the zone: 23:30 UT on the 30th is the 31st at UT+1.
  const std::string east = riseTransitSetLine(context, site, kObjects[0], noon + 11.5 / 24.0, 60);
  const std::string west = riseTransitSetLine(context, site, kObjects[0], noon + 11.5 / 24.0, 0);
  // Both calls get the same instant, and only the last argument, the zone in minutes ahead of UT,
  // differs.
  EXPECT_NE(east, west);
}

}  // namespace
}  // namespace vyr::db
