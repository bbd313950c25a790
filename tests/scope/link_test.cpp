// The telescope link end to end over a real pseudo-terminal with vyrlume-scope-sim: Connect,
// the reports followed in Telescope mode, Begin with its prompts, a slew, Esc, End and
// Disconnect, byte for byte as the simulator received them; a port that does not exist; a
// device that vanishes; a port with nothing answering; reports in Manual mode that do not
// wait for a drawing.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "settings/settings.h"
#include "platform/messagebox.h"
#include "platform/messages.h"
#include "platform/msgqueue.h"
#include "platform/semaphores.h"
#include "platform/workers.h"
#include "scope/report.h"
#include "scope/telescopehooks.h"
#include "scope/telescopesequences.h"
#include "scope/telescopethread.h"
#include "fakechart.h"
#include "simulator.h"

namespace vyr::scope {
namespace {

using namespace std::chrono_literals;
using testing::Simulator;
using testing::FakeChart;
using testing::Connection;
using testing::eventually;

// The report columns 43-56 of a drawn report.
std::string positionColumns(const std::string& report) { return report.size() >= 57 ? report.substr(43, 14) : ""; }

TEST(TelescopeLink, ConnectBeginSlewStopEndDisconnectOverAPseudoTerminal) {
  FakeChart chart;
  chart.startDrawing();
  Simulator sim({"--start", "5.5", "22", "--rate", "60"});
  const std::string port = sim.devicePath();
  ASSERT_FALSE(port.empty());
  Connection connection(chart, port);

  // Connect: the port is set up, the chart follows, the reports move the telescope's place
  // and each is drawn.
  ASSERT_TRUE(eventually([&] { return chart.saw("follow"); }));
  ASSERT_TRUE(eventually([&] { return chart.at(5.5f, 22.0f); }));
  ASSERT_TRUE(eventually([&] { return positionColumns(chart.lastDrawn()) == "05:30.0 +22:00"; }));
  EXPECT_EQ(chart.events(), (std::vector<std::string>{"port open", "follow"}));
  EXPECT_EQ(telescopeReport().size(), kReportChars);

  // Begin at 03:07:09 UT on 1996-04-05 for +097:47:28 / +33:05:19, the prompts answered.
  beginTelescope(chart.hooks, {1996, 4, 5, 3, 7, 9}, "+097:47:28", "+33:05:19");
  EXPECT_EQ(chart.events(), (std::vector<std::string>{
                                "port open", "follow", "follow",
                                "Alignment: Adjust mechanical Alt/Az.\nClick ENTER to continue.",
                                "Alignment: Center star in eyepiece.\nClick ENTER to continue.", "manual"}));
  ASSERT_TRUE(sim.waitForCodeLines(7));
  const std::vector<std::string> begin{"0 8 3 1", "0 2 3 6 3 13 3 15 3 1", "15 12 3 7 3 11 1",
                                       "3 15 13 7 13 1", "6 6 3 11 1", "1", "1"};
  EXPECT_EQ(sim.codeLines(), begin);
  for (const char* note : {"# start", "# time 03:07:09", "# date 96-04-05", "# longitude +097:47",
                           "# latitude +33:05"}) {
    EXPECT_GE(sim.waitForLine(note), 0) << note;
  }

  // Back in Telescope mode, a slew from the selection list; the chart follows the telescope
  // to the place.
  chart.hooks.changeChartMode(ChartModeChange::FollowTelescope);
  ASSERT_TRUE(slewTelescope(5.5783f, -22.5f));
  EXPECT_GE(sim.waitForLine("0 12 3 3 11 6 7 13 1 10 5 5 6 3 1"), 0);
  EXPECT_GE(sim.waitForLine("# slew to 05:34.7 -22:30"), 0);
  EXPECT_TRUE(eventually([&] { return chart.at(5.578333f, -22.5f); }));
  EXPECT_TRUE(eventually([&] { return positionColumns(chart.lastDrawn()) == "05:34.7 -22:30"; }));

  // Esc, End, Disconnect.
  stopTelescope();
  EXPECT_GE(sim.waitForLine("0"), 0);
  endTelescope();
  EXPECT_GE(sim.waitForLine("0 4 1"), 0);
  EXPECT_GE(sim.waitForLine("# shutdown"), 0);
  disconnectTelescope(chart.hooks);
  EXPECT_TRUE(eventually([&] { return connection.ended(); }));
  EXPECT_TRUE(chart.saw("port closed"));
  EXPECT_TRUE(chart.saw("clock"));
  // The port closed: the simulator ends by itself.
  EXPECT_EQ(sim.waitForExit(), 0);
  const std::vector<std::string> after{"0 12 3 3 11 6 7 13 1 10 5 5 6 3 1", "0", "0 4 1"};
  std::vector<std::string> codes = sim.codeLines();
  codes.erase(codes.begin(), codes.begin() + static_cast<long>(begin.size()));
  EXPECT_EQ(codes, after);
}

TEST(TelescopeLink, BeginStopsAtALostLinkAtEachOfItsPrompts) {
  for (const char* lostAt : {kAdjustMountPrompt, kCentreStarPrompt}) {
    SCOPED_TRACE(lostAt);
    FakeChart chart;
    chart.startDrawing();
    Simulator sim({"--start", "1", "2"});
    Connection connection(chart, sim.devicePath());
    ASSERT_TRUE(eventually([&] { return chart.at(1.0f, 2.0f); }));
    // The adapter is pulled out while the prompt is open; the prompt is closed once the link
    // has noticed.
    const BoxHandler answering = setMessageBoxHandler([&](const BoxRequest& box) {
      chart.note(box.title + ": " + box.text);
      if (box.text == lostAt) {
        sim.terminate();
        EXPECT_TRUE(eventually([] { return !telescopeLink().up; }));
      }
      return BoxAnswer::Enter;
    });
    beginTelescope(chart.hooks, {1996, 4, 5, 3, 7, 9}, "+097:47:28", "+33:05:19");
    ASSERT_TRUE(eventually([&] { return connection.ended(); }));
    setMessageBoxHandler(answering);
    std::vector<std::string> expected{"port open", "follow", "follow",
                                      std::string(kAlignmentTitle) + ": " + kAdjustMountPrompt};
    if (lostAt == kCentreStarPrompt) expected.push_back(std::string(kAlignmentTitle) + ": " + kCentreStarPrompt);
    for (const char* end : {"port closed", "clock"}) expected.emplace_back(end);
    expected.push_back("Error!: " + std::string(kConnectionLost) + sim.devicePath());
    // No prompt after the lost link, and no Manual mode "at the telescope".
    EXPECT_EQ(chart.events(), expected);
  }
}

TEST(TelescopeLink, APortThatDoesNotExistIsReportedAndConnectTriesAgain) {
  FakeChart chart;
  for (int attempt = 0; attempt < 2; ++attempt) {
    Connection connection(chart, "/dev/vyrlume-no-such-port");
    ASSERT_TRUE(eventually([&] { return connection.ended(); }));
  }
  EXPECT_EQ(chart.events(), (std::vector<std::string>{"Error!: Unable to Open /dev/vyrlume-no-such-port",
                                                      "Error!: Unable to Open /dev/vyrlume-no-such-port"}));
  Connection unknown(chart, "LPT1");
  ASSERT_TRUE(eventually([&] { return unknown.ended(); }));
  EXPECT_TRUE(chart.saw("Error!: Unable to Open LPT1"));
}

TEST(TelescopeLink, AVanishedDeviceEndsTheLinkAsDisconnectWouldAndConnectWorksAgain) {
  FakeChart chart;
  chart.startDrawing();
  {
    Simulator sim({"--start", "1", "2"});
    Connection connection(chart, sim.devicePath());
    ASSERT_TRUE(eventually([&] { return chart.at(1.0f, 2.0f); }));
    sim.terminate();  // the adapter is pulled out
    ASSERT_TRUE(eventually([&] { return connection.ended(); }));
    const std::vector<std::string> events = chart.events();
    ASSERT_EQ(events.size(), 5u);
    EXPECT_EQ(events[2], "port closed");
    EXPECT_EQ(events[3], "clock");
    EXPECT_EQ(events[4], "Error!: " + std::string(kConnectionLost) + sim.devicePath());
    // The last good place stays.
    EXPECT_TRUE(chart.at(1.0f, 2.0f));
  }
  Simulator again({"--start", "3", "4"});
  Connection connection(chart, again.devicePath());
  EXPECT_TRUE(eventually([&] { return chart.at(3.0f, 4.0f); }));
}

// A serial line with nothing on it: a pseudo-terminal whose master side stays silent until
// the test writes a report into it (the controller switched on late).
struct SilentLine {
  SilentLine() {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master >= 0 && grantpt(master) == 0 && unlockpt(master) == 0) slave = ptsname(master);
    termios line{};
    tcgetattr(master, &line);
    cfmakeraw(&line);
    tcsetattr(master, TCSANOW, &line);
  }
  ~SilentLine() {
    if (master >= 0) ::close(master);
  }
  bool send(const std::string& bytes) const {
    return ::write(master, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  }
  int master = -1;
  std::string slave;
};

TEST(TelescopeLink, ASilentPortKeepsTheChartWhereItWasSaysSoOnceAndStillFollowsALateController) {
  FakeChart chart;
  chart.hooks.chartCentreDecDegrees = [] { return 33.5f; };
  chart.startDrawing();
  SilentLine line;
  ASSERT_FALSE(line.slave.empty());
  Connection connection(chart, line.slave);

  // Telescope mode without a report: the telescope is taken to be at the chart's centre, not
  // at the south pole, and the status line has no stale report to show.
  ASSERT_TRUE(eventually([&] { return chart.saw("follow"); }));
  EXPECT_TRUE(chart.at(7.25f, 33.5f));
  EXPECT_EQ(telescopeReport(), "");
  const std::string silent = "tell: " + std::string(kNoReports) + line.slave + kNoReportsHint;
  ASSERT_TRUE(eventually([&] { return chart.saw(silent); }));
  EXPECT_TRUE(telescopeLink().up);
  EXPECT_TRUE(chart.at(7.25f, 33.5f));

  // The controller is switched on: its first report moves the chart.
  std::string report(43, ' ');
  report += "05:34.7 +22:01";
  report.resize(kReportChars, ' ');
  ASSERT_TRUE(line.send(report));
  ASSERT_TRUE(eventually([&] { return chart.at(5.578333f, 22.016667f); }));
  EXPECT_TRUE(eventually([&] { return positionColumns(chart.lastDrawn()) == "05:34.7 +22:01"; }));

  disconnectTelescope(chart.hooks);
  ASSERT_TRUE(eventually([&] { return connection.ended(); }));
  const std::vector<std::string> events = chart.events();
  EXPECT_EQ(std::count(events.begin(), events.end(), silent), 1);
  EXPECT_TRUE(chart.saw("clock"));
  EXPECT_TRUE(chart.at(5.578333f, 22.016667f));
}

TEST(TelescopeLink, ADisconnectBeforeAnyReportLeavesTheChartWhereItWas) {
  FakeChart chart;
  chart.hooks.chartCentreDecDegrees = [] { return -12.0f; };
  SilentLine line;
  ASSERT_FALSE(line.slave.empty());
  Connection connection(chart, line.slave);
  ASSERT_TRUE(eventually([&] { return chart.saw("follow"); }));
  disconnectTelescope(chart.hooks);
  ASSERT_TRUE(eventually([&] { return connection.ended(); }));
  EXPECT_TRUE(chart.saw("clock"));
  EXPECT_TRUE(chart.at(7.25f, -12.0f));
}

TEST(TelescopeLink, OutsideTelescopeModeReportsAndCommandsDoNotWaitForADrawing) {
  // No drawing ever posts VLOGSEM here. In Manual mode the reports go on moving the telescope
  // place and a command goes out within a polling period or two, not after a 5 s time-out.
  FakeChart chart;
  Simulator sim({"--start", "1", "2", "--rate", "10"});
  Connection connection(chart, sim.devicePath());
  ASSERT_TRUE(eventually([&] { return chart.saw("follow"); }));
  chart.following = false;
  semaphores().vlog.reset();
  ASSERT_TRUE(slewTelescope(1.0f, 20.0f));
  ASSERT_GE(sim.waitForLine("# slew to 01:00.0 +20:00", 1, 2s), 0);
  const int before = chart.positions.load();
  EXPECT_TRUE(eventually([&] { return chart.at(1.0f, 20.0f); }, 5s));
  EXPECT_GE(chart.positions.load() - before, 3);
  const auto sent = std::chrono::steady_clock::now();
  stopTelescope();
  EXPECT_GE(sim.waitForLine("0", 1, 2s), 0);
  EXPECT_LT(std::chrono::steady_clock::now() - sent, 2s);
}

TEST(TelescopeLink, ASlewOutOfRangeIsRefusedAndNothingIsSent) {
  FakeChart chart;
  chart.startDrawing();
  Simulator sim;
  Connection connection(chart, sim.devicePath());
  ASSERT_TRUE(eventually([&] { return chart.saw("follow"); }));
  EXPECT_FALSE(slewTelescope(100.68f, 0.0f));
  EXPECT_FALSE(slewTelescope(5.0f, 95.0f));
  EXPECT_TRUE(chart.saw(std::string("Error!: ") + kSlewOutOfRange));
  stopTelescope();
  ASSERT_GE(sim.waitForLine("0"), 0);
  EXPECT_EQ(sim.codeLines(), std::vector<std::string>{"0"});
}

}  // namespace
}  // namespace vyr::scope
