// The simulated controller: its reports read back through the program's own report parser,
// the sequences it understands, and its motion after a slew.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "controller.h"
#include "scope/keycodes.h"
#include "scope/report.h"

namespace vyr::scopesim {
namespace {

// Feeds the codes in order and keeps only the non-empty answers, so keys that merely extend an
// entry leave no trace. The controller is taken by reference, so an unfinished entry or a running
// slew carries over to the next call.
std::vector<std::string> keys(Controller& scope, const scope::KeyCodes& codes) {
  std::vector<std::string> said;
  for (std::uint8_t code : codes) {
    std::string what = scope.key(code);
    if (!what.empty()) said.push_back(std::move(what));
  }
  return said;
}

TEST(SimulatedController, ReportsReadBackThroughTheParser) {
  struct Case {
    Place place;
    const char* columns;
    float ra;
    float dec;
  };
  // The fourth place wraps: 23.9999 hours is 23:59.994, which rounds to 24:00.0 and has to appear
  // as 00:00.0, because the parser refuses an hour of 24. Its 0.001 degrees are 0.06 minutes and
  // round to none.
  const Case cases[] = {
      {{5.578333, 22.016667}, "05:34.7 +22:01", 5.578333f, 22.016667f},
      {{5.578333, -5.5}, "05:34.7 -05:30", 5.578333f, -5.5f},
      {{0.0, -0.5}, "00:00.0 -00:30", 0.0f, -0.5f},
      {{23.9999, 0.001}, "00:00.0 +00:00", 0.0f, 0.0f},  // rounds to 24:00.0
      {{12.0, -90.0}, "12:00.0 -90:00", 12.0f, -90.0f},
  };
  for (const Case& c : cases) {
    const std::string report = Controller(c.place, 4.0).report();
    ASSERT_EQ(report.size(), scope::kReportChars);
    EXPECT_EQ(report.substr(43, 14), c.columns);
    const auto at = scope::parseReportPosition(report);
    ASSERT_TRUE(at) << report;
    EXPECT_NEAR(at->raHours, c.ra, 1e-4);
    EXPECT_NEAR(at->decDegrees, c.dec, 1e-4);
  }
}

TEST(SimulatedController, UnderstandsTheStartSequenceAndTheAlignment) {
  Controller scope({1.0, 2.0}, 4.0);
  const auto writes = scope::startSequence({1996, 4, 5, 3, 7, 9}, "+097:47:28", "-33:05:19");
  ASSERT_TRUE(writes);
  std::vector<std::string> said;
  for (const auto& write : *writes) {
    for (std::string& what : keys(scope, write)) said.push_back(std::move(what));
  }
  // These two presses supply the two "confirm" entries at the end of the list; the start sequence
  // itself accounts for the first five. The seconds of both angles are dropped, not rounded.
  for (int i = 0; i < 2; ++i) said.push_back(scope.key(scope::kKeyEnter));
  EXPECT_EQ(said, (std::vector<std::string>{"start", "time 03:07:09", "date 96-04-05", "longitude +097:47",
                                            "latitude -33:05", "confirm", "confirm"}));
  EXPECT_EQ(keys(scope, scope::alignCommand()), std::vector<std::string>{"align"});
  EXPECT_EQ(keys(scope, {1, 1}), (std::vector<std::string>{"confirm", "confirm"}));
  EXPECT_EQ(keys(scope, scope::shutdownCommand()), std::vector<std::string>{"shutdown"});
}

TEST(SimulatedController, SlewsAtItsRateAndStopsOnEscape) {
  Controller scope({5.5, 22.0}, 4.0);
  EXPECT_EQ(keys(scope, *scope::slewCommand(5.5783f, -22.5f)), std::vector<std::string>{"slew to 05:34.7 -22:30"});
  ASSERT_TRUE(scope.slewing());
  scope.advance(1.0);  // 4 degrees on each axis: the right ascension is there, the declination not
  // The way is 0.0783 hours, about 1.2 degrees, less than the 4 allowed, so the axis must stop on
  // its target without overshooting. That target is the sent 34.7 minutes, not the 5.5783 hours
  // asked for.
  EXPECT_NEAR(scope.position().raHours, 5.0 + 34.7 / 60.0, 1e-9);
  EXPECT_NEAR(scope.position().decDegrees, 18.0, 1e-9);
  scope.advance(5.0);
  EXPECT_NEAR(scope.position().decDegrees, -2.0, 1e-9);
  EXPECT_EQ(scope.key(scope::kKeyEscape), "stop");
  EXPECT_FALSE(scope.slewing());
  // Had the stop only paused the motion, these ten seconds would carry the declination on to
  // -22.5.
  scope.advance(10.0);
  EXPECT_NEAR(scope.position().decDegrees, -2.0, 1e-9);
}

TEST(SimulatedController, SlewsTheShortWayThroughZeroHours) {
  Controller scope({23.9, 0.0}, 15.0);  // an hour of right ascension a second
  keys(scope, *scope::slewCommand(0.1f, 0.0f));
  // A tenth of a second at 15 degrees a second is 1.5 degrees, or 0.1 hours: from 23.9 exactly to
  // the wrap, where the position must read 0 and not 24. The long way would give 23.8.
  scope.advance(0.1);
  EXPECT_NEAR(scope.position().raHours, 0.0, 1e-6);
  scope.advance(1.0);
  EXPECT_NEAR(scope.position().raHours, 0.1, 1e-6);
  EXPECT_FALSE(scope.slewing());
}

TEST(SimulatedController, UnexpectedKeysEndTheEntry) {
  Controller scope({1.0, 2.0}, 4.0);
  EXPECT_EQ(keys(scope, {9}), std::vector<std::string>{"unexpected key 9"});
  EXPECT_EQ(keys(scope, {0, 12, 3, 3, 1}), std::vector<std::string>{"unexpected key 1"});  // too few digits
  EXPECT_EQ(keys(scope, {0, 2, 3, 3, 3, 3, 3, 3, 3, 3}), std::vector<std::string>{"unexpected key 3"});
  // One of the broken entries began as a slew, and it must not have set the mount moving.
  EXPECT_FALSE(scope.slewing());
  // After the damage a whole command is understood again.
  EXPECT_EQ(keys(scope, scope::shutdownCommand()), std::vector<std::string>{"shutdown"});
}

}  // namespace
}  // namespace vyr::scopesim
