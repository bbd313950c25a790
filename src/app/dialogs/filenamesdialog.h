// The "Vyrlume Filenames" dialog (2100): the paths of the object table (2101, "VyrData"),
// the log table (2102, "VyrLogf") and the folder of observation images (2103, "VyrView"),
// up to 80 characters each. Ok stores the three, closes and says a restart is needed.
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
