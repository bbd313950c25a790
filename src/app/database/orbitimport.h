// "Database/Import Orbits...": asks for a file of Minor Planet Center element lines and
// imports it into the orbit table beside VyrData, all of it or, when a line is refused,
// nothing; the result (or the refused lines, by number) is shown in a message box.
//
// Thread: GUI only.
#pragma once

#include <string>

class QWidget;

namespace vyr::app {

void importOrbitsCommand(QWidget* owner);

// The import of one file and the text the box shows; for the command and its tests.
struct OrbitImportReport {
  bool imported = false;
  std::string text;
};
OrbitImportReport importOrbitFile(const std::string& elementsPath, const std::string& tablePath);

}  // namespace vyr::app
