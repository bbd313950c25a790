// The query list fill over small tables: every sequence with its exact lines, prefix seeks,
// the end of the order, the join of objects and log entries both ways, the limit, the query
// filter and the solar-system objects' current places.
#include "db/querylist.h"

#include <gtest/gtest.h>

#include <utility>

#include "coord/coordtext.h"
#include "db/busymarks.h"
#include "settings/settings.h"
#include "listline.h"
#include "tablefixture.h"

namespace vyr::db {
namespace {

using fixture::makeTable;
using fixture::Record;
using fixture::TempDir;

// Has to stand above the line constants, which call it while they are being initialised.
const auto line = fixture::listLine;

// Objects, in record order (record 6 is marked deleted).
const std::vector<Record> kObjects = {
    {{"DNAME1", "M 31"}, {"DNAME2", "NGC 224"}, {"DCOMON", "Andromeda Galaxy"}, {"DDSPLY", "G"},
     {"DCON", "And"}, {"DRA", "00:42:44.3"}, {"DDEC", "+41:16:09"}, {"DMAG1", " 3.4"}, {"DDATA", "178x63 arcmin"}},
    {{"DNAME1", "M 42"}, {"DNAME2", "NGC 1976"}, {"DCOMON", "Orion Nebula"}, {"DDSPLY", "B"},
     {"DCON", "Ori"}, {"DRA", "05:35:17.3"}, {"DDEC", "-05:23:28"}, {"DMAG1", " 4.0"}, {"DDATA", "85x60"}},
    {{"DNAME1", "M 45"}, {"DCOMON", "Pleiades"}, {"DDSPLY", "O"}, {"DCON", "Tau"}, {"DRA", "03:47:00.0"},
     {"DDEC", "+24:07:00"}, {"DMAG1", " 1.6"}},
    {{"DNAME1", "Alp Ori"}, {"DNAME2", "58 Ori"}, {"DCOMON", "Betelgeuse"}, {"DDSPLY", "1"}, {"DCON", "Ori"},
     {"DRA", "05:55:10.3"}, {"DDEC", "+07:24:25"}, {"DMAG1", " 0.5"}},
    {{"DNAME1", "Sun"}, {"DDSPLY", "*"}, {"DRA", "00:00:00.0"}, {"DDEC", "+00:00:00"}, {"DMAG1", "99.9"}},
    {{"DNAME1", "Gone"}, {"DDSPLY", "G"}, {"DCON", "And"}, {"DRA", "01:00:00.0"}, {"DDEC", "+10:00:00"}, {"*", ""}},
    {{"DNAME1", "NGC 7000"}, {"DCOMON", "North America Nebula"}, {"DDSPLY", "B"}, {"DCON", "Cyg"},
     {"DRA", "20:59:17.1"}, {"DDEC", "+44:31:44"}, {"DMAG1", " 4.0"}},
};

// Log entries, in record order: M 42 twice (record 2 the older), M 31 with a blank date, an
// entry whose object is missing, a Herschel entry, and a deleted one.
const std::vector<Record> kLog = {
    {{"OBINDX", "M 42"}, {"OBDATE", "240105"}, {"OBTIME", "21:30 CST"}, {"OBMES", "042"}},
    {{"OBINDX", "M 42"}, {"OBDATE", "231120"}, {"OBTIME", "22:10 CST"}, {"OBMES", "042"}},
    {{"OBINDX", "M 31"}, {"OBDATE", "      "}, {"OBTIME", "20:00 CST"}, {"OBMES", "031"}},
    {{"OBINDX", "Lost One"}, {"OBDATE", "240301"}, {"OBMES", "999"}, {"OBG", "H"}, {"OBHER", "001"}, {"OBT", "1"}},
    {{"OBINDX", "NGC 7000"}, {"OBDATE", "240210"}, {"OBTIME", "01:15 CST"}, {"OBG", "H"}, {"OBHER", "400"}, {"OBT", "8"}},
    {{"OBINDX", "M 45"}, {"OBDATE", "240101"}, {"*", ""}},
};

// The lines every test expects, object by object.
const std::string kM31Logged = line({{0, "*"}, {7, "M 31"}, {18, "NGC 224"}, {29, "Andromeda "}, {40, "031"},
                                     {45, "G"}, {48, "00:42:44.3"}, {59, "+41:16:09"}, {69, " 3.4"},
                                     {74, "178x63 arcm"}, {86, "And"}});
// M 42 has two log entries, so its line is built for a given date. The object sequences show the
// older entry, 231120; the log sequences list both.
std::string m42(const char* date) {
  return line({{0, date}, {7, "M 42"}, {18, "NGC 1976"}, {29, "Orion Nebu"}, {40, "042"}, {45, "B"},
               {48, "05:35:17.3"}, {59, "-05:23:28"}, {69, " 4.0"}, {74, "85x60"}, {86, "Ori"}});
}
// The one log entry of M 45 is deleted, so the date column stays blank.
const std::string kM45 = line({{7, "M 45"}, {29, "Pleiades"}, {45, "O"}, {48, "03:47:00.0"}, {59, "+24:07:00"},
                               {69, " 1.6"}, {86, "Tau"}});
const std::string kAlpOri = line({{7, "Alp Ori"}, {18, "58 Ori"}, {29, "Betelgeuse"}, {45, "1"}, {48, "05:55:10.3"},
                                  {59, "+07:24:25"}, {69, " 0.5"}, {86, "Ori"}});
// The common name is cut to the ten characters of its column, and the last three columns come from
// the Herschel log entry.
const std::string kNgc7000 = line({{0, "240210"}, {7, "NGC 7000"}, {29, "North Amer"}, {45, "B"}, {48, "20:59:17.1"},
                                   {59, "+44:31:44"}, {69, " 4.0"}, {86, "Cyg"}, {90, "H"}, {92, "400"}, {96, "8"}});
// The Sun at its current place, as the chart keeps it.
const std::string kSunNow = line({{7, "Sun"}, {45, "*"}, {48, "18:30:00.0"}, {59, "-23:24:00"}, {69, "-26."}});

// Each test gets its own small tables in its own directory, opened with their indexes. A call of
// lines() keeps the whole result in last_, so recordNumbers() and last_.dataLines speak of the
// latest fill.
class QueryListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(makeTable(dir_.file("VyrData.dbf"), fixture::fieldDefs(ObjectFieldLayout), kObjects, ObjectTags));
    ASSERT_TRUE(makeTable(dir_.file("VyrLogf.dbf"), fixture::fieldDefs(LogFieldLayout), kLog, LogTags));
    xbase::code4init(ctx_);
    ASSERT_EQ(openObjectTable(ctx_, dir_.file("VyrData.dbf"), objects_), 0);
    objects_.index = xbase::i4open(*objects_.table);
    ASSERT_EQ(openLogTable(ctx_, dir_.file("VyrLogf.dbf"), log_), 0);
    log_.index = xbase::i4open(*log_.table);
    ASSERT_NE(objects_.index, nullptr);
    ASSERT_NE(log_.index, nullptr);
  }
  // Some tests close a table themselves, so closing has to be harmless on a table that is already
  // closed.
  void TearDown() override {
    closeTable(objects_);
    closeTable(log_);
  }

  // The lines of a fill for one sequence (0-based button), search key and limit.
  std::vector<std::string> lines(std::size_t sequence, const std::string& key, std::int32_t limit = 256,
                                 const ObjectFilter& filter = {}) {
    QueryRequest q;
    // Exactly one button is set, since the sequence to list is chosen by the entry that is 1.
    q.sequence.fill(0);
    q.sequence[sequence] = 1;
    q.searchKey = key;
    // Passed on as given; fillQueryList itself holds it to its range, which the tests with 300 and
    // 0 depend on.
    q.limit = limit;
    q.filter = filter;
    last_ = fillQueryList(objects_, log_, q, sunNow_);
    std::vector<std::string> out;
    for (const ListLine& l : last_.lines) out.push_back(l.text);
    return out;
  }
  // Object record numbers of the latest fill, with 0 for the end line.
  std::vector<std::int32_t> recordNumbers() const {
    std::vector<std::int32_t> out;
    for (const ListLine& l : last_.lines) out.push_back(l.recordNumber);
    return out;
  }

  // Declared first and so destroyed last, after the tables whose files it holds.
  TempDir dir_;
  xbase::Context ctx_;
  ObjectTable objects_;
  LogTable log_;
  QueryListResult last_;
  // Record 5, the Sun, is kept in memory with its place of the moment.
  CurrentPlaceLookup sunNow_ = [](std::int32_t recordNumber) -> std::optional<CurrentPlace> {
    // These values give the texts of kSunNow: 18.5 h is 18:30:00.0, -23.4 degrees is -23:24:00,
    // and the magnitude is cut to "-26.".
    if (recordNumber == 5) return CurrentPlace{18.5f, -23.4f, -26.74f};
    return std::nullopt;
  };
};

const std::string kEnd = kEndOfListLine;

TEST_F(QueryListTest, Name1FromAPrefixToTheEndOfTheOrder) {
  // The key says where to start, not what to match: the seek lands on M 42 and the list runs on
  // through names that do not begin with "M 4". The deleted record does not appear.
  EXPECT_EQ(lines(0, "M 4"), (std::vector<std::string>{m42("231120"), kM45, kNgc7000, kSunNow, kEnd}));
  EXPECT_EQ(recordNumbers(), (std::vector<std::int32_t>{2, 3, 7, 5, 0}));
  // The end line is not counted.
  EXPECT_EQ(last_.dataLines, 4);
}

TEST_F(QueryListTest, Name2ListsOnlyObjectsWithASecondName) {
  // Names sort as text, so NGC 1976 comes before NGC 224.
  EXPECT_EQ(lines(1, ""), (std::vector<std::string>{kAlpOri, m42("231120"), kM31Logged, kEnd}));
}

TEST_F(QueryListTest, ConstellationFromItsAbbreviation) {
  // Tau follows Ori in the order and is listed too; And and Cyg lie before the starting point.
  EXPECT_EQ(lines(2, "Ori"), (std::vector<std::string>{m42("231120"), kAlpOri, kM45, kEnd}));
}

TEST_F(QueryListTest, RightAscensionWithALimit) {
  // The limit stops the list although NGC 7000 at 20:59 would follow, and the end line still comes
  // after the two data lines.
  EXPECT_EQ(lines(3, "05", 2), (std::vector<std::string>{m42("231120"), kAlpOri, kEnd}));
  EXPECT_EQ(last_.dataLines, 2);
}

TEST_F(QueryListTest, ObjectTypeInTypeOrder) {
  // Types follow their character codes: *, 1, B, G, O.
  EXPECT_EQ(lines(4, "*"), (std::vector<std::string>{kSunNow, kAlpOri, m42("231120"), kNgc7000, kM31Logged, kM45, kEnd}));
}

TEST_F(QueryListTest, ObservedObjectListsEveryEntryWithItsObject) {
  // "Lost One" names no object and is never listed; the deleted entry is in no tag.
  EXPECT_EQ(lines(5, ""), (std::vector<std::string>{kM31Logged, m42("231120"), m42("240105"), kNgc7000, kEnd}));
  // The numbers are those of the objects, not of the log entries, so M 42 gives 2 twice.
  EXPECT_EQ(recordNumbers(), (std::vector<std::int32_t>{1, 2, 2, 7, 0}));
}

TEST_F(QueryListTest, ObservedDateFromADatePrefix) {
  // The entry of 240301 also lies in this range, but its object is missing and it gives no line.
  EXPECT_EQ(lines(6, "24"), (std::vector<std::string>{m42("240105"), kNgc7000, kEnd}));
  EXPECT_EQ(lines(6, ""), (std::vector<std::string>{kM31Logged, m42("231120"), m42("240105"), kNgc7000, kEnd}));
}

TEST_F(QueryListTest, ObservedMessierByNumber) {
  // Both entries have the number 042 and come in record order, the newer one first. The 999 that
  // follows belongs to the missing object.
  EXPECT_EQ(lines(7, "04"), (std::vector<std::string>{m42("240105"), m42("231120"), kEnd}));
}

TEST_F(QueryListTest, CommonNameSequenceFindsAStarByTheNameItIsKnownBy) {
  // In DCOMON order, from the first common name at or after the argument; objects without
  // a common name (the Sun here) are not in that order.
  EXPECT_EQ(lines(9, "Betel"), (std::vector<std::string>{kAlpOri, kNgc7000, m42("231120"), kM45, kEnd}));
  EXPECT_EQ(lines(9, "Betelgeuse", 1), (std::vector<std::string>{kAlpOri, kEnd}));
}

TEST_F(QueryListTest, ObservedHerschelByItsKey) {
  // Lost One carries a Herschel key as well and is left out for the same lack of an object.
  EXPECT_EQ(lines(8, "H"), (std::vector<std::string>{kNgc7000, kEnd}));
}

TEST_F(QueryListTest, ASeekBeyondTheLastKeyListsNothingNotEvenTheEndLine) {
  for (std::size_t sequence = 0; sequence < kQuerySequences.size(); ++sequence) {
    SCOPED_TRACE(kQuerySequences[sequence].label);
    // A tilde sorts after the letters and digits of these keys, so the seek finds no starting
    // record. That differs from a filter that rejects everything, where the end of the order is
    // reached and the end line is given.
    EXPECT_TRUE(lines(sequence, "~~~").empty());
    EXPECT_EQ(last_.dataLines, 0);
  }
}

TEST_F(QueryListTest, ARestrictiveFilterReadsToTheEndOfTheOrder) {
  ObjectFilter cygnus;
  std::snprintf(cygnus.constellation, sizeof cygnus.constellation, "Cyg");
  // The limit counts lines listed, not records read: Alp Ori, M 31, M 42 and M 45 are rejected
  // before the first match, even with a limit of 1.
  EXPECT_EQ(lines(0, "", 1, cygnus), (std::vector<std::string>{kNgc7000, kEnd}));
  ObjectFilter none;
  std::snprintf(none.constellation, sizeof none.constellation, "Lyr");
  // The seek finds a start but nothing passes, leaving the end line alone.
  EXPECT_EQ(lines(0, "", 1, none), (std::vector<std::string>{kEnd}));
}

TEST_F(QueryListTest, TheFilterTestsTheSunsCurrentPlace) {
  ObjectFilter south;  // the record's +00:00:00 would fail, the current -23:24:00 passes
  south.decLowDegrees = -30;
  south.decHighDegrees = -20;
  EXPECT_EQ(lines(4, "*", 256, south), (std::vector<std::string>{kSunNow, kEnd}));
}

TEST_F(QueryListTest, ASolarSystemObjectNotInMemoryKeepsItsRecordTexts) {
  // An empty lookup must be accepted and treated as if no object were in memory.
  sunNow_ = nullptr;
  EXPECT_EQ(lines(0, "Sun"),
            (std::vector<std::string>{line({{7, "Sun"}, {45, "*"}, {48, "00:00:00.0"}, {59, "+00:00:00"}, {69, "99.9"}}),
                                      kEnd}));
}

TEST_F(QueryListTest, LimitsAreHeldToOneTo256) {
  const std::pair<long, std::int32_t> cases[] = {{0, 1}, {-5, 1}, {1, 1}, {256, 256}, {300, 256}};
  for (const auto& [given, held] : cases) EXPECT_EQ(clampSearchLimit(given), held) << given;
  EXPECT_EQ(lines(0, "", 300).size(), 7u);  // six live objects and the end line
  EXPECT_EQ(lines(0, "", 0).size(), 2u);    // one line, held to 1
}

TEST_F(QueryListTest, NoSequenceOrAMissingTable) {
  QueryRequest q;
  q.sequence.fill(0);
  // With no button set there is not even an end line.
  EXPECT_TRUE(fillQueryList(objects_, log_, q, sunNow_).lines.empty());
  // Without the log the objects are listed without log columns; the log lists nothing.
  closeTable(log_);
  // Date and Herschel columns come from the log, so they are blank once it is closed.
  const std::string ngc7000Alone = line({{7, "NGC 7000"}, {29, "North Amer"}, {45, "B"}, {48, "20:59:17.1"},
                                         {59, "+44:31:44"}, {69, " 4.0"}, {86, "Cyg"}});
  EXPECT_EQ(lines(0, "M 45"), (std::vector<std::string>{kM45, ngc7000Alone, kSunNow, kEnd}));
  EXPECT_TRUE(lines(5, "").empty());
  closeTable(objects_);
  EXPECT_TRUE(lines(0, "").empty());
}

TEST(MagnitudeText, FitsTheFourCharacterField) {
  // The text is cut, not rounded: -12.7 becomes "-12." and not "-13.". A shorter text such as 5.5
  // is not padded.
  const std::pair<float, const char*> cases[] = {{-26.74f, "-26."}, {-12.7f, "-12."}, {5.5f, "5.5"}, {12.34f, "12.3"}};
  for (const auto& [mag, text] : cases) EXPECT_EQ(magnitudeText(mag), text) << mag;
}

TEST_F(QueryListTest, ServingClearsTheMarksThenHandsOverTheLines) {
  settings::Settings& s = settings::programSettings();
  s.query.sequence = {0, 0, 0, 0, 0, 0, 0, 0, 1};
  s.query.searchArgument = "H";
  s.query.searchLimit = 5;
  s.queryFilter = ObjectFilter{};
  DatabaseBusy = ListBusy = LogDetailOpen = true;
  bool handed = false;
  serveQueryList({sunNow_, {},
                  [&](QueryListResult r) {
                    handed = true;
                    EXPECT_FALSE(DatabaseBusy || ListBusy || LogDetailOpen);
                    ASSERT_EQ(r.lines.size(), 2u);
                    EXPECT_EQ(r.lines[0].text, kNgc7000);
                  }},
                 objects_, log_);
  EXPECT_TRUE(handed);
}

}  // namespace
}  // namespace vyr::db

namespace vyr::db {
namespace {

// The orbit table's bodies in the name sequences: three bodies on 12P's elements under three
// names, listed by name before the end line; not in the other sequences, not past the limit,
// not when the filter leaves the solar-system bodies out.
TEST(QueryListOrbits, TheNameSequencesListTheBodiesThatStartWithTheKey) {
  std::string reason;
  const std::optional<ephem::MpcOrbit> pons = ephem::parseOrbitLine(
      "0012P         2024 04 21.1400  0.780798  0.954677  199.0213  255.8534   74.1916  20240404   5.0  6.0  "
      "12P/Pons-Brooks                                          MPEC 2024-G03",
      reason);
  ASSERT_TRUE(pons) << reason;
  auto bodies = std::make_shared<std::vector<ephem::MpcOrbit>>(3, *pons);
  (*bodies)[1].name = "C/2099 Q1 (Query)";
  (*bodies)[2].name = "(433) Eros";
  OrbitBodiesAt orbits{bodies, ephem::ChartTime{2024, 4, 1, 0}, ephem::makeSiteConstants(30.0, 97.0)};
  ObjectFilter noSolarSystem;
  noSolarSystem.groups[settings::kGroupSolarSystem].on = 0;
  struct Case {
    std::size_t sequence;
    const char* key;
    std::int32_t limit;
    ObjectFilter filter;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {0, "", 256, {}, {"(433) Eros", "12P/Pons-Brooks", "C/2099 Q1 (Query)"}},
      {0, "pons", 256, {}, {"12P/Pons-Brooks"}},
      {1, "EROS", 256, {}, {"(433) Eros"}},
      {9, "c/2099", 256, {}, {"C/2099 Q1 (Query)"}},
      {0, "", 1, {}, {"(433) Eros"}},
      {0, "zz", 256, {}, {}},
      {0, "", 256, noSolarSystem, {}},
      {2, "", 256, {}, {}},  // Constellation
      {5, "", 256, {}, {}},  // Observed Object
  };
  const ListLine object{"an object's line", 4};
  for (const Case& c : cases) {
    QueryRequest q;
    q.sequence.fill(0);
    q.sequence[c.sequence] = 1;
    q.searchKey = c.key;
    q.limit = c.limit;
    q.filter = c.filter;
    QueryListResult r;
    r.lines = {object, {kEndOfListLine, 0}};
    addOrbitLines(r, q, orbits);
    ASSERT_EQ(r.lines.size(), c.names.size() + 2) << c.key;
    EXPECT_EQ(r.lines.front().text, object.text);
    EXPECT_EQ(r.lines.back().text, kEndOfListLine);
    for (std::size_t i = 0; i < c.names.size(); ++i) {
      const ListLine& l = r.lines[i + 1];
      EXPECT_TRUE(l.orbitBody);
      EXPECT_EQ(l.recordNumber, 0);
      ASSERT_EQ(l.text.size(), kListLineChars);
      std::string name = l.text.substr(7, 32);
      name.erase(name.find_last_not_of(' ') + 1);
      EXPECT_EQ(name, c.names[i]) << c.key;
      EXPECT_EQ(l.text[45], '*');
      EXPECT_EQ(l.text.substr(74, 11), "orbit table");
    }
  }
  // The place is the body's for the instant asked: the chart's, not the epoch's.
  QueryRequest q;
  q.sequence.fill(0);
  q.sequence[0] = 1;
  q.searchKey = "12p";
  QueryListResult r;  // the seek found no object: the body's line and the end line
  addOrbitLines(r, q, orbits);
  ASSERT_EQ(r.lines.size(), 2u);
  ephem::EphemerisContext context;
  ephem::setEphemerisTime(context.state.time, ephem::chartTimeJulianDateUt(orbits.time));
  const ephem::SolarSystemUpdate u = ephem::computeOrbitBody(context, *pons, orbits.site);
  EXPECT_EQ(r.lines[0].text.substr(48, 10), coord::formatRa(u.j2000Place.raHours));
  EXPECT_EQ(r.lines[0].text.substr(59, 9), coord::formatDec(u.j2000Place.decDegrees));
  EXPECT_EQ(r.lines[1].text, kEndOfListLine);
}

}  // namespace
}  // namespace vyr::db
