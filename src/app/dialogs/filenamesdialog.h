// The "Vyrlume Filenames" dialog (IDD_FILENAMES): the paths of the object table
// (IDC_FILENAME_VYRDATA, "VyrData"), the log table (IDC_FILENAME_VYRLOGF, "VyrLogf") and the
// folder of observation images (IDC_FILENAME_VYRVIEW, "VyrView"), up to 80 characters each. Ok stores the three, closes and says a restart is needed.
//
// Thread: GUI only.
#pragma once

#include "app/dialogs/modelessdialog.h"

namespace vyr::app {

class FilenamesDialog : public ModelessDialog {
 public:
  explicit FilenamesDialog(QWidget* owner);

 private:
  void onOk();

  QLineEdit* objectTable_;
  QLineEdit* logTable_;
  QLineEdit* imageDirectory_;
};

}  // namespace vyr::app
