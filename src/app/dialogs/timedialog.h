// The "Vyrlume Date and Time" dialog (2550): the date and time the chart shows (2551), read
// and entered in the site's local time (2552, the default) or in universal time (2553); the
// site's zone is named beside it (2554). Ok sets the chart's clock to that instant (it goes
// on at the rate it had: held stays held); Now (2555) gives the chart back to the real clock;
// Cancel leaves it. A local time that does not exist at the site (the hour skipped when
// summer time starts) is refused with the field named, and the dialog stays open.
//
// Thread: GUI only.
#pragma once

#include <functional>

#include "app/dialogs/modelessdialog.h"

class QDateTimeEdit;
class QRadioButton;

namespace vyr::app {

class TimeDialog : public ModelessDialog {
 public:
  // afterChange runs after Ok or Now changed the chart's clock (the menu's check marks).
  TimeDialog(QWidget* owner, std::function<void()> afterChange);

 private:
  void showInstant(double instantSeconds);
  void onOk();
  void onNow();

  QDateTimeEdit* when_;
  QRadioButton* local_;
  QRadioButton* universal_;
  std::function<void()> afterChange_;
};

}  // namespace vyr::app
