// The Telescope Setup dialog headless: it shows the link of the run, stores each choice as
// the profile's "Mount" (and "Com" for the key-code controller), refuses entries that cannot
// work with the entry named and nothing written, and fills the device list from a running
// INDI server without holding the window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <string>
#include <vector>

#include "../gui/menufixture.h"
#include "app/dialogs/telescopesetupdialog.h"
#include "indiserver.h"
#include "resources/resourceids.h"
#include "scope/mountchoice.h"
#include "settings/settings.h"
#include "support/eventwait.h"

namespace vyr::app {
namespace {

using fixture::BoxRecorder;
using fixture::control;
using fixture::ProgramProfile;

// The test profile with a "Mount" line.
std::string profileWith(const std::string& mount) {
  // An empty mount returns the fixture's text unchanged, which stands for a profile without the
  // key. Otherwise the line goes at the very end, so the fixture text has to end with a newline:
  // "keys" adds the single line Mount=keys.
  return std::string(fixture::kTestProfile) + (mount.empty() ? "" : "Mount=" + mount + "\n");
}

TEST(TelescopeSetupDialog, ShowsTheLinkOfTheRun) {
  {
    ProgramProfile profile;  // no Mount key: the key-code controller on Com
    QPointer<TelescopeSetupDialog> d = new TelescopeSetupDialog(nullptr);
    EXPECT_TRUE(control<QRadioButton>(d, res::IDC_SETUP_KEY_CODES)->isChecked());
    EXPECT_EQ(control<QLineEdit>(d, res::IDC_SETUP_PORT)->text().toStdString(),
              settings::programSettings().site.telescopePort);
    // The INDI fields belong to another link, so the host is disabled here, yet it and the port
    // already hold localhost and 7624.
    EXPECT_FALSE(control<QLineEdit>(d, res::IDC_SETUP_HOST)->isEnabled());
    EXPECT_EQ(control<QLineEdit>(d, res::IDC_SETUP_HOST)->text(), "localhost");
    EXPECT_EQ(control<QLineEdit>(d, res::IDC_SETUP_INDI_PORT)->text(), "7624");
    delete d;
  }
  // The mount text is taken apart into separate fields: ACM0, between the colon and the question
  // mark, belongs in the port field and 38400 in the speed box. The block above has ended the
  // first profile by now, so the two never overlap.
  ProgramProfile profile(profileWith("lx200:ACM0?speed=38400"));
  QPointer<TelescopeSetupDialog> d = new TelescopeSetupDialog(nullptr);
  EXPECT_TRUE(control<QRadioButton>(d, res::IDC_SETUP_LX200)->isChecked());
  EXPECT_EQ(control<QLineEdit>(d, res::IDC_SETUP_PORT)->text(), "ACM0");
  EXPECT_EQ(control<QComboBox>(d, res::IDC_SETUP_SPEED)->currentText(), "38400");
  delete d;
}

TEST(TelescopeSetupDialog, OkStoresTheChoiceAndRefusesWhatCannotWork) {
  // A row is either accepted or refused: exactly one of mountLine and problem is set, and the
  // trace below relies on that, since it prints whichever is there. A null comLine in an accepted
  // row means that Com has to keep the fixture's COM1.
  const struct {
    int link;
    const char *port, *speed, *host, *indiPort, *device;
    const char* mountLine;  // stored; nullptr: refused
    const char* comLine;
    const char* problem;  // the start of the refusal
  } cases[] = {
      {res::IDC_SETUP_KEY_CODES, "USB1", "9600", "", "", "", "Mount=keys", "Com=USB1", nullptr},
      {res::IDC_SETUP_LX200, "/dev/ttyUSB0", "19200", "", "", "", "Mount=lx200:/dev/ttyUSB0?speed=19200", nullptr,
       nullptr},
      {res::IDC_SETUP_INDI, "", "", "localhost", "7625", "EQMod Mount",
       "Mount=indi://localhost:7625/EQMod%20Mount", nullptr, nullptr},
      {res::IDC_SETUP_LX200, "TTY", "9600", "", "", "", nullptr, nullptr, "Serial Port \"TTY\" names no serial port"},
      {res::IDC_SETUP_INDI, "", "", "localhost", "0", "EQMod Mount", nullptr, nullptr, "INDI Port \"0\" is no port"},
      {res::IDC_SETUP_INDI, "", "", "", "7624", "EQMod Mount", nullptr, nullptr, "Host \"\" names no computer"},
      {res::IDC_SETUP_INDI, "", "", "localhost", "7624", "", nullptr, nullptr, "Device is empty"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mountLine ? c.mountLine : c.problem);
    ProgramProfile profile;
    // Taken before the dialog exists, so a write made by merely opening it would also show up in
    // the comparison after a refusal.
    const std::string before = profile.text();
    BoxRecorder boxes;
    QPointer<TelescopeSetupDialog> d = new TelescopeSetupDialog(nullptr);
    d->show();
    control<QRadioButton>(d, c.link)->setChecked(true);
    if (*c.port) control<QLineEdit>(d, res::IDC_SETUP_PORT)->setText(c.port);
    if (*c.speed) control<QComboBox>(d, res::IDC_SETUP_SPEED)->setCurrentText(c.speed);
    // For the port and speed above, an empty string means leave the field alone. The INDI rows set
    // all three fields even when empty, because an empty host and an empty device are among the
    // entries to be refused.
    if (c.link == res::IDC_SETUP_INDI) {
      control<QLineEdit>(d, res::IDC_SETUP_HOST)->setText(c.host);
      control<QLineEdit>(d, res::IDC_SETUP_INDI_PORT)->setText(c.indiPort);
      control<QComboBox>(d, res::IDC_SETUP_DEVICE)->setEditText(c.device);
    }
    control<QPushButton>(d, res::DID_OK)->click();
    if (c.mountLine) {
      // An accepted dialog closes and is deleted, which clears the QPointer; that is why this
      // branch has no delete of its own.
      EXPECT_TRUE(support::waitFor([&] { return d.isNull(); }, 10000));
      EXPECT_TRUE(boxes.texts().empty());
      EXPECT_TRUE(profile.has(c.mountLine)) << profile.text();
      EXPECT_TRUE(profile.has(c.comLine ? std::string(c.comLine) : "Com=COM1")) << profile.text();
      // What the next Connect takes.
      const settings::Settings s = settings::settingsSnapshot();
      // substr(6) strips "Mount=" and rfind with position 0 is a prefix test, so the lx200 row
      // expects a text starting with lx200:/dev/ttyUSB0?speed=19200. The key-code row stores only
      // "keys"; its port comes from Com, and effectiveMount joins the two into keys:USB1.
      EXPECT_EQ(scope::mountText(scope::effectiveMount(s.mount, s.site.telescopePort)).rfind(
                    c.link == res::IDC_SETUP_KEY_CODES ? "keys:USB1" : std::string(c.mountLine).substr(6), 0),
                0u);
    } else {
      ASSERT_EQ(boxes.texts().size(), 1u);
      EXPECT_EQ(boxes.texts()[0].rfind(c.problem, 0), 0u) << boxes.texts()[0];
      // After a refusal the dialog stays open for the entry to be mended, so the test has to
      // delete it itself.
      EXPECT_FALSE(d.isNull());
      EXPECT_EQ(profile.text(), before);
      delete d;
    }
  }
}

TEST(TelescopeSetupDialog, ListDevicesAsksTheServerWithoutHoldingTheWindow) {
  scope::testing::IndiServer server;
  ASSERT_TRUE(server.ready());
  ProgramProfile profile;
  QPointer<TelescopeSetupDialog> d = new TelescopeSetupDialog(nullptr);
  d->show();
  control<QRadioButton>(d, res::IDC_SETUP_INDI)->setChecked(true);
  control<QLineEdit>(d, res::IDC_SETUP_HOST)->setText("127.0.0.1");
  control<QLineEdit>(d, res::IDC_SETUP_INDI_PORT)->setText(QString::number(server.port()));
  auto* list = control<QPushButton>(d, res::IDC_SETUP_LIST_DEVICES);
  list->click();
  // Checked before any wait: the disabled button shows that the question is still pending, and it
  // is enabled again once the question is settled.
  EXPECT_FALSE(list->isEnabled());  // the window is back at once, the question still out
  auto* device = control<QComboBox>(d, res::IDC_SETUP_DEVICE);
  ASSERT_TRUE(support::waitFor([&] { return device->findText(scope::testing::kSimulatorDevice) >= 0; }, 30000))
      << control<QLabel>(d, res::IDC_SETUP_STATUS)->text().toStdString();
  // The device found is also put into the edit field, although the test never chose one.
  EXPECT_EQ(device->currentText(), scope::testing::kSimulatorDevice);
  EXPECT_TRUE(list->isEnabled());

  // A server that is not there is said so.
  const int port = server.port();
  // The port number is read before the kill, so the second question goes to the same address with
  // nobody listening there.
  server.kill();
  control<QLineEdit>(d, res::IDC_SETUP_INDI_PORT)->setText(QString::number(port));
  list->click();
  // A failed question adds no device to wait for, so the button coming back is the sign that the
  // status text is final.
  ASSERT_TRUE(support::waitFor([&] { return list->isEnabled(); }, 30000));
  EXPECT_TRUE(control<QLabel>(d, res::IDC_SETUP_STATUS)->text().startsWith("No INDI server answers"));
  delete d;
}

}  // namespace
}  // namespace vyr::app
