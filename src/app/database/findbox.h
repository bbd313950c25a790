// The find box (Database / Find..., Ctrl+F): a line to type a name in and the objects whose
// names match, listed as they are typed (db/namesearch.h: case and blanks do not count, whole
// names first, then names that start with the text, then names holding it), the comets and
// minor planets of the orbit table among them. Enter centres the chart on the selected match,
// the first when none is selected (an orbit body at its place for the chart's time); a double
// click on a match centres on it.
//
//   auto* box = new vyr::app::FindBox(chartWindow);   // the menu places and shows it
//
// Thread: GUI only.
#pragma once

#include <QString>
#include <cstddef>
#include <vector>

#include "app/dialogs/modelessdialog.h"
#include "chart/catalog.h"
#include "ephem/mpcorbit.h"

class QListWidget;

namespace vyr::app {

// A match: a kept object, or a body of the orbit table.
struct FindMatch {
  const chart::CatalogObject* object = nullptr;
  const ephem::MpcOrbit* body = nullptr;
};

// The matches the find box lists: kept objects (not deleted) by DNAME1, DNAME2 and DCOMON,
// and the bodies by their names (db::orbitBodyNames), the best first, at most limit. GUI
// thread (the names change only there).
std::vector<FindMatch> findObjects(const chart::Catalogue& cat, const std::vector<ephem::MpcOrbit>& bodies,
                                   const QString& text, std::size_t limit);

// A match's line in the list: names, type, magnitude, constellation; a body's name and kind.
QString findLine(const chart::CatalogObject& object);
QString findLine(const ephem::MpcOrbit& body);

class FindBox : public ModelessDialog {
 public:
  explicit FindBox(QWidget* owner);

  // The most the list shows.
  static constexpr std::size_t kMaxMatches = 100;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void refill();
  void centreOn(int row);

  QLineEdit* text_;
  QListWidget* list_;
  // Row by row: the listed object's record number, or (record 0) the listed body.
  std::vector<std::int32_t> records_;
  std::vector<ephem::MpcOrbit> bodies_;  // row by row: the listed body (empty for an object)
};

}  // namespace vyr::app
