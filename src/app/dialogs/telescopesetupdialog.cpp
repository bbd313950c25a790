/*
 * Lets the user pick one of three mount links, fill in its fields and store the result, and can
 * ask an INDI server for its device names. showLink() enables the fields that suit the checked
 * link. On Ok, entries() turns the controls into plain texts, setupChoice() judges them without
 * touching a widget, and onOk() writes the settings if a choice came back. listDevices() puts the
 * network query on a detached thread and posts the answer back through qApp, so the widgets are
 * used on the GUI thread alone.
 */
#include "app/dialogs/telescopesetupdialog.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <chrono>
#include <thread>

#include "platform/messagebox.h"
#include "resources/resourceids.h"
#include "scope/indimount.h"
#include "scope/serialport.h"
#include "settings/settings.h"

namespace vyr::app {
namespace {

constexpr const char* kTitle = "Vyrlume Telescope Setup";
constexpr auto kListWait = std::chrono::seconds(4);

// Accepts one to six digits and nothing else, neither sign nor space. The length limit keeps the
// value at 999999 or less, so the sum cannot overflow an int. "7624" builds up as 7, 76, 762,
// 7624, and leading zeros are harmless.
std::optional<int> wholeNumber(const std::string& text) {
  if (text.empty() || text.size() > 6) return std::nullopt;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

// Returns the widget with its own type, so creating, naming and assigning fit in one expression.
template <typename W>
W* named(W* widget, int id) {
  widget->setObjectName(QString::number(id));
  return widget;
}

}  // namespace

// Gives back either a choice or a problem text, never both. Fields that the chosen link does not
// use keep the defaults of MountChoice, and what was typed in them is not checked.
SetupResult setupChoice(const SetupEntries& e) {
  scope::MountChoice choice;
  choice.link = e.link;
  // Both serial links share the port check. The speed is read for LX200 alone, so a key-code
  // controller cannot fail on it.
  if (e.link != scope::MountLink::Indi) {
    if (!scope::portDevicePath(e.port)) {
      return {std::nullopt, "Serial Port \"" + e.port +
                                "\" names no serial port: enter COM1 to COM9, USB0 to USB9, ACM0 to ACM9 or a "
                                "device path."};
    }
    choice.port = e.port;
    if (e.link == scope::MountLink::Lx200) {
      const auto speed = wholeNumber(e.speed);
      if (!speed) return {std::nullopt, "Speed \"" + e.speed + "\" is no speed in bits per second."};
      choice.speed = *speed;
    }
    return {choice, {}};
  }
  // An empty host is refused, and so is one with a space, a slash or square brackets, which rules
  // out a pasted URL with a path.
  if (e.host.empty() || e.host.find_first_of(" /[]") != std::string::npos) {
    return {std::nullopt, "Host \"" + e.host + "\" names no computer: enter localhost, a name or an address."};
  }
  const auto port = wholeNumber(e.indiPort);
  // The test for a missing number comes first, so the value is not read when there is none. Both 0
  // and 65536 are refused.
  if (!port || *port < 1 || *port > 65535) {
    return {std::nullopt, "INDI Port \"" + e.indiPort + "\" is no port: enter 1 to 65535 (the server's own is 7624)."};
  }
  if (e.device.empty()) return {std::nullopt, "Device is empty: enter the mount's device name or List Devices."};
  choice.host = e.host;
  choice.indiPort = *port;
  choice.device = e.device;
  return {choice, {}};
}

TelescopeSetupDialog::TelescopeSetupDialog(QWidget* owner)
    : ModelessDialog(res::IDD_TELESCOPE_SETUP, kTitle, owner) {
  const settings::Settings s = settings::settingsSnapshot();
  const scope::MountChoice now = scope::effectiveMount(s.mount, s.site.telescopePort);

  auto* links = new QGroupBox(QStringLiteral("Link"), this);
  auto* linkColumn = new QVBoxLayout(links);
  keyCodes_ = named(new QRadioButton(QStringLiteral("~Key-code controller on a serial port").replace('~', '&'), links),
                    res::IDC_SETUP_KEY_CODES);
  lx200_ = named(new QRadioButton(QStringLiteral("~LX200 mount on a serial port").replace('~', '&'), links),
                 res::IDC_SETUP_LX200);
  indi_ = named(new QRadioButton(QStringLiteral("~INDI server").replace('~', '&'), links), res::IDC_SETUP_INDI);
  auto* group = new QButtonGroup(this);
  for (QRadioButton* b : {keyCodes_, lx200_, indi_}) {
    group->addButton(b);
    linkColumn->addWidget(b);
  }
  body()->addWidget(links);

  auto* form = new QFormLayout;
  body()->addLayout(form);
  port_ = named(new QLineEdit(this), res::IDC_SETUP_PORT);
  port_->setMaxLength(static_cast<int>(settings::kPortChars));
  form->addRow(QStringLiteral("Serial Port"), port_);
  speed_ = named(new QComboBox(this), res::IDC_SETUP_SPEED);
  for (int speed : scope::lx200Speeds()) speed_->addItem(QString::number(speed));
  form->addRow(QStringLiteral("Speed (bit/s)"), speed_);
  host_ = named(new QLineEdit(this), res::IDC_SETUP_HOST);
  host_->setMaxLength(120);
  form->addRow(QStringLiteral("Host"), host_);
  indiPort_ = named(new QLineEdit(this), res::IDC_SETUP_INDI_PORT);
  indiPort_->setMaxLength(5);
  form->addRow(QStringLiteral("INDI Port"), indiPort_);
  device_ = named(new QComboBox(this), res::IDC_SETUP_DEVICE);
  device_->setEditable(true);
  device_->setMinimumContentsLength(24);
  form->addRow(QStringLiteral("Device"), device_);
  list_ = named(new QPushButton(QStringLiteral("List &Devices"), this), res::IDC_SETUP_LIST_DEVICES);
  list_->setAutoDefault(false);
  status_ = named(new QLabel(this), res::IDC_SETUP_STATUS);
  status_->setWordWrap(true);
  form->addRow(list_, status_);

  // What the run uses now; the serial port of the key-code controller is the "Com" port.
  (now.link == scope::MountLink::Indi ? indi_ : now.link == scope::MountLink::Lx200 ? lx200_ : keyCodes_)
      ->setChecked(true);
  // With an INDI link the serial port shown is the site's "Com" port, so switching to a serial
  // link starts from that.
  port_->setText(QString::fromStdString(now.link == scope::MountLink::Indi ? s.site.telescopePort : now.port));
  // The list is not editable, so a speed that it lacks changes nothing and the first entry stays
  // selected.
  speed_->setCurrentText(QString::number(now.speed));
  host_->setText(QString::fromStdString(now.host));
  indiPort_->setText(QString::number(now.indiPort));
  device_->setEditText(QString::fromStdString(now.device));
  // Connected after the starting link was checked, so that first change does not reach showLink()
  // and it has to be called once by hand below. A later switch fires twice, for the button going
  // off and the one going on; showLink() sets everything afresh, so the repeat does no harm.
  for (QRadioButton* b : {keyCodes_, lx200_, indi_}) connect(b, &QRadioButton::toggled, this, [this] { showLink(); });
  connect(list_, &QPushButton::clicked, this, [this] { listDevices(); });
  showLink();
  // The server of the run is asked for its devices at once.
  if (now.link == scope::MountLink::Indi) listDevices();

  connect(addButton("Ok", res::DID_OK), &QPushButton::clicked, this, [this] { onOk(); });
  connect(addButton("Cancel", res::DID_CANCEL), &QPushButton::clicked, this, [this] { reject(); });
}

void TelescopeSetupDialog::showLink() {
  const bool indi = indi_->isChecked();
  port_->setEnabled(!indi);
  speed_->setEnabled(lx200_->isChecked());
  for (QWidget* w : std::initializer_list<QWidget*>{host_, indiPort_, device_, list_}) w->setEnabled(indi);
}

SetupEntries TelescopeSetupDialog::entries() const {
  SetupEntries e;
  e.link = indi_->isChecked() ? scope::MountLink::Indi
           : lx200_->isChecked() ? scope::MountLink::Lx200
                                 : scope::MountLink::Keys;
  e.port = entryText(port_);
  e.speed = speed_->currentText().toStdString();
  e.host = entryText(host_);
  e.indiPort = entryText(indiPort_);
  // The device box can be typed in, so surrounding spaces are cut off. A name of spaces alone
  // becomes empty and is refused by setupChoice().
  e.device = device_->currentText().trimmed().toStdString();
  return e;
}

void TelescopeSetupDialog::listDevices() {
  const std::string host = entryText(host_);
  const auto port = wholeNumber(entryText(indiPort_));
  if (host.empty() || !port || *port < 1 || *port > 65535) {
    status_->setText(QStringLiteral("Enter the server's host and port first."));
    return;
  }
  // Disabled while the question is out. The answer enables it again if INDI is still the checked
  // link.
  list_->setEnabled(false);
  status_->setText(QStringLiteral("Asking %1:%2 ...").arg(QString::fromStdString(host)).arg(*port));
  // The server is asked on a thread of its own; the answer comes back to this dialog if it
  // is still open.
  QPointer<TelescopeSetupDialog> self(this);
  // Host and port are captured by value because the thread may outlive the dialog. The guarded
  // pointer is just carried along here and not followed.
  std::thread([self, host, port = *port] {
    const auto devices = scope::listIndiDevices(host, port, kListWait);
    // Queued to the dialog's own thread; dropped with the dialog if it has closed.
    QMetaObject::invokeMethod(qApp, [self, devices, host, port] {
      // Tested on the GUI thread, where the dialog is also destroyed, so it cannot disappear
      // between this test and the lines that use it.
      if (!self) return;
      self->list_->setEnabled(self->indi_->isChecked());
      // No value means that no server answered, while an empty list means that one answered and
      // has no devices. The two get different messages.
      if (!devices) {
        self->status_->setText(QStringLiteral("No INDI server answers at %1:%2.").arg(QString::fromStdString(host)).arg(port));
        return;
      }
      // Saved first, because clear() also empties the edit text and the first item added can
      // replace it. The text is put back after the items are in; if nothing was typed, the first
      // listed device is offered.
      const QString typed = self->device_->currentText();
      self->device_->clear();
      for (const std::string& d : *devices) self->device_->addItem(QString::fromStdString(d));
      self->device_->setEditText(typed.isEmpty() && !devices->empty() ? QString::fromStdString(devices->front()) : typed);
      self->status_->setText(devices->empty() ? QStringLiteral("The server lists no device.")
                                              : QStringLiteral("%1 device(s) listed.").arg(devices->size()));
    }, Qt::QueuedConnection);
  }).detach();  // bounded by the server's time-out and kListWait; it touches nothing of the dialog
}

void TelescopeSetupDialog::onOk() {
  const SetupEntries e = entries();
  const SetupResult result = setupChoice(e);
  // Nothing has been written at this point, and the dialog stays open with the entries as they
  // were.
  if (!result.choice) {
    errorBox(result.problem);
    return;
  }
  // The key-code controller keeps its port in "Com", where the Location dialog shows it.
  const bool keys = result.choice->link == scope::MountLink::Keys;
  // For the key-code controller the typed port goes to "Com" and is cleared from the stored mount,
  // so it is kept in one place. An LX200 mount on USB0 keeps USB0 in its own record and leaves
  // "Com" as it was, and an INDI link leaves it alone too.
  const std::string com = keys ? result.choice->port : settings::programSettings().site.telescopePort;
  scope::MountChoice stored = *result.choice;
  if (keys) stored.port.clear();
  settings::writeMount(scope::mountText(stored), com);
  accept();
}

}  // namespace vyr::app
