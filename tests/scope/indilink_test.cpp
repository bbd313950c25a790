// The INDI link end to end with indiserver and the INDI telescope simulator on a free
// loopback port: the device list, Connect, the reports followed, Begin (site, time, unpark),
// a slew to M 42 that ends at M 42's place of date, Esc during a slew, a sync on the chart
// centre, End (park), Disconnect; a server killed while connected; a server or device that
// is not there.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "ephem/ephemstate.h"
#include "fakechart.h"
#include "indiserver.h"
#include "scope/indimount.h"
#include "scope/mountframe.h"
#include "scope/telescopesequences.h"

namespace vyr::scope {
namespace {

using namespace std::chrono_literals;
using testing::Connection;
using testing::eventually;
using testing::FakeChart;
using testing::IndiServer;
using testing::kSimulatorDevice;

const SkyPlace kM42{5.0 + 35.0 / 60 + 17.3 / 3600, -(5.0 + 23.0 / 60 + 28.0 / 3600)};

MountChoice indiAt(int port, const std::string& device = kSimulatorDevice) {
  MountChoice choice;
  choice.link = MountLink::Indi;
  choice.host = "127.0.0.1";
  choice.indiPort = port;
  choice.device = device;
  return choice;
}

double arcMinutesBetween(SkyPlace a, SkyPlace b) {
  constexpr double kPi = 3.14159265358979323846;
  const double ra1 = a.raHours * kPi / 12, ra2 = b.raHours * kPi / 12;
  const double d1 = a.decDegrees * kPi / 180, d2 = b.decDegrees * kPi / 180;
  const double c = std::sin(d1) * std::sin(d2) + std::cos(d1) * std::cos(d2) * std::cos(ra1 - ra2);
  return std::acos(std::min(1.0, c)) * 180.0 / kPi * 60.0;
}

// The simulator's own place of date, read by indi_getprop.
std::optional<SkyPlace> simulatorPlace(const IndiServer& server) {
  const auto ra = server.number("EQUATORIAL_EOD_COORD", "RA");
  const auto dec = server.number("EQUATORIAL_EOD_COORD", "DEC");
  if (!ra || !dec) return std::nullopt;
  return SkyPlace{*ra, *dec};
}

SkyPlace chartPlace(const FakeChart& chart) { return {chart.raHours.load(), chart.decDegrees.load()}; }

SkyPlace ofDateNow(SkyPlace j2000) {
  ephem::EphemerisState state;
  return placeOfDate(j2000, systemJulianDate(), state);
}

TEST(IndiLink, ConnectBeginSlewStopSyncParkAndDisconnectWithTheSimulator) {
  IndiServer server;
  ASSERT_TRUE(server.ready());
  const auto devices = listIndiDevices("127.0.0.1", server.port(), 10s);
  ASSERT_TRUE(devices);
  EXPECT_EQ(*devices, std::vector<std::string>{kSimulatorDevice});

  FakeChart chart;
  chart.startDrawing();
  chart.hooks.chartCentreRaHours = [] { return 7.25f; };
  chart.hooks.chartCentreDecDegrees = [] { return 10.5f; };
  Connection connection(chart, indiAt(server.port()));
  ASSERT_TRUE(eventually([&] { return chart.saw("follow"); }, 30s));
  EXPECT_EQ(chart.events(), (std::vector<std::string>{"port open", "follow"}));
  const MountAbilities can = chart.abilities();
  EXPECT_TRUE(can.begin && can.align && can.slew && can.stop && can.end);
  // The reports: the chart's telescope takes the simulator's place, turned to J2000.0.
  ASSERT_TRUE(eventually([&] { return chart.positions.load() >= 2; }));

  // Begin: the site, the UTC time, and the mount unparked.
  beginTelescope(chart.hooks, {2026, 12, 31, 0, 10, 0}, "+097:47:28", "+33:05:19");
  EXPECT_TRUE(eventually([&] { return server.switchState("TELESCOPE_PARK", "UNPARK") == "On"; }, 30s));
  EXPECT_TRUE(eventually([&] {
    const auto lat = server.number("GEOGRAPHIC_COORD", "LAT");
    const auto lon = server.number("GEOGRAPHIC_COORD", "LONG");
    return lat && lon && std::fabs(*lat - (33.0 + 5.0 / 60 + 19.0 / 3600)) < 1e-3 &&
           std::fabs(*lon - (360.0 - 97.0 - 47.0 / 60 - 28.0 / 3600)) < 1e-3;
  }, 30s));

  // Esc during a slew far away (the first from the mount's home): the motion stops short of
  // the target.
  const SkyPlace far{11.0, 50.0};
  ASSERT_TRUE(slewTelescope(static_cast<float>(far.raHours), static_cast<float>(far.decDegrees)));
  const SkyPlace before = chartPlace(chart);
  ASSERT_TRUE(eventually([&] { return arcMinutesBetween(chartPlace(chart), before) > 30.0; }, 30s));
  stopTelescope();
  EXPECT_TRUE(eventually([&] { return server.switchState("TELESCOPE_ABORT_MOTION", "ABORT") != ""; }));
  std::this_thread::sleep_for(2s);  // long enough for a slew that went on to move degrees
  const SkyPlace halted = chartPlace(chart);
  EXPECT_GT(arcMinutesBetween(halted, far), 60.0);
  std::this_thread::sleep_for(2s);
  EXPECT_LT(arcMinutesBetween(chartPlace(chart), halted), 5.0);

  // Slew to M 42: the simulator ends at M 42's place of date, the chart at M 42. The
  // simulator's long gotos end short in right ascension by about their own duration (it keeps
  // the target's hour angle while it moves), so a second, short slew settles it, as an
  // observer would at the eyepiece.
  for (int slew = 0; slew < 2; ++slew) {
    const double sentAt = systemJulianDate();
    ASSERT_TRUE(slewTelescope(static_cast<float>(kM42.raHours), static_cast<float>(kM42.decDegrees)));
    // What went out: the place of date of the ephemeris' own reduction, to 2 arcseconds (the
    // clock's advance between here and the send is far below that).
    std::optional<SkyPlace> target;
    ephem::EphemerisState state;
    const SkyPlace expected = placeOfDate({static_cast<float>(kM42.raHours), static_cast<float>(kM42.decDegrees)},
                                          sentAt, state);
    EXPECT_TRUE(eventually([&] {
      const auto ra = server.number("TARGET_EOD_COORD", "RA");
      const auto dec = server.number("TARGET_EOD_COORD", "DEC");
      if (ra && dec) target = SkyPlace{*ra, *dec};
      return target && arcMinutesBetween(*target, expected) * 60.0 < 2.0;
    })) << (target ? std::to_string(target->raHours) + " " + std::to_string(target->decDegrees) : "none");
    ASSERT_TRUE(eventually([&] { return server.switchState("EQUATORIAL_EOD_COORD", "_STATE") == "Busy"; }, 30s) ||
                slew > 0);
    ASSERT_TRUE(eventually([&] { return server.switchState("EQUATORIAL_EOD_COORD", "_STATE") == "Ok"; }, 60s));
  }
  std::optional<SkyPlace> last;
  EXPECT_TRUE(eventually([&] {
    last = simulatorPlace(server);
    return last && arcMinutesBetween(*last, ofDateNow(kM42)) < 1.0;
  })) << (last ? std::to_string(last->raHours) + " " + std::to_string(last->decDegrees) : "none");
  EXPECT_TRUE(eventually([&] { return arcMinutesBetween(chartPlace(chart), kM42) < 1.0; }))
      << chartPlace(chart).raHours << " " << chartPlace(chart).decDegrees;

  // Align: a sync on the chart centre moves the reported position there.
  alignTelescope(chart.hooks);
  EXPECT_TRUE(eventually([&] { return arcMinutesBetween(chartPlace(chart), {7.25, 10.5}) < 1.0; }, 30s));

  // End: park.
  endTelescope();
  EXPECT_TRUE(eventually([&] {
    return server.switchState("TELESCOPE_PARK", "_STATE") == "Busy" || server.switchState("TELESCOPE_PARK", "PARK") == "On";
  }));

  disconnectTelescope(chart.hooks);
  EXPECT_TRUE(eventually([&] { return connection.ended(); }));
  EXPECT_TRUE(chart.saw("port closed"));
  for (const std::string& event : chart.events()) {
    EXPECT_EQ(event.rfind("Error!", 0), std::string::npos) << event;
    EXPECT_EQ(event.rfind("tell: ", 0), std::string::npos) << event;
  }
}

TEST(IndiLink, AServerKilledWhileConnectedEndsTheLinkWithOneMessage) {
  IndiServer server;
  ASSERT_TRUE(server.ready());
  FakeChart chart;
  chart.startDrawing();
  const MountChoice choice = indiAt(server.port());
  Connection connection(chart, choice);
  ASSERT_TRUE(eventually([&] { return chart.saw("follow") && chart.positions.load() >= 2; }, 30s));
  server.kill();
  ASSERT_TRUE(eventually([&] { return connection.ended(); }));
  const std::vector<std::string> events = chart.events();
  ASSERT_EQ(events.size(), 5u);
  EXPECT_EQ(events[2], "port closed");
  EXPECT_EQ(events[3], "clock");
  EXPECT_EQ(events[4], "Error!: " + std::string(kConnectionLost) + mountName(choice));
  EXPECT_FALSE(telescopeLink().up);
}

TEST(IndiLink, NoServerAndNoSuchDeviceAreSaidAtConnect) {
  IndiServer server;
  ASSERT_TRUE(server.ready());
  {
    FakeChart chart;
    Connection connection(chart, indiAt(server.port(), "No Such Mount"));
    ASSERT_TRUE(eventually([&] { return connection.ended(); }, 30s));
    EXPECT_EQ(chart.events(), std::vector<std::string>{"Error!: " + std::string(kIndiNoDevice) +
                                                       "\"No Such Mount\" at 127.0.0.1:" +
                                                       std::to_string(server.port())});
  }
  {
    // Exit while the link still waits for the device: the thread ends at once, saying nothing.
    FakeChart chart;
    Connection connection(chart, indiAt(server.port(), "No Such Mount"));
    ASSERT_TRUE(eventually([] { return workerQueues().telescope.published(); }));
    std::this_thread::sleep_for(300ms);
    const auto quit = std::chrono::steady_clock::now();
    workerQueues().telescope.post(UM_QUIT);
    ASSERT_TRUE(eventually([&] { return connection.ended(); }));
    EXPECT_LT(std::chrono::steady_clock::now() - quit, 2s);
    EXPECT_TRUE(chart.events().empty());
  }
  const int port = server.port();
  server.kill();
  FakeChart chart;
  Connection connection(chart, indiAt(port));
  ASSERT_TRUE(eventually([&] { return connection.ended(); }, 30s));
  EXPECT_EQ(chart.events(),
            std::vector<std::string>{"Error!: " + std::string(kIndiNoServer) + "127.0.0.1:" + std::to_string(port)});
  EXPECT_FALSE(listIndiDevices("127.0.0.1", port, 2s));
}

}  // namespace
}  // namespace vyr::scope
