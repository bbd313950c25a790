// The "Lines Selection" (IDD_LINES) and "Names Selection" (IDD_NAMES) dialogs: one check box
// for each reference line or each kind of name (from IDC_CHECK_FIRST), and the buttons On
// (DID_ON) and Off (DID_OFF), which turn the lines or names on or off as a whole (the master switch, shown by
// the check mark of the menu item Lines... or Names...).
//
// However the dialog closes (On, Off, Esc or the window's close), the check boxes become
// their switches, the chart is asked for and "Display" is saved; only On and Off change the
// master switch. So Off with Meridian unchecked draws no lines and keeps the meridian off for
// the next On, and Esc applies the boxes but leaves the master switch as it was.
//
// Thread: GUI only.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "app/dialogs/modelessdialog.h"
#include "settings/displayswitches.h"

class QCheckBox;

namespace vyr::app {

struct DisplaySwitchesLayout {
  int dialogId;
  const char* title;
  settings::DisplaySwitch master;
  settings::DisplaySwitch firstSwitch;  // of the first check box; the others follow in order
  std::span<const char* const> boxTexts;
};

const DisplaySwitchesLayout& linesLayout();
const DisplaySwitchesLayout& namesLayout();

class DisplaySwitchesDialog : public ModelessDialog {
 public:
  // showMaster sets the menu item's check mark when On or Off is pressed.
  DisplaySwitchesDialog(const DisplaySwitchesLayout& layout, std::function<void(bool on)> showMaster,
                        QWidget* owner);

  void done(int result) override;

 private:
  const DisplaySwitchesLayout& layout_;
  std::function<void(bool)> showMaster_;
  std::vector<QCheckBox*> boxes_;
  std::optional<bool> master_;  // set by On or Off
  bool applied_ = false;
};

}  // namespace vyr::app
