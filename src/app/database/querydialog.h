// The "Database Query" dialog (2300): a search argument, a limit and one of the ten
// sequences. Its Ok stores them in the profile ("Query") and opens the selection list that
// the database thread fills.
//
//   new vyr::app::QueryDialog(chartWindow);   // Database/Query; the menu places and shows it
//
// Thread: GUI only.
#pragma once

#include <array>

#include "app/database/databasedialogbase.h"
#include "db/querylist.h"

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
  std::array<QRadioButton*, db::kQuerySequences.size()> sequences_{};
};

}  // namespace vyr::app
