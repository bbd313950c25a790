// The orbit table VyrOrbs: an import writes all of a file's bodies or, when any line is
// refused, none (each refused line named); a body imported again replaces its older
// elements; the plan places the bodies and marks old elements.
#include <gtest/gtest.h>

#include <filesystem>

#include "db/orbittable.h"
#include "db/tonight.h"
#include "db/xbase/xbase.h"
#include "support/tempdir.h"

namespace vyr::db {
namespace {

// (1) Ceres, osculating elements for 2026 November 21.0 TT (K26BL), and 12P/Pons-Brooks.
const std::string kCeres = "00001    3.34  0.15 K26BL 231.54321   73.29876   80.25432   10.58712  0.0795630  0.21412345   2.7660000  0 MPO000000  7300 123 1801-2026 0.65 M-v 30k MPCLINUX   0000 (1) Ceres                   20261101";
const std::string kComet = "0012P         2024 04 21.1400  0.780798  0.954677  199.0213  255.8534   74.1916  20240404   5.0  6.0  12P/Pons-Brooks                                          MPEC 2024-G03";

long records(const std::string& path) {
  xbase::Context ctx;
  xbase::code4init(ctx);
  auto t = xbase::d4open(ctx, path);
  if (!t) return -1;
  const long n = xbase::d4recCount(*t);
  xbase::d4close(t);
  return n;
}

TEST(OrbitTable, ImportsAllOrNothing) {
  support::TempDir dir("vyr-orbits");
  const std::string path = orbitTablePath(dir.file("VyrData.dbf"));
  EXPECT_EQ(std::filesystem::path(path).filename(), "VyrOrbs.dbf");
  EXPECT_TRUE(readOrbits(path).empty());  // no table yet

  // A file with one damaged line among good ones: refused, nothing written, not even a table.
  const OrbitImport bad = importOrbits(path, kCeres + "\n" + kComet.substr(0, 70) + "\n" + kComet + "\n");
  ASSERT_EQ(bad.errors.size(), 1u);
  EXPECT_EQ(bad.errors[0].line, 2);
  EXPECT_EQ(bad.added, 0);
  EXPECT_FALSE(std::filesystem::exists(path));

  const OrbitImport good = importOrbits(path, kCeres + "\n" + kComet + "\n");
  EXPECT_TRUE(good.errors.empty());
  EXPECT_TRUE(good.failure.empty()) << good.failure;
  EXPECT_EQ(good.added, 2);
  EXPECT_TRUE(std::filesystem::exists(dir.file("VyrOrbs.mdx")));
  std::vector<ephem::MpcOrbit> bodies = readOrbits(path);
  ASSERT_EQ(bodies.size(), 2u);
  EXPECT_EQ(bodies[0].name, "(1) Ceres");
  EXPECT_EQ(bodies[1].name, "12P/Pons-Brooks");

  // Newer elements of Ceres replace the old ones; the table keeps the comet.
  std::string newer = kCeres;
  newer.replace(20, 5, "K2721");  // 2027 February 1
  const OrbitImport again = importOrbits(path, newer + "\n");
  EXPECT_EQ(again.replaced, 1);
  bodies = readOrbits(path);
  ASSERT_EQ(bodies.size(), 2u);
  for (const ephem::MpcOrbit& b : bodies) {
    if (b.name == "(1) Ceres") {
      EXPECT_DOUBLE_EQ(b.epochJd, ephem::julianDateFromCalendar(2027, 2, 1.0));
    }
  }

  // A refused file leaves the table as it was.
  const OrbitImport refused = importOrbits(path, "not an orbit\n");
  EXPECT_EQ(refused.errors.size(), 1u);
  EXPECT_EQ(records(path), 3);
  EXPECT_EQ(readOrbits(path).size(), 2u);
}

TEST(OrbitTable, PlannedAtTheirPlacesWithOldElementsMarked) {
  std::string reason;
  const std::optional<ephem::MpcOrbit> ceres = ephem::parseOrbitLine(kCeres, reason);
  ASSERT_TRUE(ceres) << reason;
  const std::vector<PlanObject> objects = orbitPlanObjects({*ceres});
  PlanRequest request;
  request.minAltitudeDeg = 0.0;
  PlanSite w;
  w.site = ephem::makeSiteConstants(40.0, 0.0);
  w.date = {2026, 11, 21};
  w.nowJdUt = ephem::julianDateFromCalendar(2026, 11, 21.9);
  ephem::EphemerisContext context;
  Plan plan = planNight(context, w, objects, request, {});
  ASSERT_EQ(plan.lines.size(), 1u);
  EXPECT_FALSE(plan.lines[0].staleElements);
  EXPECT_NEAR(plan.lines[0].magnitude, 8.3, 0.5);
  EXPECT_NE(planLineText(plan, plan.lines[0]).find("minor planet"), std::string::npos);
  // A year later the same elements are old, and the line says so.
  w.date = {2027, 11, 21};
  plan = planNight(context, w, objects, request, {});
  ASSERT_FALSE(plan.lines.empty());
  EXPECT_TRUE(plan.lines[0].staleElements);
  EXPECT_NE(planLineText(plan, plan.lines[0]).find("old elements"), std::string::npos);
}

}  // namespace
}  // namespace vyr::db
