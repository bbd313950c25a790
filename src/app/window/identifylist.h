// The identify list (dialog 2290, "Database Selection List"): the catalogue objects under
// the pointer of a chart double click, one line each under "Name1      Name2      Common
// Name", with Exit, Center and Slew, and a double click that opens the object's detail. A
// comet or minor planet of the orbit table drawn there has a line of its name, kind and place
// at the chart's time; Center and Slew go to that place, a double click opens nothing (it has
// no VyrData record).
// Closing it clears IdentifyListOpen and wipes the position marker. It leaves ListBusy as it
// found it: it clears the mark only where it set it itself (opening a detail) and nothing
// else uses the tables.
//
//   installIdentifyList(frame.chart());   // once, at start: fills identifyHooks()
//
// Thread: GUI only.
#pragma once

#include <QDialog>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/database/objectlist.h"
#include "chart/catalog.h"
#include "chart/orbitbodies.h"
#include "db/tables.h"

namespace vyr::app {

class ChartWindow;

// A line from the object in memory: the first 10 characters of its name at column 0 and its
// common name (at most 15) at column 22, each copied as a terminated text, so a text shorter
// than its room ends the line there.
std::string identifyLine(const chart::CatalogObject& object);
// A line from the object's record: DNAME1 (10 characters) at column 0, DNAME2 (10) at 11 and
// DCOMON (15) at 22.
std::string identifyLine(const db::ObjectFields& fields);
// A line of an orbit body: its name (21 characters) at column 0, "comet" or "minor planet" at
// 22, and its place (J2000.0) after the 37 columns of the others.
std::string identifyLine(const chart::OrbitMark& body);

class IdentifyList : public ObjectListDialog {
 public:
  // hits: indices of kept catalogue objects, or orbitReference(k) into orbits. Each line of
  // an object comes from its record when the tables are free, else from memory.
  IdentifyList(QWidget* owner, std::vector<std::int32_t> hits, std::vector<chart::DrawnOrbitMark> orbits,
               std::function<void()> onClosed);
  ~IdentifyList() override;

  // Where the list was placed: at the frame's left inner edge, at the top. A detail dialog
  // goes opposite it horizontally and on its side vertically.
  void setListSides(bool atLeft, bool atTop) {
    atLeft_ = atLeft;
    atTop_ = atTop;
  }

 protected:
  std::optional<ListObject> objectOfLine(int row) const override;
  bool lineHasDetail(int row) const override;
  Placement detailPlacement() const override {
    return {atLeft_ ? HorizontalSide::Right : HorizontalSide::Left, atTop_ ? VerticalSide::Top : VerticalSide::Bottom};
  }
  void detailOpening() override { setListBusy_ = true; }

 private:
  std::vector<std::int32_t> hits_;
  std::vector<chart::DrawnOrbitMark> orbits_;
  std::function<void()> onClosed_;
  bool atLeft_ = false;
  bool atTop_ = false;
  bool setListBusy_ = false;
};

// Opens the list for the hits, owned by owner, modeless; onClosed runs when it is destroyed.
// Null when no hit is a kept object or one of orbits.
IdentifyList* openIdentifyList(QWidget* owner, const std::vector<std::int32_t>& hits,
                               const std::vector<chart::DrawnOrbitMark>& orbits, std::function<void()> onClosed);

// Installs identifyHooks(): the display list of the last chart with its orbit bodies (read
// under the PLOT mutex by the caller, the bodies kept in identifyOrbitMarks()), and the opening of this list with the marker at the clicked point; closing
// the list clears identifyListOpen() and wipes the marker.
void installIdentifyList(ChartWindow* window);

}  // namespace vyr::app
