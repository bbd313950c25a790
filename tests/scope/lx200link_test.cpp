// The LX200 link end to end over a pseudo-terminal with vyrlume-scope-sim --protocol lx200:
// the exact commands of Connect (with the switch to high precision), Slew, Esc, the sync of
// Align and Begin's site and time, each checked as the simulator received it; a refused
// slew; End, which LX200 cannot do, refused in words; and a mount that answers nothing, one
// that cuts replies short and a line with noise on it.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "ephem/ephemstate.h"
#include "fakechart.h"
#include "scope/lx200mount.h"
#include "scope/lx200protocol.h"
#include "scope/mountframe.h"
#include "scope/telescopesequences.h"
#include "simulator.h"

namespace vyr::scope {
namespace {

using namespace std::chrono_literals;
using testing::Connection;
using testing::eventually;
using testing::FakeChart;
using testing::Simulator;

// 2026 January 1, 0h UT: the link's clock in these tests, so the places of date are fixed.
constexpr double kJdUt = 2461041.5;
const SkyPlace kM42{5.0 + 35.0 / 60 + 17.3 / 3600, -(5.0 + 23.0 / 60 + 28.0 / 3600)};

MountChoice lx200On(const std::string& port) {
  MountChoice choice;
  choice.link = MountLink::Lx200;
  choice.port = port;
  return choice;
}

SkyPlace ofDate(SkyPlace j2000) {
  ephem::EphemerisState state;
  return placeOfDate(j2000, kJdUt, state);
}

SkyPlace ofJ2000(SkyPlace date) {
  ephem::EphemerisState state;
  return placeOfJ2000(date, kJdUt, state);
}

// The chart's telescope place within the mount's one second of precision.
bool near(const FakeChart& chart, SkyPlace j2000) {
  return std::fabs(chart.raHours.load() - j2000.raHours) < 4e-4 &&
         std::fabs(chart.decDegrees.load() - j2000.decDegrees) < 6e-4;
}

void useFixedClock(FakeChart& chart) {
  chart.hooks.universalJulianDate = [] { return kJdUt; };
  chart.hooks.chartCentreRaHours = [] { return 7.25f; };
  chart.hooks.chartCentreDecDegrees = [] { return 10.5f; };
}

// The lines logged from `from` on, in order, each after the one before; -1 when one is missing.
int inOrder(Simulator& sim, const std::vector<std::string>& lines, int from = 1) {
  for (const std::string& line : lines) {
    from = sim.waitForLine(line, static_cast<std::size_t>(from), 20s);
    if (from < 0) return -1;
    ++from;
  }
  return from;
}

TEST(Lx200Link, ConnectSlewStopSyncAndBeginSendTheirExactCommands) {
  FakeChart chart;
  useFixedClock(chart);
  chart.startDrawing();
  Simulator sim({"--protocol", "lx200", "--start", "5.5", "22", "--rate", "3"});
  const std::string port = sim.devicePath();
  ASSERT_FALSE(port.empty());
  Connection connection(chart, lx200On(port));

  // Connect: the position asked in low precision, the switch to high, the declination; then
  // the reports in high precision move the chart's telescope to the place of J2000.0.
  ASSERT_TRUE(eventually([&] { return chart.saw("follow"); }));
  ASSERT_TRUE(sim.waitForCodeLines(5, 20s));
  const std::vector<std::string> first = sim.codeLines();
  EXPECT_EQ(std::vector<std::string>(first.begin(), first.begin() + 5),
            (std::vector<std::string>{":GR#", ":U#", ":GD#", ":GR#", ":GD#"}));
  EXPECT_GE(sim.waitForLine("# high precision"), 0);
  EXPECT_TRUE(eventually([&] { return near(chart, ofJ2000({5.5, 22.0})); }));
  EXPECT_EQ(chart.events(), (std::vector<std::string>{"port open", "follow"}));
  EXPECT_FALSE(chart.abilities().end);

  // Slew to M 42: its place of date, in the mount's high precision, then the move.
  const SkyPlace m42 = ofDate(kM42);
  ASSERT_TRUE(slewTelescope(static_cast<float>(kM42.raHours), static_cast<float>(kM42.decDegrees)));
  const int slewed = inOrder(sim, {lx200TargetRa(m42.raHours, true), lx200TargetDec(m42.decDegrees, true), ":MS#"});
  ASSERT_GT(slewed, 0);
  EXPECT_GE(sim.waitForLine("# slew to 05:36.6 -05:22", static_cast<std::size_t>(slewed)), 0);

  // Esc during the slew (27 degrees at 3 degrees a second): :Q# and the motion stops short.
  ASSERT_TRUE(eventually([&] { return chart.decDegrees.load() < 20.0f; }));
  stopTelescope();
  const int stopped = inOrder(sim, {":Q#", "# stop"}, slewed);
  ASSERT_GT(stopped, 0);
  const float haltedDec = chart.decDegrees.load();
  EXPECT_GT(haltedDec, -4.0f);

  // Align: the mount is told it points at the chart centre; the reports then say so.
  alignTelescope(chart.hooks);
  const SkyPlace centre = ofDate({7.25, 10.5});
  const int synced = inOrder(sim, {lx200TargetRa(centre.raHours, true), lx200TargetDec(centre.decDegrees, true),
                                   ":CM#"}, stopped);
  ASSERT_GT(synced, 0);
  EXPECT_TRUE(eventually([&] { return near(chart, {7.25, 10.5}); }));

  // Begin: the site and the universal time, without the key-code prompts.
  beginTelescope(chart.hooks, {1996, 4, 5, 3, 7, 9}, "+097:47:28", "+33:05:19");
  EXPECT_GT(inOrder(sim, {":St+33*05#", ":Sg097*47#", ":SG+00.0#", ":SL03:07:09#", ":SC04/05/96#"}, synced), 0);
  EXPECT_GE(sim.waitForLine("# date 04/05/96"), 0);

  // End: LX200 has no park; said in words, nothing sent.
  endTelescope();
  EXPECT_TRUE(chart.saw("Error!: " + unsupportedText(MountAction::End, MountLink::Lx200)));

  disconnectTelescope(chart.hooks);
  EXPECT_TRUE(eventually([&] { return connection.ended(); }));
  EXPECT_TRUE(chart.saw("port closed"));
  EXPECT_EQ(sim.waitForExit(), 0);
  for (const std::string& event : chart.events()) EXPECT_EQ(event.rfind("tell: ", 0), std::string::npos) << event;
}

TEST(Lx200Link, TheMountsRefusalIsShownInItsOwnWords) {
  FakeChart chart;
  useFixedClock(chart);
  chart.startDrawing();
  Simulator sim({"--protocol", "lx200", "--start", "5.5", "22", "--horizon", "0"});
  Connection connection(chart, lx200On(sim.devicePath()));
  ASSERT_TRUE(eventually([&] { return chart.saw("follow"); }));
  ASSERT_TRUE(slewTelescope(static_cast<float>(kM42.raHours), static_cast<float>(kM42.decDegrees)));
  EXPECT_TRUE(eventually([&] { return chart.saw(std::string("tell: ") + kLx200SlewRefused + "Object Below Horizon "); }));
  EXPECT_GE(sim.waitForLine("# refused: below the horizon"), 0);
}

TEST(Lx200Link, SilenceTruncatedRepliesAndNoiseNeitherBlockNorMoveTheTelescopeWrongly) {
  {
    // Nothing answers: Connect says so and the link ends.
    FakeChart chart;
    Simulator sim({"--protocol", "lx200", "--fault", "silent"});
    Connection connection(chart, lx200On(sim.devicePath()));
    ASSERT_TRUE(eventually([&] { return connection.ended(); }));
    EXPECT_EQ(chart.events(), std::vector<std::string>{"Error!: " + std::string(kLx200NoAnswer) + sim.devicePath()});
    EXPECT_FALSE(telescopeLink().up);
  }
  for (const char* fault : {"truncate", "noise"}) {
    SCOPED_TRACE(fault);
    FakeChart chart;
    useFixedClock(chart);
    chart.startDrawing();
    std::vector<SkyPlace> seen;
    std::mutex seenMutex;
    chart.hooks.setTelescopePosition = [&](float ra, float dec) {
      chart.raHours = ra;
      chart.decDegrees = dec;
      ++chart.positions;
      std::lock_guard lock(seenMutex);
      seen.push_back({ra, dec});
    };
    Simulator sim({"--protocol", "lx200", "--fault", fault, "--start", "5.5", "22", "--rate", "20"});
    Connection connection(chart, lx200On(sim.devicePath()));
    ASSERT_TRUE(eventually([&] { return chart.saw("follow") && chart.positions.load() >= 3; }));
    // Every position taken was the mount's true one (the first is the preset at the pole).
    {
      std::lock_guard lock(seenMutex);
      const SkyPlace start = ofJ2000({5.5, 22.0});
      for (std::size_t i = 1; i < seen.size(); ++i) {
        EXPECT_NEAR(seen[i].raHours, start.raHours, 4e-4) << i;
        EXPECT_NEAR(seen[i].decDegrees, start.decDegrees, 6e-4) << i;
      }
    }
    // A command is taken at once even while a reply is overdue, and goes out whole.
    const auto sent = std::chrono::steady_clock::now();
    ASSERT_TRUE(slewTelescope(static_cast<float>(kM42.raHours), static_cast<float>(kM42.decDegrees)));
    EXPECT_LT(std::chrono::steady_clock::now() - sent, 1s);
    const SkyPlace m42 = ofDate(kM42);
    EXPECT_GT(inOrder(sim, {lx200TargetRa(m42.raHours, true), lx200TargetDec(m42.decDegrees, true), ":MS#"}), 0);
    EXPECT_TRUE(eventually([&] { return near(chart, kM42); }, 30s));
    EXPECT_TRUE(telescopeLink().up);
    disconnectTelescope(chart.hooks);
    EXPECT_TRUE(eventually([&] { return connection.ended(); }));
    EXPECT_FALSE(chart.saw("Error!: " + std::string(kConnectionLost) + sim.devicePath()));
  }
}

}  // namespace
}  // namespace vyr::scope
