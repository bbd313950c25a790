// The "Vyrlume Telescope Setup" dialog (2650): which link the telescope menu drives. The
// key-code controller on a serial port (2651), an LX200 mount on a serial port at a speed
// (2652), or a device of an INDI server (2653): host (2656), port (2657, 7624 unless
// changed) and the device (2658), which List Devices (2659) fills from what the server
// lists, without holding the window while it asks (2660 says how it went); with INDI the
// link of the run, the dialog asks as it opens.
//
// Ok checks what was typed (a serial port that names no device, a host or device left empty,
// a port out of range are named and the dialog stays), then stores the choice: "Mount" as a
// mount text and, for the key-code controller, "Com" (the port the Location dialog shows).
// The link takes it at its next Connect.
//
// Thread: GUI only.
#pragma once

#include <optional>
#include <string>

#include "app/dialogs/modelessdialog.h"
#include "scope/mountchoice.h"

class QComboBox;
class QLabel;
class QRadioButton;

namespace vyr::app {

// The choice the entries make, or the reason they make none.
struct SetupEntries {
  scope::MountLink link = scope::MountLink::Keys;
  std::string port, speed, host, indiPort, device;
};
struct SetupResult {
  std::optional<scope::MountChoice> choice;
  std::string problem;  // when there is no choice
};
SetupResult setupChoice(const SetupEntries& entries);

class TelescopeSetupDialog : public ModelessDialog {
 public:
  explicit TelescopeSetupDialog(QWidget* owner);

 private:
  void showLink();
  void listDevices();
  void onOk();
  SetupEntries entries() const;

  QRadioButton* keyCodes_;
  QRadioButton* lx200_;
  QRadioButton* indi_;
  QLineEdit* port_;
  QComboBox* speed_;
  QLineEdit* host_;
  QLineEdit* indiPort_;
  QComboBox* device_;
  QPushButton* list_;
  QLabel* status_;
};

}  // namespace vyr::app
