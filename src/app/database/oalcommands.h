// Database / Export Log (OAL)... and Import Log (OAL)...: the observing log written as an
// Open Astronomy Log 2.1 document for other programs, and such a document read into the log
// (all or nothing; the targets the object table lacks are added as new objects after a Yes).
// Both use the program's open tables while they hold DatabaseBusy, as the detail dialogs do.
//
// Thread: GUI only.
#pragma once

#include <string>

class QWidget;

namespace vyr::app {

// The menu commands: each asks for the file, does the work and says what it did.
void exportLogOalCommand(QWidget* owner);
void importLogOalCommand(QWidget* owner);

// The same without the file dialogs (tests): the message the command shows at its end.
std::string exportLogOal(const std::string& path);
// askNewObjects is asked, with their names, whether the targets the object table lacks are
// added as new objects or their observations skipped; Cancel imports nothing.
enum class NewObjectsAnswer { Add, Skip, Cancel };
std::string importLogOal(const std::string& path, NewObjectsAnswer (*askNewObjects)(const std::string& names));

}  // namespace vyr::app
