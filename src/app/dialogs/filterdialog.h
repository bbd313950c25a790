// The "Database Filter" dialog (IDD_FILTER), shown as "Load Filter", "Display Filter" or "Query
// Filter": one dialog for the three object filters, each bound to its own program-wide
// record in the settings. Controls carry their identifiers as object names ("2451" ...).
//
//   vyr::app::openFilterDialog(vyr::app::FilterKind::Display, clientWindow)->show();
//
// Thread: main (GUI) thread only.
#pragma once

#include <QDialog>

#include "db/objectfilter.h"

class QCheckBox;
class QLineEdit;

namespace vyr::app {

enum class FilterKind { Load, Display, Query };

// The dialog's title and the profile key its record is saved under.
const char* filterTitle(FilterKind kind);
const char* filterKey(FilterKind kind);

class FilterDialog : public QDialog {
 public:
  // Builds the dialog filled from `record`; Ok reads the controls back into it.
  FilterDialog(FilterKind kind, settings::ObjectFilter& record, QWidget* owner = nullptr);

  FilterKind kind() const { return kind_; }
  // Dialog fill and read: the record's texts and switches to the controls, and back.
  void fill(const settings::ObjectFilter& filter);
  settings::ObjectFilter read() const;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void onOk();

  FilterKind kind_;
  settings::ObjectFilter& record_;
  QLineEdit* raLow_;
  QLineEdit* raHigh_;
  QLineEdit* decLow_;
  QLineEdit* decHigh_;
  QLineEdit* constellation_;
  QLineEdit* magnitude_;
  std::array<QCheckBox*, settings::kTypeGroupCount> groupOn_{};
  std::array<QLineEdit*, settings::kTypeGroupCount> groupMag_{};
};

// The three dialog procedures: a dialog bound to the settings' load, display or query filter,
// destroyed when it closes. Ok saves the record under "LoadFilter", "DisplayFilter" or
// "QueryFilter"; the load filter then says a restart is needed, the display filter asks for
// a redraw.
FilterDialog* openFilterDialog(FilterKind kind, QWidget* owner);

}  // namespace vyr::app
