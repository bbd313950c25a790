// The "Export Chart" dialog (2700): the chart of the window as a finder chart for the page,
// a PDF, an SVG or a PNG, in the print style (white paper) or as shown, on A4 or Letter in
// either orientation, with the Telrad's rings, the fields of the profile's "Fields" key and
// rings around the objects the log holds. Save asks for the file and writes it.
//
// Thread: GUI only.
#pragma once

#include "app/dialogs/modelessdialog.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace vyr::app {

class ExportChartDialog : public ModelessDialog {
 public:
  explicit ExportChartDialog(QWidget* owner);

  // Writes the chart to path with the dialog's choices; the reason when it could not.
  std::string exportTo(const std::string& path);

 private:
  void onSave();

  QComboBox* format_;
  QComboBox* page_;
  QComboBox* style_;
  QCheckBox* telrad_;
  QCheckBox* fields_;
  QCheckBox* observed_;
  QLineEdit* title_;
};

}  // namespace vyr::app
