// The date window and the stored forms of the log's dates.
#include <gtest/gtest.h>

#include "db/fieldchecks.h"

namespace vyr::db {
namespace {

// The years that can be stored run from 1950 to 2049, because only two year digits are kept:
// "2049-12-31" becomes "491231", while "2050-01-01" would read back as 1950 and is refused. Empty
// input is accepted and gives six blanks.
TEST(LogDates, TypedFormsBecomeTheStoredTwoDigitYearInItsWindow) {
  struct Case {
    const char* typed;
    const char* obdate;  // nullptr: refused
  };
  const Case cases[] = {
      {"2026-01-10", "260110"}, {"20260110", "260110"}, {"260110", "260110"}, {"  1998-05-14 ", "980514"},
      {"1950-01-01", "500101"}, {"2049-12-31", "491231"}, {"2000-02-29", "000229"}, {"", "      "},
      {"1949-12-31", nullptr},  {"2050-01-01", nullptr},  {"1900-02-29", nullptr},  {"2100-02-29", nullptr},
      {"2025-02-29", nullptr},  {"2026-04-31", nullptr},  {"2026-00-10", nullptr},  {"260230", nullptr},
      {"26-01-10", nullptr},    {"2026/01/10", nullptr},  {"10.01.2026", nullptr},
  };
  for (const Case& c : cases) {
    std::string obdate, why;
    EXPECT_EQ(obdateOf(c.typed, obdate, why), c.obdate != nullptr) << c.typed << ": " << why;
    if (c.obdate) {
      EXPECT_EQ(obdate, c.obdate) << c.typed;
    } else {
      // A refusal must quote at least the first four characters typed, so for "1949-12-31" the
      // reason has to contain "1949".
      EXPECT_NE(why.find(std::string(c.typed).substr(0, 4)), std::string::npos) << why;
    }
  }
}

TEST(LogDates, StoredDatesShowWithFourDigitsAndSortByTheRealDate) {
  EXPECT_EQ(shownDate("980514"), "1998-05-14");
  EXPECT_EQ(shownDate("260110"), "2026-01-10");
  EXPECT_EQ(shownDate("      "), "");
  EXPECT_EQ(shownDate("2 0105"), "2 0105") << "what cannot be read shows as stored";
  EXPECT_LT(dateKey("980514"), dateKey("260110"));
  // Comparing the stored texts would put "491231" before "500101". The key has to put it after,
  // since 49 stands for 2049 and 50 for 1950.
  EXPECT_GT(dateKey("491231"), dateKey("500101"));
  EXPECT_EQ(dateKey("260230"), 0);
}

TEST(ObjectChecks, TheComputedBodiesKeepTheirPlaceholders) {
  ObjectFields sun{};
  std::snprintf(sun.DNAME1, sizeof sun.DNAME1, "Sun");
  std::snprintf(sun.DDSPLY, sizeof sun.DDSPLY, "*");
  std::snprintf(sun.DMAG1, sizeof sun.DMAG1, "99.9");
  EXPECT_TRUE(objectFieldProblems(sun, true).empty());
  // The same fields pass with true and fail with false, so the "*" is accepted only through that
  // argument, and DDSPLY must be the first problem listed.
  const std::vector<FieldProblem> user = objectFieldProblems(sun, false);
  ASSERT_FALSE(user.empty());
  EXPECT_EQ(user.front().field, objectField("DDSPLY"));
}

}  // namespace
}  // namespace vyr::db
