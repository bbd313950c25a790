// The whole program with an INDI mount, chosen for the run by --mount: Connect from the menu,
// the chart following the INDI telescope simulator in Telescope mode, a slew to M 42 after
// which the chart shows M 42 at its centre, Disconnect; the profile keeps its own link. A
// --mount text that is no mount ends the start with a message.
#include <gtest/gtest.h>

#include <QAction>
#include <fstream>
#include <sstream>
#include <string>

#include "app/window/mainwindow.h"
#include "chart/viewstate.h"
#include "gui/programrun.h"
#include "indiserver.h"
#include "programchecks.h"
#include "resources/resourceids.h"
#include "scope/mountchoice.h"
#include "scope/telescopesequences.h"
#include "scope/telescopethread.h"
#include "support/tempdir.h"

namespace vyr::app::testing {
namespace {

std::string fileText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(IndiInTheProgram, MountOptionConnectFollowSlewToM42AndDisconnect) {
  scope::testing::IndiServer server;
  ASSERT_TRUE(server.ready());
  const std::string mount = "indi://127.0.0.1:" + std::to_string(server.port()) + "/" +
                            scope::percentEncode(scope::testing::kSimulatorDevice);

  const auto run = [&](MainFrame& frame) {
    MainMenu& menu = frame.menu();
    chart::ViewState& view = chart::viewState();
    const QSize size = frame.chart()->size();
    const chart::CatalogObject* orion = named("Orion Nebula");
    ASSERT_TRUE(orion);

    menu.action(res::IDM_CONNECT)->trigger();
    ASSERT_TRUE(pumpUntil([&] { return menu.isEnabled(res::IDM_DISCONNECT); }, 60000));
    EXPECT_EQ(scope::telescopeLink().link, scope::MountLink::Indi);
    EXPECT_TRUE(menu.isEnabled(res::IDM_END));  // INDI parks
    // Telescope mode: the chart centre is the simulator's place, turned to J2000.0.
    ASSERT_TRUE(pumpUntil([&] {
      return view.mode.load() == chart::kModeTelescope && view.telescopeDecDegrees.load() > -89.0f &&
             statusLineShows(scope::telescopeReport());
    }, 60000));

    // The simulator's long gotos end short by their own duration; the second slew settles it.
    for (int slew = 0; slew < 2; ++slew) {
      ASSERT_TRUE(scope::slewTelescope(orion->raHours, orion->decDegrees));
      pumpUntil([&] { return server.switchState("EQUATORIAL_EOD_COORD", "_STATE") == "Busy"; }, 10000);
      ASSERT_TRUE(pumpUntil([&] { return server.switchState("EQUATORIAL_EOD_COORD", "_STATE") == "Ok"; }, 60000));
    }
    EXPECT_TRUE(pumpUntil([&] { return drawnAtCentre(orion, size); }, 30000));
    EXPECT_EQ(view.mode.load(), chart::kModeTelescope);

    menu.action(res::IDM_DISCONNECT)->trigger();
    EXPECT_TRUE(pumpUntil([&] { return menu.isEnabled(res::IDM_CONNECT); }, 30000));
  };

  const support::TempDir dir("vyr-indi-program");
  fillProgramFolder(dir.path().string(), telescopeTestProfile());
  const std::string profile = (dir.path() / "VYRLUME.INI").string();
  const std::string before = fileText(profile);
  const RunResult program = runProgramIn(dir.path().string(), run, {"--mount", mount});
  EXPECT_TRUE(program.windowShown);
  EXPECT_EQ(program.status, 0);
  EXPECT_TRUE(program.boxes.isEmpty()) << program.boxes.join("\n").toStdString();
  // The run's link stayed out of the profile.
  EXPECT_EQ(fileText(profile).find("Mount="), std::string::npos);
  EXPECT_NE(before.find("Com=COM1"), std::string::npos);
}

TEST(IndiInTheProgram, AMountTextThatIsNoMountEndsTheStart) {
  const support::TempDir dir("vyr-indi-program");
  fillProgramFolder(dir.path().string(), telescopeTestProfile());
  const RunResult program = runProgramIn(dir.path().string(), {}, {"--mount", "serial:COM1"});
  EXPECT_EQ(program.status, 1);
  EXPECT_FALSE(program.windowShown);
  ASSERT_EQ(program.boxes.size(), 1);
  EXPECT_TRUE(program.boxes[0].startsWith("Unknown mount \"serial:COM1\"")) << program.boxes[0].toStdString();
}

}  // namespace
}  // namespace vyr::app::testing
