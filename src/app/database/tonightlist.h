// The Tonight list (dialog 2600, "Tonight"): the night at the site above a list of the objects
// that pass the query filter and reach a minimum altitude in the dark window, one line each
// (db::planLineText). A line acts as a line of the selection list: Center, Slew, and a double
// click opens the object's detail. Sorted by best time unless the Sort box says otherwise;
// "Not yet observed" keeps only the objects without log entries.
//
//   vyr::app::openTonightList(chartWindow);
//
// Thread: GUI only; the plan is computed on the GUI thread from a snapshot of the kept
// catalogue (taken under the plot mutex) and of the log (read while DatabaseBusy is clear).
#pragma once

#include <vector>

#include "app/database/objectlist.h"
#include "db/tonight.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace vyr::app {

// The instant the Tonight list plans for (UT Julian date): the chart's (ephem::chartInstant),
// so a night set on the chart is the night planned.
double tonightInstantJdUt();

class TonightList : public ObjectListDialog {
 public:
  explicit TonightList(QWidget* owner);
  ~TonightList() override;

  // Plans again for the current instant, site, query filter and controls.
  void refresh();

  // The open list, or null.
  static TonightList* current();

 protected:
  std::optional<ListObject> objectOfLine(int row) const override;
  Placement detailPlacement() const override { return {HorizontalSide::Right, VerticalSide::Top}; }
  // Not for a body of the orbit table: it has no VyrData record.
  bool lineHasDetail(int row) const override;

 private:
  void fillLines();

  QLabel* night_;
  QLineEdit* minAltitude_;
  QComboBox* sort_;
  QCheckBox* notObserved_;
  std::vector<db::PlanObject> objects_;
  db::Plan plan_;
};

// Creates the list centred on the main window, or raises the open one.
TonightList* openTonightList(QWidget* owner);

}  // namespace vyr::app
