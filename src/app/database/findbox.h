// The find box (Database / Find..., Ctrl+F): a line to type a name in and the objects whose
// names match, listed as they are typed (db/namesearch.h: case and blanks do not count, whole
// names first, then names that start with the text, then names holding it). Enter centres the
// chart on the selected match, the first when none is selected; a double click on a match
// centres on it.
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

class QListWidget;

namespace vyr::app {

// The matches the find box lists: kept objects (not deleted) by DNAME1,
// DNAME2 and DCOMON, the best first, at most limit. GUI thread (the names change only there).
std::vector<const chart::CatalogObject*> findObjects(const chart::Catalogue& cat, const QString& text,
                                                     std::size_t limit);

// A match's line in the list: names, type, magnitude, constellation.
QString findLine(const chart::CatalogObject& object);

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
  std::vector<std::int32_t> records_;  // the listed objects' record numbers, row by row
};

}  // namespace vyr::app
