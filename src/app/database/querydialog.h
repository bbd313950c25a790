// The "Database Query" dialog (IDD_QUERY): a search argument, a limit, one of the ten
// sequences and the switch IDC_QUERY_DELETED that lists the deleted objects instead. Its Ok
// stores the first three in the profile ("Query") and opens the selection list that the
// database thread fills; when a detail, a list or the database thread is in the way it says so.
//
//   new vyr::app::QueryDialog(chartWindow);   // Database/Query; the menu places and shows it
//
// Thread: GUI only.
#pragma once

#include <array>

#include "app/database/databasedialogbase.h"
#include "db/querylist.h"

class QCheckBox;
class QRadioButton;

namespace vyr::app {

class QueryDialog : public DatabaseDialog {
 public:
  explicit QueryDialog(QWidget* owner);

 protected:
  void closeRequested() override { destroyDialog(); }
  // Enter in the dialog is Ok: the search is what it is there for.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void onOk();

  QLineEdit* argument_;
  QLineEdit* limit_;
  QCheckBox* deleted_;
  std::array<QRadioButton*, db::kQuerySequences.size()> sequences_{};
};

}  // namespace vyr::app
