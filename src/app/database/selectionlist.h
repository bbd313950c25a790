// The selection list of a query (dialog 2350, "Database Selection List"): the lines the
// database thread's fill hands over, in a fixed-pitch font under the column header, each
// data line with its VyrData record number, or marked as a body of the orbit table (Center
// and Slew go to its place, a double click opens nothing). At most one exists (QueryListOpen).
//
//   if (!vyr::app::openSelectionList(chartWindow)) { /* no database thread to fill it */ }
//
// Thread: GUI only; the fill runs on the database thread and its lines come back through
// postToGui.
#pragma once

#include <cstdint>
#include <vector>

#include "app/database/objectlist.h"
#include "db/querylist.h"

namespace vyr::app {

class SelectionList : public ObjectListDialog {
 public:
  explicit SelectionList(QWidget* owner);
  ~SelectionList() override;  // clears ListBusy and QueryListOpen

  // Asks the database thread for the fill, with the wait pointer shown until the lines are
  // in. False when no database thread takes requests.
  bool startFill();
  bool filling() const { return filling_; }

  // The open list, or null.
  static SelectionList* current();
  // After a purge has renumbered VyrData the open list's record numbers are stale: it closes.
  static void closeCurrent();

 protected:
  std::optional<ListObject> objectOfLine(int row) const override;
  // Not a body of the orbit table.
  bool lineHasDetail(int row) const override;
  Placement detailPlacement() const override { return {HorizontalSide::Right, VerticalSide::Top}; }
  // Not while its own fill runs.
  bool mayClose() const override { return !filling_ && ObjectListDialog::mayClose(); }

 private:
  void takeLines(const db::QueryListResult& result);

  bool filling_ = false;
  std::uint64_t fill_ = 0;  // which fill's lines this list waits for
};

// Creates the list centred on the main window and starts its fill; null (and no list) when
// the fill cannot be asked for.
SelectionList* openSelectionList(QWidget* owner);

}  // namespace vyr::app
