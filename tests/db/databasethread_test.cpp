#include "db/databasethread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "db/busymarks.h"
#include "db/tables.h"
#include "db/xbase/verify.h"
#include "platform/messages.h"
#include "support/crashpoint.h"
#include "tablefixture.h"

namespace vyr::db {
namespace {

using fixture::BoxRecorder;
using fixture::makeTable;
using fixture::object;
using fixture::Record;
using fixture::TempDir;

constexpr const char* kDataOpenError =
    "VyrData.dbf - Open error - Select \" Database/Filenames\" and restart Vyrlume";
constexpr const char* kLogOpenError =
    "VyrLogf.dbf - Open error - Select \" Database/Filenames\" and restart Vyrlume";
constexpr const char* kDataIndexMissing =
    "VyrData.mdx - Open error - Select \" Database/Reindex Data Files/VyrData\" to build indexes and continue";
constexpr const char* kLogIndexMissing =
    "VyrLogf.mdx - Open error - Select \" Database/Reindex Data Files/VyrLogf\" to build indexes and continue";

// The two tables of a test, the thread serving them, and what it showed and printed.
class DatabaseThreadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    paths_ = {dir_.file("VyrData.dbf"), dir_.file("VyrLogf.dbf")};
    DatabaseBusy = false;
  }

  bool makeObjects(const std::vector<Record>& records, bool withIndex = true) {
    return makeTable(paths_.objectTable, fixture::fieldDefs(ObjectFieldLayout), records,
                     withIndex ? std::span<const TagLayout>(ObjectTags) : std::span<const TagLayout>());
  }
  bool makeLog(const std::vector<Record>& records, bool withIndex = true) {
    return makeTable(paths_.logTable, fixture::fieldDefs(LogFieldLayout), records,
                     withIndex ? std::span<const TagLayout>(LogTags) : std::span<const TagLayout>());
  }

  // Starts the thread, posts the requests (each with DatabaseBusy set, as the menu does),
  // then UM_QUIT, and waits for the thread to end.
  void run(const std::vector<int>& requests = {}, bool capture = true) {
    if (capture) ::testing::internal::CaptureStdout();
    std::thread worker([this] { databaseOpenThread(paths_, slot_); });
    while (!slot_.published()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    for (int r : requests) {
      DatabaseBusy = true;
      slot_.post(r);
    }
    slot_.post(UM_QUIT);
    worker.join();
    if (capture) stdout_ = ::testing::internal::GetCapturedStdout();
  }

  // The names of the records in a table, in record order, deleted ones with a "*".
  std::vector<std::string> names(const std::string& path, const char* field) {
    xbase::Context ctx;
    xbase::code4init(ctx);
    auto t = xbase::d4open(ctx, path);
    std::vector<std::string> out;
    if (!t) return {"(no table)"};
    for (long r = 1; xbase::d4go(*t, r) == 0; ++r) {
      std::string s(xbase::f4str(*xbase::d4field(*t, field)));
      s.erase(s.find_last_not_of(' ') + 1);
      out.push_back((xbase::d4deleted(*t) ? "*" : "") + s);
    }
    xbase::d4close(t);
    return out;
  }

  std::vector<std::string> kept(const std::string& path) {
    std::vector<std::string> out;
    for (const std::string& n : names(path, "DNAME1"))
      if (n.empty() || n[0] != '*') out.push_back(n);
    return out;
  }

  // The keys of a tag, walked from the top.
  std::vector<std::string> walk(const std::string& path, const char* tag, const char* field) {
    xbase::Context ctx;
    xbase::code4init(ctx);
    auto t = xbase::d4open(ctx, path);
    if (!t || xbase::i4open(*t) == nullptr) return {"(no index)"};
    std::vector<std::string> out;
    xbase::d4tagSelect(*t, xbase::d4tag(*t, tag));
    for (int rc = xbase::d4top(*t); rc == 0; rc = xbase::d4skip(*t, 1)) {
      std::string s(xbase::f4str(*xbase::d4field(*t, field)));
      s.erase(s.find_last_not_of(' ') + 1);
      out.push_back(s);
    }
    xbase::d4close(t);
    return out;
  }

  // The object table's index, opened as the next start opens it, is there and agrees with the
  // records in every tag.
  void expectIndexVerifies(const std::string& what) {
    xbase::Context ctx;
    xbase::code4init(ctx);
    auto t = xbase::d4open(ctx, paths_.objectTable);
    ASSERT_TRUE(t) << what;
    ASSERT_NE(xbase::i4open(*t), nullptr) << what << ": no index";
    for (const xbase::TagCheck& c : xbase::verifyIndex(*t))
      EXPECT_TRUE(c.problems == 0 && c.error == 0)
          << what << ": tag " << c.tag << ": " << (c.details.empty() ? "" : c.details.front());
    xbase::d4close(t);
  }

  // The files in the test's folder.
  std::vector<std::string> files() const {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(paths_.objectTable).parent_path()))
      out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }

  TempDir dir_;
  DatabasePaths paths_;
  QueueSlot slot_;
  BoxRecorder boxes_;
  std::string stdout_;
};

TEST_F(DatabaseThreadTest, OpensBothTablesQuietly) {
  ASSERT_TRUE(makeObjects({object("M 1")}));
  ASSERT_TRUE(makeLog({{{"OBINDX", "M 1"}}}));
  run();
  EXPECT_TRUE(boxes_.boxes().empty());
  EXPECT_EQ(stdout_, "");
  EXPECT_FALSE(objectTable().isOpen());  // closed again on UM_QUIT
  EXPECT_FALSE(logTable().isOpen());
}

TEST_F(DatabaseThreadTest, MissingTablesAreReportedAndTheThreadRunsOn) {
  run({MSG_REINDEX_VYRDATA});
  const auto boxes = boxes_.boxes();
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0].kind, BoxKind::Error);
  EXPECT_EQ(boxes[0].text, kDataOpenError);
  EXPECT_EQ(boxes[1].text, kLogOpenError);
  // A later command on the table that never opened fails cleanly and frees the menu.
  EXPECT_EQ(boxes[2].text, "An error occured rebuilding VyrData indexes");
  EXPECT_FALSE(DatabaseBusy);
}

TEST_F(DatabaseThreadTest, TableLockedByAnotherUserGivesTheOpenError) {
  ASSERT_TRUE(makeObjects({object("M 1")}));
  ASSERT_TRUE(makeLog({}));
  xbase::Context other;
  xbase::code4init(other);
  other.holdExclusive = true;  // as maintenance that has the table alone does
  auto held = xbase::d4open(other, paths_.objectTable);
  ASSERT_TRUE(held);
  run();
  xbase::d4close(held);
  ASSERT_EQ(boxes_.texts(), std::vector<std::string>{kDataOpenError});
}

TEST_F(DatabaseThreadTest, DamagedTableGivesTheUndeterminedErrorWithItsCode) {
  { std::ofstream(paths_.objectTable) << "this is no table at all, just some text to fill a header....."; }
  ASSERT_TRUE(makeLog({}));
  run();
  ASSERT_EQ(boxes_.texts(), std::vector<std::string>{"VyrData.dbf -  Undermined Open Error"});
  EXPECT_NE(stdout_.find("VyrData.dbf = -"), std::string::npos) << stdout_;
}

// A file cut short (its header counts more records than it holds) opens with the records that
// are there, and the box names the file and the tool that checks it.
TEST_F(DatabaseThreadTest, TableCutShortIsReportedWithItsFileAndTheCheck) {
  for (const bool logCut : {false, true}) {
    ASSERT_TRUE(makeObjects({object("M 1"), object("M 2"), object("M 3")}));
    ASSERT_TRUE(makeLog({{{"OBINDX", "M 1"}}, {{"OBINDX", "M 2"}}}));
    const std::string& cut = logCut ? paths_.logTable : paths_.objectTable;
    // Into the last record: one record fewer is whole.
    std::filesystem::resize_file(cut, std::filesystem::file_size(cut) - 5);
    const std::size_t before = boxes_.boxes().size();
    run();
    const auto texts = boxes_.texts();
    // The index still holds the record cut off: it is offered for a reindex as well.
    ASSERT_EQ(texts.size(), before + 2) << logCut;
    EXPECT_EQ(texts[before], cut + " is damaged: 1 of the records its header counts are missing. Run \"" VYR_BINARY_DIR
                                   "/bin/vyrlume-db verify " + cut + "\" to check it.");
    EXPECT_EQ(texts[before + 1].rfind(logCut ? "VyrLogf.mdx does not match VyrLogf.dbf" : "VyrData.mdx does not match VyrData.dbf", 0), 0u)
        << texts[before + 1];
    EXPECT_NE(stdout_.find("records, the file holds"), std::string::npos) << stdout_;
  }
}

TEST_F(DatabaseThreadTest, MissingIndexesAreReportedAndReindexBuildsThem) {
  ASSERT_TRUE(makeObjects({object("M 2"), object("M 1")}, false));
  ASSERT_TRUE(makeLog({{{"OBINDX", "M 1"}, {"OBMES", "001"}}}, false));
  run({MSG_REINDEX_VYRDATA, MSG_REINDEX_VYRLOGF});
  const auto boxes = boxes_.boxes();
  ASSERT_EQ(boxes.size(), 4u);
  EXPECT_EQ(boxes[0].text, kDataIndexMissing);
  EXPECT_EQ(boxes[1].text, kLogIndexMissing);
  EXPECT_EQ(boxes[2].kind, BoxKind::Information);
  EXPECT_EQ(boxes[2].title, "Reindex Data Files");
  EXPECT_EQ(boxes[2].text, "Your VyrData indexes have been successfully rebuilt and loaded.");
  EXPECT_EQ(boxes[3].text, "Your VyrLogf indexes have been successfully rebuilt and loaded.");
  EXPECT_FALSE(DatabaseBusy);
  EXPECT_EQ(walk(paths_.objectTable, "DNAME1", "DNAME1"), (std::vector<std::string>{"M 1", "M 2"}));
  EXPECT_EQ(walk(paths_.logTable, "OBMES", "OBMES"), (std::vector<std::string>{"001"}));
}

TEST_F(DatabaseThreadTest, DamagedIndexLeavesAWorkingTableUntilReindex) {
  ASSERT_TRUE(makeObjects({object("M 1")}));
  ASSERT_TRUE(makeLog({}));
  {
    std::ofstream mdx(productionIndexPath(paths_.objectTable), std::ios::binary | std::ios::trunc);
    mdx << std::string(3000, '\xff');
  }
  run({MSG_REINDEX_VYRDATA});
  const auto texts = boxes_.texts();
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0], "VyrData.mdx -  Undermined Open Error");
  EXPECT_NE(stdout_.find("VyrData.mdx = -"), std::string::npos) << stdout_;
  EXPECT_EQ(texts[1], "Your VyrData indexes have been successfully rebuilt and loaded.");
  EXPECT_EQ(walk(paths_.objectTable, "DNAME1", "DNAME1"), std::vector<std::string>{"M 1"});
}

TEST_F(DatabaseThreadTest, PurgeRemovesOnlyDeletedRecordsAndRebuildsTheIndex) {
  Record gone = object("M 2");
  gone["*"] = "";
  ASSERT_TRUE(makeObjects({object("M 3"), gone, object("M 1")}));
  ASSERT_TRUE(makeLog({}));
  run({MSG_PURGE_VYRDATA, MSG_PURGE_VYRLOGF});
  const auto boxes = boxes_.boxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].title, "Purge Deleted Records");
  EXPECT_EQ(boxes[0].text, "Your VyrData indexes have been successfully rebuilt and loaded.");
  EXPECT_EQ(boxes[1].text, "Your VyrLogf indexes have been successfully rebuilt and loaded.");
  EXPECT_FALSE(DatabaseBusy);
  EXPECT_EQ(names(paths_.objectTable, "DNAME1"), (std::vector<std::string>{"M 3", "M 1"}));
  EXPECT_EQ(walk(paths_.objectTable, "DNAME1", "DNAME1"), (std::vector<std::string>{"M 1", "M 3"}));
}

// However far a purge or reindex gets before its writes stop (a full disk), every record not
// marked deleted is still in the table afterwards, with an index that agrees with it.
TEST_F(DatabaseThreadTest, InterruptedPurgeOrReindexLosesNoKeptRecord) {
  std::size_t failures = 0;
  for (int request : {MSG_PURGE_VYRDATA, MSG_REINDEX_VYRDATA}) {
    for (long writes = 0; writes < 20; ++writes) {  // past the purge's last step
      const std::size_t before = boxes_.boxes().size();
      Record gone = object("GONE");
      gone["*"] = "";
      ASSERT_TRUE(makeObjects({object("A"), gone, object("B"), object("C")}));
      ASSERT_TRUE(makeLog({}));
      xbase::setWriteFault(xbase::WriteFault::Fail, writes);
      run({request});
      xbase::setWriteFault(xbase::WriteFault::None, 0);
      EXPECT_EQ(kept(paths_.objectTable), (std::vector<std::string>{"A", "B", "C"}))
          << request << " after " << writes;
      expectIndexVerifies(std::to_string(request) + " after " + std::to_string(writes));
      EXPECT_FALSE(DatabaseBusy);
      const auto boxes = boxes_.boxes();
      ASSERT_EQ(boxes.size(), before + 1);
      if (boxes.back().text == "An error occured rebuilding VyrData indexes") ++failures;
    }
  }
  EXPECT_GT(failures, 0u);  // the stopped writes really cut some rebuilds short
}

// When the process dies in the middle (a crash or power cut at any write, sync, rename or
// removal), the next start finds VyrData and its index describing the same records, those of
// before or of after the purge, and asks for no reindex. The purge runs in a child of this
// process on these very tables, killed at each of its steps in turn until one run gets
// through. A table whose index was missing at start gets one before it is packed; a crash
// before that leaves it as it was, without one.
TEST_F(DatabaseThreadTest, CrashDuringPurgeLeavesTableAndIndexAgreeing) {
  Record gone = object("GONE");
  gone["*"] = "";
  const std::vector<std::string> before{"C", "*GONE", "A", "B"}, after{"C", "A", "B"};
  const std::string mdx = productionIndexPath(paths_.objectTable);
  for (const bool indexed : {true, false}) {
    const long steps = crashpoint::atEveryStep(
        [&] {
          ASSERT_TRUE(makeObjects({object("C"), gone, object("A"), object("B")}, indexed));
          if (!indexed) std::filesystem::remove(mdx);
          ASSERT_TRUE(makeLog({}));
        },
        [&] { run({MSG_PURGE_VYRDATA}, false); },
        [&](long step, bool finished) {
          const std::string what = (indexed ? "indexed, step " : "no index, step ") + std::to_string(step);
          const std::size_t shown = boxes_.boxes().size();
          run();  // the next start
          const std::vector<std::string> texts = boxes_.texts();
          const std::vector<std::string> news(texts.begin() + static_cast<std::ptrdiff_t>(shown), texts.end());
          const std::vector<std::string> records = names(paths_.objectTable, "DNAME1");
          const bool hasIndex = std::filesystem::exists(mdx);
          // Whatever the purge left beside the files, the next open finished or removed.
          std::vector<std::string> expectedFiles{"VyrData.dbf", "VyrData.mdx", "VyrLogf.dbf", "VyrLogf.mdx"};
          if (!hasIndex) expectedFiles.erase(expectedFiles.begin() + 1);
          EXPECT_EQ(files(), expectedFiles) << what;
          if (!hasIndex) {
            EXPECT_FALSE(indexed) << what;
            EXPECT_EQ(news, std::vector<std::string>{kDataIndexMissing}) << what;
            EXPECT_EQ(records, before) << what;
            return;
          }
          EXPECT_EQ(news, std::vector<std::string>{}) << what;
          if (finished) {
            EXPECT_EQ(records, after) << what;
          } else {
            EXPECT_TRUE(records == before || records == after) << what;
          }
          expectIndexVerifies(what);
          EXPECT_EQ(walk(paths_.objectTable, "DNAME1", "DNAME1"), (std::vector<std::string>{"A", "B", "C"})) << what;
        });
    // The pack writes the new table and index, the journal, and renames: many steps, and the
    // child died at each of them.
    EXPECT_GE(steps, 10) << indexed;
    if (HasFailure()) return;
  }
}

TEST_F(DatabaseThreadTest, QueryRequestRunsTheInstalledFillerOrNothing) {
  ASSERT_TRUE(makeObjects({object("M 1")}));
  ASSERT_TRUE(makeLog({}));
  run({UM_QUERY});  // no filler yet: ignored
  int filled = 0;
  setQueryListFiller([&] { filled += objectTable().isOpen() ? 1 : 100; });
  run({UM_QUERY, UM_QUERY});
  setQueryListFiller(nullptr);
  EXPECT_EQ(filled, 2);
}

}  // namespace
}  // namespace vyr::db
