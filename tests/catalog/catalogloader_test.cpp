/*
 * Runs the catalogue loader on small tables and index files written to a temporary directory, and
 * checks what ends up in the catalogue. The fixture writes a good index file before each test,
 * while the object table is left to the test, so a test that makes none exercises the missing
 * table. The loader reads the table first and the index second; the failure tests rely on that
 * order to tell which parts of the catalogue are filled. Status, printed text and failure message
 * are checked along with the counters.
 */
#include "chart/catalogloader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <fstream>

#include "../db/tablefixture.h"

namespace vyr::chart {
namespace {

using fixture::object;
using fixture::Record;
using fixture::TempDir;

// Column 3 gives the kind of each line: one label (=), one figure line (L) and two boundaries (B).
// These are the 1, 1 and 2 that the last three printed counters must show.
constexpr const char* kIndexText =
    "AND=Andromeda           01:00:00.0+40:00:00 01:10:00.0+41:00:00\n"
    "ANDL                    00:08:23.2+29:05:26 00:39:19.6+30:51:40\n"
    "ANDB                    23:00:00.0+35:00:00 23:30:00.0+35:00:00\n"
    "ANDB                    23:30:00.0+35:00:00 23:30:00.0+36:00:00\n";

class LoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sources_.objectTablePath = dir_.file("VyrData.dbf");
    sources_.indexFilePath = dir_.file("vyrlume.ndx");
    sources_.objectEntries = 100;
    std::ofstream(sources_.indexFilePath) << kIndexText;
  }

  // The ASSERT here leaves only this helper, not the calling test; a table that could not be
  // written shows up there as a failed load.
  void makeObjects(const std::vector<Record>& records) {
    ASSERT_TRUE(fixture::makeTable(sources_.objectTablePath, fixture::fieldDefs(ObjectFieldLayout), records));
  }

  // Keeps what the loader prints in stdout_, replacing the text of an earlier call, so tests can
  // compare it after the status.
  CatalogLoadStatus load() {
    ::testing::internal::CaptureStdout();
    const CatalogLoadStatus s = catalogLoaderThread(cat_, sources_);
    stdout_ = ::testing::internal::GetCapturedStdout();
    return s;
  }

  TempDir dir_;
  CatalogSources sources_;
  Catalogue cat_;
  std::string stdout_;
};

// Of three records the one of type 'E' does not pass, so Vdat_fil counts 3 and Vdat_ned 2. Both
// fit in the 100 entries, so Vdat_cnt is 2 as well.
TEST_F(LoaderTest, LoadsObjectsAndIndexAndPrintsTheSevenCounters) {
  makeObjects({object("M 31", 'G'), object("Sun", '*'), object("Gone", 'E')});
  ASSERT_EQ(load(), CatalogLoadStatus::Loaded);
  EXPECT_EQ(stdout_,
            "Vdat_max=100\nVdat_fil=3\nVdat_ned=2\nVdat_cnt=2\nVndx_cnt=1\nVlin_cnt=1\nVbdy_cnt=2\n");
  EXPECT_FALSE(endsProgram(CatalogLoadStatus::Loaded));
  // Record numbers start at 1 while entries start at 0, so entry 1 holds record 2.
  EXPECT_EQ(cat_.objects[1].recordNumber, 2);
  EXPECT_STREQ(cat_.objects[1].name, "Sun               ");
}

TEST_F(LoaderTest, EntryTakesTheRecordTextsAsTheCatalogueKeepsThem) {
  Record r = object("NGC 224", 'G', "00:42:44.3", "+41:16:09", "3.4 ", "And");
  r["DCOMON"] = "Andromeda Galaxy";
  // A blank in the tenths place shifts how the seconds are read: "56. " gives 5.6, not 56. The
  // blank magnitude must come out as 0.
  Record blankTenths = object("Blank tenths", '3', "01:02:56. ", "-05:30:00", "    ");
  makeObjects({r, blankTenths});
  ASSERT_EQ(load(), CatalogLoadStatus::Loaded);
  ASSERT_EQ(cat_.Vdat_cnt, 2);
  const CatalogObject& o = cat_.objects[0];
  EXPECT_EQ(o.recordNumber, 1);
  EXPECT_STREQ(o.name, "NGC 224           ");
  EXPECT_STREQ(o.commonName, "Andromeda Galaxy");
  EXPECT_STREQ(o.constellation, "And");
  EXPECT_NEAR(o.raHours, 0 + 42 / 60.0 + 44.3 / 3600.0, 1e-5);
  EXPECT_NEAR(o.decDegrees, 41 + 16 / 60.0 + 9 / 3600.0, 1e-5);
  EXPECT_FLOAT_EQ(o.magnitude, 3.4f);
  EXPECT_EQ(o.displayType, 'G');
  EXPECT_EQ(o.chartX, 0);
  const CatalogObject& b = cat_.objects[1];
  EXPECT_FLOAT_EQ(b.magnitude, 0.0f);  // blank magnitude
  EXPECT_STREQ(b.commonName, "");
  EXPECT_NEAR(b.raHours, 1 + 2 / 60.0 + 5.6 / 3600.0, 1e-5);  // tenths blank: seconds read as 5.6
  EXPECT_NEAR(b.decDegrees, -5.5, 1e-5);
}

// More passing records than entries: the last entry is scratch and the first Vdat_max - 1
// passing records stay, in record order.
TEST_F(LoaderTest, ScratchEntryRuleWhenMoreRecordsPassThanFit) {
  std::vector<Record> records;
  std::vector<int> passing;
  for (int i = 1; i <= 300; ++i) {
    // Every sixth record fails: 300 / 6 = 50 fail and 250 pass. Spreading the failures through the
    // table shows that they take no entry of their own.
    const bool pass = i % 6 != 0;
    records.push_back(object("R" + std::to_string(i), pass ? '1' : 'E'));
    if (pass) passing.push_back(i);
  }
  ASSERT_EQ(passing.size(), 250u);
  makeObjects(records);
  ASSERT_EQ(load(), CatalogLoadStatus::Loaded);
  EXPECT_EQ(cat_.Vdat_max, 100);
  EXPECT_EQ(cat_.Vdat_fil, 300);
  EXPECT_EQ(cat_.Vdat_ned, 250);
  EXPECT_EQ(cat_.Vdat_cnt, 99);
  // The 99 kept entries are the first 99 passing records without gaps; the last of them, entry 98,
  // is record 118.
  for (int i = 0; i < 99; ++i) ASSERT_EQ(cat_.objects[i].recordNumber, passing[i]) << i;
}

TEST_F(LoaderTest, SmallBufferSizes) {
  makeObjects({object("A"), object("B"), object("C")});
  struct Case { std::int32_t entries; std::int32_t kept; };
  // With three passing records the loader keeps the smaller of 3 and entries - 1, and never fewer
  // than 0: 3 entries keep 2, 4 keep 3, and 1, 0 or -5 keep none. Vdat_ned still counts all three.
  for (const Case c : {Case{1, 0}, Case{0, 0}, Case{-5, 0}, Case{3, 2}, Case{4, 3}}) {
    Catalogue cat;
    sources_.objectEntries = c.entries;
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(catalogLoaderThread(cat, sources_), CatalogLoadStatus::Loaded);
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(cat.Vdat_ned, 3) << c.entries;
    EXPECT_EQ(cat.Vdat_cnt, c.kept) << c.entries;
  }
}

// A record that fails leaves its data in the entry at Vdat_ned, uncounted; the next overwrites it.
TEST_F(LoaderTest, FailingRecordIsTriedInTheNextFreeEntry) {
  makeObjects({object("Kept", 'G'), object("Failed", 'E')});
  ASSERT_EQ(load(), CatalogLoadStatus::Loaded);
  EXPECT_EQ(cat_.Vdat_cnt, 1);
  // Entry 1 lies at Vdat_cnt, just past the kept objects. Its contents are leftovers, so code that
  // walks the entries must stop at the count.
  EXPECT_EQ(cat_.objects[1].recordNumber, 2);
  EXPECT_EQ(cat_.objects[1].displayType, 'E');
  EXPECT_EQ(findCatalogObject(cat_, 2), nullptr);  // not kept, so not found
  EXPECT_EQ(findCatalogObject(cat_, 1), &cat_.objects[0]);
}

TEST_F(LoaderTest, LoadFilterDecidesWhatIsKept) {
  // Each of the last two records breaks one limit: "Far" lies at 13 h, above the 12 h bound, and
  // "Faint" has magnitude 12, beyond 10.
  makeObjects({object("Near", 'G', "01:00:00.0"), object("Far", 'G', "13:00:00.0"), object("Faint", 'G', "01:00:00.0", "+10:00:00", "12.0")});
  sources_.loadFilter.raHighHours = 12;
  std::strcpy(sources_.loadFilter.magText, "10");
  sources_.loadFilter.magLimit = 10.0f;
  ASSERT_EQ(load(), CatalogLoadStatus::Loaded);
  ASSERT_EQ(cat_.Vdat_cnt, 1);
  EXPECT_EQ(cat_.objects[0].recordNumber, 1);
}

TEST_F(LoaderTest, EmptyTableStillReadsTheIndexFile) {
  makeObjects({});
  ASSERT_EQ(load(), CatalogLoadStatus::Loaded);
  EXPECT_EQ(cat_.Vdat_fil, 0);
  EXPECT_EQ(cat_.Vdat_ned, 0);
  EXPECT_EQ(cat_.Vdat_cnt, 0);
  EXPECT_EQ(cat_.Vndx_cnt, 1);
}

TEST_F(LoaderTest, MissingTableEndsTheLoaderWithAnEmptyCatalogue) {
  std::string failure;
  // Called directly rather than through load(), which has no way to pass the failure text out.
  ASSERT_EQ(catalogLoaderThread(cat_, sources_, &failure), CatalogLoadStatus::TableOpenFailed);
  // Without its table the sky would be empty, not even the Sun and Moon: the program ends,
  // naming the file, why, and where a good one comes from.
  EXPECT_TRUE(endsProgram(CatalogLoadStatus::TableOpenFailed));
  EXPECT_EQ(failure, "Unable to open the object table " + sources_.objectTablePath +
                         ": no such file. ./run provides the shipped one; another table is named by VyrData= in "
                         "VYRLUME.INI.");
  EXPECT_EQ(cat_.Vdat_cnt, 0);
  // The index file is there and good, yet nothing from it is loaded: a table that cannot be opened
  // stops the loader before the index is read.
  EXPECT_EQ(cat_.Vndx_cnt, 0);
  EXPECT_EQ(cat_.Vlin_cnt, 0);
}

TEST_F(LoaderTest, DamagedTableEndsTheLoaderToo) {
  { std::ofstream(sources_.objectTablePath) << std::string(100, '\x03'); }
  // The table file exists but holds 100 equal bytes, so the open fails on its contents and gives
  // the same status as a missing file.
  ASSERT_EQ(load(), CatalogLoadStatus::TableOpenFailed);
  EXPECT_NE(stdout_.find("VYRDATA_Open=-"), std::string::npos) << stdout_;
  EXPECT_EQ(cat_.Vdat_cnt, 0);
}

TEST_F(LoaderTest, MissingIndexFileEndsTheProgramAfterTheTableWasRead) {
  makeObjects({object("A")});
  std::remove(sources_.indexFilePath.c_str());
  ASSERT_EQ(load(), CatalogLoadStatus::IndexFileMissing);
  // The comparison is exact, so it also shows that the counters are not printed when the index is
  // missing.
  EXPECT_EQ(stdout_, "\nUnable to open file vyrlume.ndx: " + sources_.indexFilePath + ": no such file");
  EXPECT_TRUE(endsProgram(CatalogLoadStatus::IndexFileMissing));
  EXPECT_EQ(cat_.Vdat_cnt, 1);
}

// A FIFO would block the loader for ever and a device would be read without end: the table
// and vyrlume.ndx are read only as regular files, anything else is named with the reason.
TEST_F(LoaderTest, OnlyRegularFilesAreRead) {
  makeObjects({object("A")});
  // The first round replaces the index file, the second the table. Each round uses a fresh
  // catalogue and puts the real file back at its end, so that the other file is always good and
  // only the replaced one can cause the failure.
  for (const bool table : {false, true}) {
    Catalogue cat;
    const std::string& path = table ? sources_.objectTablePath : sources_.indexFilePath;
    const std::string kept = path + ".kept";
    // Set aside first because mkfifo fails if the path already exists.
    std::rename(path.c_str(), kept.c_str());
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    std::string failure;
    testing::internal::CaptureStdout();
    const CatalogLoadStatus status = catalogLoaderThread(cat, sources_, &failure);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, table ? CatalogLoadStatus::TableOpenFailed : CatalogLoadStatus::IndexFileMissing);
    EXPECT_NE(failure.find(path + ": not a regular file"), std::string::npos) << failure;
    std::remove(path.c_str());
    std::rename(kept.c_str(), path.c_str());
  }
}

}  // namespace
}  // namespace vyr::chart
