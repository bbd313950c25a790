/*
 * Lets the user edit the three stored paths, which the constructor copies from the settings into
 * entries and onOk() writes back together, changed or not. Cancel leaves the settings as they
 * were, because nothing is written before Ok.
 */
#include "app/dialogs/filenamesdialog.h"

#include <QLineEdit>
#include <QPushButton>

#include "platform/messagebox.h"
#include "resources/resourceids.h"
#include "settings/settings.h"

namespace vyr::app {

FilenamesDialog::FilenamesDialog(QWidget* owner) : ModelessDialog(res::IDD_FILENAMES, "Vyrlume Filenames", owner) {
  const settings::Settings& s = settings::programSettings();
  // One limit serves the three entries, taken from the settings so that the dialog and the stored
  // paths agree on it.
  constexpr int chars = static_cast<int>(settings::kMaxPathChars);
  objectTable_ = addEntry("VyrData", res::IDC_FILENAME_VYRDATA, chars);
  logTable_ = addEntry("VyrLogf", res::IDC_FILENAME_VYRLOGF, chars);
  imageDirectory_ = addEntry("VyrView", res::IDC_FILENAME_VYRVIEW, chars);
  objectTable_->setText(QString::fromStdString(s.objectTablePath));
  logTable_->setText(QString::fromStdString(s.logTablePath));
  imageDirectory_->setText(QString::fromStdString(s.imageDirectory));
  // Room for a whole path.
  objectTable_->setMinimumWidth(objectTable_->fontMetrics().averageCharWidth() * 50);

  connect(addButton("Ok", res::DID_OK), &QPushButton::clicked, this, [this] { onOk(); });
  connect(addButton("Cancel", res::DID_CANCEL), &QPushButton::clicked, this, [this] { reject(); });
}

void FilenamesDialog::onOk() {
  // The entries are read and stored before accept() closes the dialog; the notice comes last, when
  // the new paths are already in the settings.
  settings::writeFilenames(entryText(objectTable_), entryText(logTable_), entryText(imageDirectory_));
  accept();
  informationBox("Vyrlume Filenames",
                 "You have changed Vyrlume Filenames parameters.  You should restart Vyrlume to have them take effect.");
}

}  // namespace vyr::app
