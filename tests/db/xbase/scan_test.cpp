// The read-only record scan (d4scan) against d4go, and a Table object reused for a second file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testutil.h"

namespace {

using namespace xbtest;

// A table whose 97-byte records do not divide the engine's read-ahead window, so records
// straddle its ends; each record names its own number.
std::unique_ptr<Table> makeNumbered(Context& ctx, const std::string& path, long count, char tag) {
  const std::vector<FieldDef> defs = {{"NUM", 'C', 8, 0}, {"TEXT", 'C', 88, 0}};
  auto t = d4create(ctx, path, defs);
  // All the records in one change: one flush to the disk, not one for each.
  if (!t || d4changeStart(*t) != 0) return nullptr;
  for (long r = 1; r <= count; ++r) {
    std::string text = std::to_string(r * 7);
    text.insert(text.begin(), tag);
    if (appendRecord(*t, {std::to_string(r), text}) != 0) return nullptr;
  }
  return d4changeCommit(*t) == 0 ? std::move(t) : nullptr;
}

std::string recordText(const Table& t, const char* rec) { return std::string(rec, static_cast<size_t>(t.recordLength())); }

TEST(RecordScan, GivesWhatGoGivesAndEndsWhereGoFails) {
  ScratchDir dir;
  Context ctx = quietContext();
  const std::string path = dir.path("NUMS.DBF");
  {
    auto t = makeNumbered(ctx, path, 2000, 'a');
    ASSERT_TRUE(t);
    ASSERT_EQ(d4close(t), 0);
  }
  std::vector<std::string> byGo;
  {
    auto t = d4open(ctx, path);
    ASSERT_TRUE(t);
    for (long r = 1; d4go(*t, r) == 0; ++r) byGo.push_back(recordText(*t, t->record()));
    ASSERT_EQ(d4close(t), 0);
  }
  ASSERT_EQ(byGo.size(), 2000u);

  auto t = d4open(ctx, path);
  ASSERT_TRUE(t);
  long r = 1;
  for (const char* rec; (rec = d4scan(*t, r)) != nullptr; ++r) {
    ASSERT_LE(r, 2000);
    ASSERT_EQ(recordText(*t, rec), byGo[static_cast<size_t>(r - 1)]) << "record " << r;
  }
  EXPECT_EQ(r, 2001);
  EXPECT_TRUE(d4eof(*t));  // the scan ends as d4go past the last record does
  EXPECT_EQ(d4scan(*t, 0), nullptr);
  // d4go still positions as always after a scan.
  ASSERT_EQ(d4go(*t, 1234), 0);
  EXPECT_EQ(f4str(*d4field(*t, "NUM")).substr(0, 4), "1234");
  ASSERT_EQ(d4close(t), 0);
}

TEST(RecordScan, PendingChangeIsWrittenBeforeTheScanGoesOn) {
  ScratchDir dir;
  Context ctx = quietContext();
  auto t = makeNumbered(ctx, dir.path("NUMS.DBF"), 300, 'a');
  ASSERT_TRUE(t);
  ASSERT_NE(d4scan(*t, 1), nullptr);
  ASSERT_NE(d4scan(*t, 2), nullptr);
  // Change record 3 through the record buffer, then scan it and the next ones.
  ASSERT_EQ(d4go(*t, 3), 0);
  f4assign(*d4field(*t, "TEXT"), "changed");
  const char* rec = d4scan(*t, 4);
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(std::string(rec + 1, 3), "4  ");
  rec = d4scan(*t, 3);
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(std::string(rec + 9, 7), "changed");
  ASSERT_EQ(d4close(t), 0);
}

// The block cache and the read-ahead window belong to the file: a Table object closed and
// opened again on another file must not answer with the first file's bytes.
TEST(RecordScan, ReopenedTableReadsTheNewFile) {
  ScratchDir dir;
  Context ctx = quietContext();
  for (const auto& [name, tag] : {std::pair{"FIRST.DBF", 'a'}, std::pair{"SECOND.DBF", 'b'}}) {
    auto t = makeNumbered(ctx, dir.path(name), 1500, tag);
    ASSERT_TRUE(t);
    ASSERT_EQ(d4close(t), 0);
  }
  Table t(ctx);
  ASSERT_EQ(t.openFile(dir.path("FIRST.DBF")), 0);
  ASSERT_NE(t.scanRecord(1), nullptr);  // fills the window
  ASSERT_EQ(t.go(2), 0);
  ASSERT_EQ(t.go(1400), 0);  // out of order: through the block cache
  ASSERT_EQ(t.close(), 0);

  ASSERT_EQ(t.openFile(dir.path("SECOND.DBF")), 0);
  for (long r : {1L, 2L, 1400L}) {
    ASSERT_EQ(t.go(r), 0);
    EXPECT_EQ(t.record()[9], 'b') << "record " << r;
  }
  ASSERT_EQ(t.close(), 0);
  ASSERT_EQ(t.openFile(dir.path("FIRST.DBF")), 0);
  for (long r = 1; r <= 1500; ++r) {
    const char* rec = t.scanRecord(r);
    ASSERT_NE(rec, nullptr);
    ASSERT_EQ(rec[9], 'a') << "record " << r;
  }
  ASSERT_EQ(t.close(), 0);
}

}  // namespace
