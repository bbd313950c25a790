// The five program-wide busy marks that keep the database thread and the dialogs from using
// the tables at the same time, and keep the dialogs of one query in order. Each starts
// cleared. Every user takes marks the same way: tryClaim sets all the marks it asks for in
// one atomic step, unless a mark that refuses it is set, and hands back a guard that clears
// them when it goes out of scope. Work that outlives the guard (a detail dialog, a posted
// request, a list fill) takes the marks with handOver(), and its end clears them. No lock
// guards the tables themselves.
//
//   if (auto claim = vyr::db::busyMarks().tryClaim(vyr::db::kDatabaseBusy)) readTheRecord();
//   // the mark is clear again here; had it been set, nothing was read
//
// Which marks refuse which action (the rules):
//   a detail dialog opens        claims DatabaseBusy + ListBusy, refused by DatabaseBusy
//   a query's Ok                 claims QueryListOpen + DatabaseBusy + ListBusy + LogDetailOpen,
//                                refused by QueryListOpen, DatabaseBusy or LogDetailOpen
//   purge, reindex, a record     claim DatabaseBusy, refused by it
//   read for the identify list
//   a log detail opens           claims LogDetailOpen, refused by it
//
// Thread: any; the database thread clears marks the main thread handed over to it.
#pragma once

#include <atomic>
#include <cstdint>

namespace vyr::db {

using BusyMarkSet = std::uint32_t;

// Purge, reindex, the list fill or a detail dialog is using the tables.
inline constexpr BusyMarkSet kDatabaseBusy = 1u << 0;
// A selection list from the Query dialog is open.
inline constexpr BusyMarkSet kQueryListOpen = 1u << 1;
// A list is being filled or has a detail dialog open over it.
inline constexpr BusyMarkSet kListBusy = 1u << 2;
// A log detail dialog is open (or the query that may open one is being filled).
inline constexpr BusyMarkSet kLogDetailOpen = 1u << 3;
// The open log detail dialog appended its record when it opened; its Exit writes it back.
inline constexpr BusyMarkSet kNewLogEntry = 1u << 4;
inline constexpr BusyMarkSet kAllBusyMarks = (1u << 5) - 1;

class BusyMarks;

// The marks one claim set. Move-only; clears what it still holds when destroyed.
class [[nodiscard]] BusyClaim {
 public:
  BusyClaim() = default;
  BusyClaim(BusyClaim&& other) noexcept : owner_(other.owner_), marks_(other.marks_), granted_(other.granted_) {
    other.marks_ = 0;
    other.granted_ = false;
  }
  BusyClaim& operator=(BusyClaim&& other) noexcept;
  BusyClaim(const BusyClaim&) = delete;
  BusyClaim& operator=(const BusyClaim&) = delete;
  ~BusyClaim() { release(); }

  // True when the claim was granted.
  explicit operator bool() const { return granted_; }
  // The marks it holds: those it set (a mark that was set already stays its setter's).
  BusyMarkSet marks() const { return marks_; }
  // Clears the marks it holds now.
  void release();
  // Leaves the marks (all, or `some`) set for the work they were taken for, which clears
  // them at its end (BusyMarks::clear); the guard no longer holds them.
  void handOver(BusyMarkSet some = kAllBusyMarks) { marks_ &= ~some; }

 private:
  friend class BusyMarks;
  BusyClaim(BusyMarks* owner, BusyMarkSet marks) : owner_(owner), marks_(marks), granted_(true) {}
  BusyMarks* owner_ = nullptr;
  BusyMarkSet marks_ = 0;
  bool granted_ = false;
};

class BusyMarks {
 public:
  // Sets every mark of `marks` at once unless one of `refusedBy` is set (then an empty claim
  // and nothing changed). By default a claim is refused by any of its own marks.
  BusyClaim tryClaim(BusyMarkSet marks, BusyMarkSet refusedBy);
  BusyClaim tryClaim(BusyMarkSet marks) { return tryClaim(marks, marks); }

  // Whether any of the marks is set; whether all of them are.
  bool isSet(BusyMarkSet marks) const { return (bits_.load() & marks) != 0; }
  bool allSet(BusyMarkSet marks) const { return (bits_.load() & marks) == marks; }

  // Clears marks that were handed over (the end of the work they were taken for).
  void clear(BusyMarkSet marks) { bits_.fetch_and(~marks); }
  // Clears `marks` unless one of `unless` is set, in one step; false when it did not.
  bool clearUnless(BusyMarkSet marks, BusyMarkSet unless);

 private:
  std::atomic<BusyMarkSet> bits_{0};
};

// The program's marks.
BusyMarks& busyMarks();

}  // namespace vyr::db
