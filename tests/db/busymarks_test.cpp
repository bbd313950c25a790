// The busy marks: the claims of the program's actions against each other, each pair tried
// from two threads, and a crowd of threads racing for the same claim.
#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <thread>
#include <vector>

#include "db/busymarks.h"

namespace vyr::db {
namespace {

struct Action {
  const char* name;
  BusyMarkSet claims;
  BusyMarkSet refusedBy;
};
// The program's actions with their marks (the rules in busymarks.h).
constexpr Action kDetail{"a detail opens", kDatabaseBusy | kListBusy, kDatabaseBusy};
constexpr Action kQuery{"a query's Ok", kQueryListOpen | kDatabaseBusy | kListBusy | kLogDetailOpen,
                        kQueryListOpen | kDatabaseBusy | kLogDetailOpen};
constexpr Action kPurge{"a purge or reindex", kDatabaseBusy, kDatabaseBusy};
constexpr Action kLogDetail{"a log detail opens", kLogDetailOpen, kLogDetailOpen};

TEST(BusyMarks, OverlappingClaimsFromTwoThreads) {
  struct Case {
    Action holder;  // holds its claim on one thread
    Action second;  // tried meanwhile on another
    bool granted;
  };
  const Case cases[] = {
      {kDetail, kQuery, false},      // a query while a detail is open
      {kQuery, kPurge, false},       // a purge during a list fill
      {kDetail, kDetail, false},     // two details at once
      {kPurge, kDetail, false},      // a detail during a purge
      {kLogDetail, kQuery, false},   // a query while a log detail is open
      {kDetail, kLogDetail, true},   // the log detail over its object's detail
      {kLogDetail, kPurge, true},    // the log detail holds no table mark of its own
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.second.name) + " while " + c.holder.name);
    BusyMarks marks;
    std::barrier held(2);
    std::barrier tried(2);
    bool secondGranted = false;
    std::thread holder([&] {
      BusyClaim claim = marks.tryClaim(c.holder.claims, c.holder.refusedBy);
      EXPECT_TRUE(claim);
      held.arrive_and_wait();
      tried.arrive_and_wait();
    });
    std::thread second([&] {
      held.arrive_and_wait();
      BusyClaim claim = marks.tryClaim(c.second.claims, c.second.refusedBy);
      secondGranted = static_cast<bool>(claim);
      tried.arrive_and_wait();
    });
    holder.join();
    second.join();
    EXPECT_EQ(secondGranted, c.granted);
    // Both guards are gone: every mark is clear again, and the second claim is free.
    EXPECT_FALSE(marks.isSet(kAllBusyMarks));
    EXPECT_TRUE(marks.tryClaim(c.second.claims, c.second.refusedBy));
  }
}

TEST(BusyMarks, OneOfManyThreadsHoldsADetailClaimAtATime) {
  BusyMarks marks;
  constexpr int kThreads = 8, kRounds = 2000;
  std::atomic<int> holders{0}, most{0}, granted{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < kRounds; ++i) {
        if (BusyClaim claim = marks.tryClaim(kDetail.claims, kDetail.refusedBy)) {
          const int now = holders.fetch_add(1) + 1;
          int seen = most.load();
          while (now > seen && !most.compare_exchange_weak(seen, now)) {
          }
          ++granted;
          holders.fetch_sub(1);
        }
      }
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(most.load(), 1) << "never two details at once";
  EXPECT_GT(granted.load(), 0);
  EXPECT_FALSE(marks.isSet(kAllBusyMarks));
}

TEST(BusyMarks, HandedOverMarksStayUntilTheirWorkClearsThem) {
  BusyMarks marks;
  {
    BusyClaim claim = marks.tryClaim(kQuery.claims, kQuery.refusedBy);
    ASSERT_TRUE(claim);
    claim.handOver();  // the fill and the list take them
  }
  EXPECT_TRUE(marks.allSet(kQuery.claims));
  // The fill ends on the database thread, the list closes on the GUI thread.
  std::thread fill([&] { marks.clear(kLogDetailOpen | kDatabaseBusy | kListBusy); });
  fill.join();
  EXPECT_TRUE(marks.isSet(kQueryListOpen));
  EXPECT_FALSE(marks.tryClaim(kQuery.claims, kQuery.refusedBy)) << "one query list at a time";
  marks.clear(kQueryListOpen);
  EXPECT_TRUE(marks.tryClaim(kQuery.claims, kQuery.refusedBy));
}

TEST(BusyMarks, AClaimReleasesOnlyTheMarksItSet) {
  BusyMarks marks;
  BusyClaim fill = marks.tryClaim(kListBusy);  // a list's own mark
  ASSERT_TRUE(fill);
  {
    BusyClaim detail = marks.tryClaim(kDetail.claims, kDetail.refusedBy);
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail.marks(), kDatabaseBusy);
  }
  EXPECT_TRUE(marks.isSet(kListBusy)) << "the detail's end leaves the list's mark";
  EXPECT_FALSE(marks.isSet(kDatabaseBusy));
  EXPECT_FALSE(marks.clearUnless(kListBusy, kListBusy));
  EXPECT_TRUE(marks.clearUnless(kListBusy, kDatabaseBusy));
  EXPECT_FALSE(marks.isSet(kListBusy));
}

}  // namespace
}  // namespace vyr::db
