// A purge of VyrData hands out the new record numbers before it shows its result.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "db/busymarks.h"
#include "db/databasethread.h"
#include "platform/messages.h"
#include "tablefixture.h"

namespace vyr::db {
namespace {

using fixture::object;

// Records B and D are marked deleted, so a purge closes the gaps they leave. The hook gets a table
// indexed by old record number that holds the new number, or 0 for a removed record; entry 0
// belongs to no record.
TEST(PurgeRenumber, TheHookLearnsEachOldRecordsNewNumber) {
  fixture::TempDir dir;
  fixture::BoxRecorder boxes;
  const DatabasePaths paths{dir.file("VyrData.dbf"), dir.file("VyrLogf.dbf")};
  auto gone = [](fixture::Record r) {
    r["*"] = "";
    return r;
  };
  ASSERT_TRUE(fixture::makeTable(paths.objectTable, fixture::fieldDefs(ObjectFieldLayout),
                                 {object("A"), gone(object("B")), object("C"), gone(object("D")), object("E")},
                                 ObjectTags));
  ASSERT_TRUE(fixture::makeTable(paths.logTable, fixture::fieldDefs(LogFieldLayout),
                                 {{{"OBINDX", "A"}, {"*", ""}}}, LogTags));

  std::vector<std::vector<std::int32_t>> heard;
  setPurgeRenumberHook([&](const std::vector<std::int32_t>& numbers) { heard.push_back(numbers); });
  QueueSlot slot;
  ::testing::internal::CaptureStdout();
  std::thread worker([&] { databaseOpenThread(paths, slot); });
  while (!slot.published()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  for (int request : {MSG_PURGE_VYRLOGF, MSG_REINDEX_VYRDATA, MSG_PURGE_VYRDATA, MSG_PURGE_VYRDATA}) {
    // The mark is claimed and handed over before each post. The last check expects it to be clear,
    // so serving a request has to release it.
    busyMarks().tryClaim(kDatabaseBusy, 0).handOver();
    slot.post(request);
  }
  slot.post(UM_QUIT);
  // The hook fills heard without a lock, so heard is read only after the join.
  worker.join();
  ::testing::internal::GetCapturedStdout();
  // The hook refers to the local heard, so it is taken out before an ASSERT can leave the test.
  setPurgeRenumberHook(nullptr);

  // Only the purges of VyrData renumber; the second finds nothing left to remove.
  ASSERT_EQ(heard.size(), 2u);
  // C moves from 3 to 2 and E from 5 to 3.
  EXPECT_EQ(heard[0], (std::vector<std::int32_t>{0, 1, 0, 2, 0, 3}));
  // Three records are left and each keeps its number; the hook is still called.
  EXPECT_EQ(heard[1], (std::vector<std::int32_t>{0, 1, 2, 3}));
  EXPECT_FALSE(busyMarks().isSet(kDatabaseBusy));
}

}  // namespace
}  // namespace vyr::db
