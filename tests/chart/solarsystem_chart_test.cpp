// The solar system on the chart stands where vyrlume-ephem puts it: for each body the tool
// prints in the chart's frame (--j2000), a chart centred on that place (drawn by
// vyrlume-chart) has the body in its middle pel, in the body's colour.
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

#include "chart/colours.h"
#include "ephem/solarsystem.h"
#include "support/tempdir.h"

namespace {

using vyr::ephem::SolarSystemBody;

const std::string kBin = std::string(VYR_BINARY_DIR) + "/bin/";
// Both tools get this same instant. The Moon moves about half a degree an hour, some 8 pels at
// zoom 30, so an hour's difference would put it well off the middle.
const char* kInstant = "2026-12-21T03:00:00";

// Returns what the command writes to standard output. A failed start gives an empty string and the
// exit status is dropped, so a failing tool shows up in the test as missing lines.
std::string run(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, p)) out += buffer;
    pclose(p);
  }
  return out;
}

// The colour expected in the middle of a body's disk. The Moon falls to the default because its
// middle depends on the phase, and the caller tests it apart. The 0 has no alpha, so it cannot
// equal an opaque pel.
QRgb diskColour(SolarSystemBody body) {
  switch (body) {
    case SolarSystemBody::kSun:
    case SolarSystemBody::kMercury: return vyr::chart::CLR_YELLOW;
    case SolarSystemBody::kVenus:
    case SolarSystemBody::kNeptune: return vyr::chart::CLR_BLUE;
    case SolarSystemBody::kMars: return vyr::chart::CLR_RED;
    case SolarSystemBody::kJupiter:
    case SolarSystemBody::kSaturn: return vyr::chart::CLR_PALEGRAY;
    case SolarSystemBody::kUranus: return vyr::chart::CLR_GREEN;
    case SolarSystemBody::kPluto: return vyr::chart::CLR_BROWN;
    case SolarSystemBody::kComet: return vyr::chart::CLR_CYAN;
    default: return 0;
  }
}

TEST(SolarSystemOnChart, BodiesStandWhereTheEphemerisPutsThem) {
  const vyr::support::TempDir scratch("vyrlume-ssc");
  const std::string dir = scratch.path().string();
  const std::string profile = dir + "/VYRLUME.INI";
  // The stream is a temporary that closes at the end of this statement, so the file is complete
  // before a tool reads it. Lat and Lon must match the --lat and --lon below, or the two tools
  // would work for different sites.
  std::ofstream(profile) << "[Vyrlume]\nSetup=N\nLat=+30:16:00\nLon=+097:44:00\nTZ=UTC+00UTC\n"
                            "Com=COM1\nZoom=hex:1e000000\nObjects=hex:60ea0000\nPalette=classic\n";

  const std::string places = run(kBin + "vyrlume-ephem --utc " + kInstant +
                                 " --lat +30:16:00 --lon +097:44:00 --j2000");
  std::istringstream lines(places);
  std::string row;
  int checked = 0;
  while (std::getline(lines, row)) {
    // name, right ascension, declination, magnitude (the Moon adds its phase)
    std::istringstream fields(row);
    std::string name, ra, dec;
    if (!(fields >> name >> ra >> dec)) continue;
    const SolarSystemBody body = vyr::ephem::solarSystemBodyFromName(name);
    // A body without a place is reported but not counted; the minimum at the end limits how many
    // may drop out.
    if (ra == "-" || dec == "-") {
      std::printf("%s: no place from the ephemeris at %s; not checked\n", name.c_str(), kInstant);
      continue;
    }
    const std::string png = dir + "/" + name + ".png";
    // The centre is passed on as the very text the ephemeris printed, so no rounding comes in
    // between.
    const std::string list = run(kBin + "vyrlume-chart --out " + png + " --program-dir " +
                                 VYR_SOURCE_DIR + "/data --profile " + profile + " --utc " + kInstant +
                                 " --mode manual --zoom 30 --centre " + ra + " " + dec +
                                 " --list 2>/dev/null");
    // The body's line of the display list: record, type "*", x, y, name.
    std::istringstream entries(list);
    std::string line;
    bool found = false;
    while (std::getline(entries, line)) {
      int record = 0, x = 0, y = 0;
      char type = 0;
      char text[64] = {};
      // All five conversions must succeed, which skips lines of another shape. The 63 leaves room
      // for the NUL in text, and names may contain spaces.
      if (std::sscanf(line.c_str(), "%d %c %d %d %63[^\n]", &record, &type, &x, &y, text) != 5) continue;
      if (type != '*' || vyr::ephem::solarSystemBodyFromName(text) != body) continue;
      found = true;
      EXPECT_NEAR(x, 320, 1) << name;
      EXPECT_NEAR(y, 240, 1) << name;
      const QImage image(QString::fromStdString(png));
      ASSERT_FALSE(image.isNull()) << png;
      // Chart rows count up from the bottom and QImage rows down from the top: y 240 of 480 rows
      // is image row 239. The OR makes the pel opaque, whatever alpha the picture holds.
      const QRgb pel = image.pixel(x, image.height() - 1 - y) | 0xff000000u;
      if (body == SolarSystemBody::kMoon) {
        EXPECT_TRUE(pel == vyr::chart::CLR_DARKGRAY || pel == vyr::chart::CLR_WHITE) << name;
      } else {
        EXPECT_EQ(pel, diskColour(body)) << name;
      }
    }
    EXPECT_TRUE(found) << name << " is not on its chart";
    ++checked;
  }
  // Without a minimum, empty output from vyrlume-ephem would skip the loop and pass.
  EXPECT_GE(checked, 9) << places;
}

}  // namespace

namespace {

// Runs a command and gives its exit status and what it wrote to standard error.
std::pair<int, std::string> runForStatus(const std::string& command) {
  const vyr::support::TempDir scratch("vyrlume-chart-err");
  const std::string errFile = scratch.file("stderr");
  // std::system gives a wait status, not the exit code: on Linux, exit 1 arrives as 256, so the
  // macros below must unpack it.
  const int status = std::system((command + " >/dev/null 2>" + errFile).c_str());
  std::ifstream in(errFile);
  std::stringstream text;
  text << in.rdbuf();
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text.str()};
}

TEST(ChartTool, FailuresGoToStandardErrorWithStatusOne) {
  // --out is supplied because leaving it out is an error of its own, as the last check shows.
  const std::string tool = kBin + "vyrlume-chart --out /tmp/vyrlume-chart-never.png";
  struct Case {
    std::string args;
    const char* message;
  } cases[] = {
      {" --profile /nonexistent/VYRLUME.INI", "Unable to open file VYRLUME.INI: /nonexistent/VYRLUME.INI: no such file"},
      {" --size 0x10", "bad --size"},
      {" --mode sideways", "bad --mode"},
      {" --program-dir /nonexistent --profile " + std::string(VYR_SOURCE_DIR) + "/data/VYRLUME.INI",
       "Unable to open the object table /nonexistent/VyrData.dbf: no such file"},
  };
  for (const Case& c : cases) {
    const auto [status, err] = runForStatus(tool + c.args);
    EXPECT_EQ(status, 1) << c.args;
    EXPECT_NE(err.find(c.message), std::string::npos) << c.args << ": " << err;
  }
  EXPECT_EQ(runForStatus(kBin + "vyrlume-chart").first, 1);  // --out is required
}

}  // namespace
