/*
 * Claims and conditional clears retry on one atomic word until no other thread has changed it
 * between test and write.
 */
#include "db/busymarks.h"

namespace vyr::db {

BusyClaim& BusyClaim::operator=(BusyClaim&& other) noexcept {
  if (this != &other) {
    release();
    owner_ = other.owner_;
    marks_ = other.marks_;
    granted_ = other.granted_;
    other.marks_ = 0;
    other.granted_ = false;
  }
  return *this;
}

void BusyClaim::release() {
  if (marks_ != 0 && owner_ != nullptr) owner_->clear(marks_);
  marks_ = 0;
}

BusyClaim BusyMarks::tryClaim(BusyMarkSet marks, BusyMarkSet refusedBy) {
  BusyMarkSet now = bits_.load();
  do {
    if ((now & refusedBy) != 0) return {};
  } while (!bits_.compare_exchange_weak(now, now | marks));
  // Only newly set marks belong to the claim: asking for DatabaseBusy and ListBusy with ListBusy
  // already set yields DatabaseBusy alone, so release leaves ListBusy standing.
  return {this, marks & ~now};
}

bool BusyMarks::clearUnless(BusyMarkSet marks, BusyMarkSet unless) {
  BusyMarkSet now = bits_.load();
  do {
    if ((now & unless) != 0) return false;
  } while (!bits_.compare_exchange_weak(now, now & ~marks));
  return true;
}

BusyMarks& busyMarks() {
  static BusyMarks marks;
  return marks;
}

}  // namespace vyr::db
