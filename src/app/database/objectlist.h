// What the two object lists share, the selection list of a query (2350) and the identify
// list of a chart double click (2290): a header over a list box, and the buttons Exit, Center
// and Slew. Center and Slew take the first selected line, or line 0, and do nothing when that
// line stands for no object; a double click opens the object's detail dialog.
//
// Busy marks: a detail dialog opens only while DatabaseBusy is clear (so never a second one,
// and never while the database thread or a list fill uses the tables); while DatabaseBusy and
// ListBusy are both set the list does not close, and the focus goes to the open detail
// dialog if there is one.
//
// Thread: GUI only.
#pragma once

#include <optional>

#include "app/database/databasedialogbase.h"
#include "app/window/keptobjects.h"

namespace vyr::app {

struct ObjectListIds {
  int dialog, list, exit, center, slew;
};

class ObjectListDialog : public DatabaseDialog {
 public:
  ObjectListDialog(QWidget* owner, const ObjectListIds& ids, const char* header);

 protected:
  // The object a line stands for; nothing for a line without one (the end line).
  virtual std::optional<ListObject> objectOfLine(int row) const = 0;
  // Whether a double click on the line opens a detail dialog (a line may stand for an object
  // to centre on that has no record to show).
  virtual bool lineHasDetail(int) const { return true; }
  // Where the detail dialog goes.
  virtual Placement detailPlacement() const = 0;
  // Whether the list may close now (the marks' rule; a list may add its own).
  virtual bool mayClose() const;
  // Runs when a detail dialog is about to open from this list, with the marks set.
  virtual void detailOpening() {}

  void closeRequested() override;

  QListWidget* list_;

 private:
  void centreOrSlew(bool slew);
  void openDetail(int row);
};

}  // namespace vyr::app
