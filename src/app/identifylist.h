// The identify list (dialog 2290, "Database Selection List") in its least form: the objects
// under the pointer of an identify double click, one line each with the name and the common
// name, and an Exit button. Closing it (Exit, Esc or the window's close) clears
// IdentifyListOpen and wipes the position marker.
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

#include "chart/catalog.h"

namespace vyr::app {

class ChartWindow;

// The lines the list shows for catalogue indices (entries of the object buffer): the name
// without its padding, blanks to a column, and the common name. Indices outside the kept
// objects are skipped.
std::vector<std::string> identifyListLines(const chart::Catalogue& cat,
                                           const std::vector<std::int32_t>& hits);

// Opens the list for the hits, owned by owner, modeless; onClosed runs when it is destroyed.
// Returns null when it could not be made.
QDialog* openIdentifyList(QWidget* owner, const std::vector<std::int32_t>& hits,
                          std::function<void()> onClosed);

// Installs identifyHooks(): the display list of the last chart (read under the PLOT mutex by
// the caller), and the opening of this list with the marker at the clicked point; closing
// the list clears identifyListOpen() and wipes the marker.
void installIdentifyList(ChartWindow* window);

}  // namespace vyr::app
