// Matching typed names: folding, the grades and their order, the limit.
#include <gtest/gtest.h>

#include "db/namesearch.h"

namespace vyr::db {
namespace {

// The expected results below are indexes into this table, so new rows belong at the end; a row put
// in between shifts the numbers the tests rely on.
const std::vector<ObjectNames> kNames = {
    {"M 420             ", "", ""},           // 0: starts with "m42"
    {"M 42", "NGC 1976", "Orion Nebula"},     // 1: whole "m42"
    {"Alp Ori", "58 Ori", "Betelgeuse"},      // 2
    {"NGC 2240", "", ""},                     // 3
    {"M 31", "NGC 224", "Andromeda Galaxy"},  // 4
    {"Mars", "", "Mars"},                     // 5
    {"Kap Her", "7 Her", "Marsic"},           // 6
    {"NGC 1980", "", "Lower Orion Nebula"},   // 7: holds "orionnebula" further in
};

// Folds the typed text as a caller must, hands the names over by index, and returns the hit
// indexes in ranked order.
std::vector<std::size_t> found(const std::string& typed, std::size_t limit = 10) {
  std::vector<std::size_t> out;
  for (const NameHit& h : findByName(kNames.size(), [](std::size_t i) { return kNames[i]; }, foldName(typed), limit))
    out.push_back(h.index);
  return out;
}

TEST(NameSearch, FoldingDropsCaseAndBlanks) {
  EXPECT_EQ(foldName(" M 4\t2 "), "m42");
  EXPECT_EQ(foldName("Orion Nebula"), "orionnebula");
  EXPECT_EQ(foldName(""), "");
}

TEST(NameSearch, WholeNamesThenStartsThenInsides) {
  // The grade outweighs the place in the table: "ngc224" gives 4 before 3, because "NGC 224" is a
  // whole match and "NGC 2240" only starts with it. Text that folds to nothing finds nothing
  // instead of matching every name.
  const std::pair<const char*, std::vector<std::size_t>> cases[] = {
      {"m42", {1, 0}},
      {"M 42", {1, 0}},
      {"orion nebula", {1, 7}},
      {"ORIONNEB", {1, 7}},
      {"betel", {2}},
      {"ngc224", {4, 3}},
      {"mars", {5, 6}},
      {"ori", {1, 2, 7}},  // "Orion Nebula" starts with it, "Alp Ori" holds it
      {"xyz", {}},
      {"", {}},
      {"   ", {}},
  };
  for (const auto& [typed, expected] : cases) EXPECT_EQ(found(typed), expected) << typed;
}

TEST(NameSearch, EqualMatchesShorterNamesFirstThenInOrder) {
  const std::vector<ObjectNames> messier = {{"M 45", "", "Pleiades"}, {"M 410", "", ""}, {"M 41", "", ""},
                                            {"M 4", "", ""}, {"M 40", "", ""}};
  std::vector<std::size_t> got;
  for (const NameHit& h : findByName(messier.size(), [&](std::size_t i) { return messier[i]; }, "m4", 10))
    got.push_back(h.index);
  // Names of the same length are ordered by their text and not by index: M 40 at index 4 comes
  // before M 41 at 2 and M 45 at 0. M 410 is longer and comes last.
  EXPECT_EQ(got, (std::vector<std::size_t>{3, 4, 2, 0, 1}));  // M 4, M 40, M 41, M 45, M 410
}

TEST(NameSearch, TheLimitKeepsTheBestMatches) {
  // The cut is made after ranking. Row 0 also matches "m42" and is met first, yet the single place
  // goes to the whole match in row 1.
  EXPECT_EQ(found("m42", 1), (std::vector<std::size_t>{1}));
  EXPECT_EQ(found("ori", 2), (std::vector<std::size_t>{1, 2}));
  EXPECT_TRUE(found("m42", 0).empty());
}

}  // namespace
}  // namespace vyr::db

namespace vyr::db {
namespace {

TEST(NameSearch, OrbitBodiesAreKnownByTheirDesignationAndName) {
  // A name is split only when both parts are present. "(99942" lacks its closing bracket and
  // "C/2020 F3" has no name in brackets, so each stays whole with the other two texts empty.
  const std::pair<const char*, ObjectNames> cases[] = {
      {"(1) Ceres", {"(1) Ceres", "Ceres", ""}},
      {"C/2023 A3 (Tsuchinshan-ATLAS)", {"C/2023 A3 (Tsuchinshan-ATLAS)", "C/2023 A3", "Tsuchinshan-ATLAS"}},
      {"12P/Pons-Brooks", {"12P/Pons-Brooks", "12P", "Pons-Brooks"}},
      {"2024 AB12", {"2024 AB12", "", ""}},
      {"C/2020 F3", {"C/2020 F3", "", ""}},
      {"(99942", {"(99942", "", ""}},
      {"", {"", "", ""}},
  };
  for (const auto& [name, expected] : cases) EXPECT_EQ(orbitBodyNames(name), expected) << name;
  // "ceres" is then the whole of one of its names.
  EXPECT_EQ(matchNames(orbitBodyNames("(1) Ceres"), foldName("ceres")), NameMatch::kWhole);
}

}  // namespace
}  // namespace vyr::db
