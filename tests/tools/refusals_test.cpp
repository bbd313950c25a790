// vyrlume-ephem and vyrlume-chart run as child processes: --help prints the usage to
// standard output with status 0; a refused argument is named, with the reason, on standard
// error; an instant outside the years the ephemeris serves is refused so.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <iterator>
#include <string>

#include "support/tempdir.h"

namespace {

// Runs the tools through the shell and checks their exit status and both output streams. run()
// sends the streams to two files in the shared scratch() folder, slurp() reads and deletes them,
// and the tests compare the resulting ToolRun. The cases cover help, refused arguments, the two
// ends of the served years, and a profile path that is no regular file. The last test builds its
// own command line, because it needs a time limit round the tool.
const std::string kBin = std::string(VYR_BINARY_DIR) + "/bin/";

// The status stays -1 unless the command ended by itself, so a run killed by a signal matches no
// expected status.
struct ToolRun {
  int status = -1;
  std::string out, err;
};

// Deletes the file once read, so output of one run can't be taken for that of the next. A file
// that can't be opened gives an empty string.
std::string slurp(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  std::remove(path.c_str());
  return text.str();
}

// Runs a tool of bin/ with its arguments (no shell words in them) and collects what it says.
// The scratch folder of this test program, for what the tools print and would write.
const vyr::support::TempDir& scratch() {
  // A static inside the function is made on the first call. That matters because kOut below calls
  // scratch() while the globals are still being set up; the folder then lasts until the program
  // ends.
  static const vyr::support::TempDir dir("vyr-tools");
  return dir;
}

// std::system returns a wait status, not the exit code, so it is unpacked with the W macros. Both
// streams use the fixed stem "run" in one folder, so calls must follow one another and not
// overlap.
ToolRun run(const std::string& toolAndArgs) {
  const std::string stem = scratch().file("run");
  const int status = std::system((kBin + toolAndArgs + " >" + stem + ".out 2>" + stem + ".err").c_str());
  ToolRun r;
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = slurp(stem + ".out");
  r.err = slurp(stem + ".err");
  return r;
}

// Begins with a blank so that it can be appended straight to a command. The site itself is valid,
// which leaves the instant or the added option as the thing to refuse.
const std::string kSite = " --lat +30:16:00 --lon +097:44:00";
// Gives the chart commands the output file they require, so that the refusal comes from the
// argument under test. The --list case leaves it out to get the message about the missing output.
const std::string kOut = " --out " + scratch().file("never.png");
const std::string kOutside = "outside 1600-01-01 to 2399-12-31 UT, the years the ephemeris serves";

TEST(ToolRefusals, HelpGoesToStandardOutputWithStatusZero) {
  // The third command has an impossible date ahead of --help and must still print the usage with
  // status 0: asking for help outweighs an argument that would be refused.
  for (const std::string tool : {"vyrlume-ephem --help", "vyrlume-ephem -h",
                                 "vyrlume-ephem --utc 2026-02-30T00:00:00 --help",
                                 "vyrlume-chart --help", "vyrlume-chart -h"}) {
    SCOPED_TRACE(tool);
    const ToolRun r = run(tool);
    EXPECT_EQ(r.status, 0);
    // rfind with position 0 looks at the start of the text alone, so the usage has to be the very
    // first thing printed.
    EXPECT_EQ(r.out.rfind("usage: vyrlume-", 0), 0u) << r.out;
    EXPECT_EQ(r.err, "");
  }
}

TEST(ToolRefusals, RefusedArgumentIsNamedWithItsReason) {
  // The expected status differs by tool: 2 for a refusal by vyrlume-ephem, 1 for one by
  // vyrlume-chart. Scripts can rely on these and on the wording, so a change to a message in the
  // tools needs the same change here.
  const struct {
    std::string command;
    int status;
    std::string message;  // the first line of standard error
  } cases[] = {
      {"vyrlume-ephem --utc 2026-02-30T00:00:00" + kSite, 2,
       "vyrlume-ephem: bad --utc 2026-02-30T00:00:00: no 30 February in 2026 (it has 28 days)"},
      {"vyrlume-ephem --utc 2026-12-21T03:00:61" + kSite, 2,
       "vyrlume-ephem: bad --utc 2026-12-21T03:00:61: no second 61 (0 to 60, 60 for a leap second)"},
      {"vyrlume-ephem --utc 2026-12-21 " + kSite, 2,
       "vyrlume-ephem: bad --utc 2026-12-21: not YYYY-MM-DDTHH:MM:SS"},
      {"vyrlume-ephem --utc 2026-12-21T03:00:00 --lat +91:00:00 --lon +097:44:00", 2,
       "vyrlume-ephem: bad --lat +91:00:00: beyond 90 degrees"},
      {"vyrlume-ephem --utc 2026-12-21T03:00:00 --lat +30:16:00 --lon -180:00:01", 2,
       "vyrlume-ephem: bad --lon -180:00:01: beyond 180 degrees"},
      {"vyrlume-ephem --utc 2026-12-21T03:00:00 --lat +30:60:00 --lon +097:44:00", 2,
       "vyrlume-ephem: bad --lat +30:60:00: minutes and seconds run 0 to 59"},
      {"vyrlume-ephem --utc 2026-12-21T03:00:00 --lat +30:16:00 --lon 97:44:00", 2,
       "vyrlume-ephem: bad --lon 97:44:00: not +DDD:MM:SS"},
      {"vyrlume-ephem --utc 2026-12-21T03:00:00 --lat +30:16:00 --lon", 2,
       "vyrlume-ephem: --lon needs +DDD:MM:SS"},
      {"vyrlume-ephem --utc 2026-12-21T03:00:00 --lat +30:16:00", 2,
       "vyrlume-ephem: --lon is required"},
      {"vyrlume-ephem" + kSite, 2, "vyrlume-ephem: --utc is required"},
      {"vyrlume-ephem --utc 2026-12-21T03:00:00" + kSite + " --j3000", 2,
       "vyrlume-ephem: unknown option --j3000"},
      {"vyrlume-chart" + kOut + " --utc 2026-02-30T00:00:00", 1,
       "vyrlume-chart: bad --utc 2026-02-30T00:00:00: no 30 February in 2026 (it has 28 days)"},
      {"vyrlume-chart" + kOut + " --utc 2026-12-21T03:00:61", 1,
       "vyrlume-chart: bad --utc 2026-12-21T03:00:61: no second 61 (0 to 60, 60 for a leap second)"},
      {"vyrlume-chart" + kOut + " --zoom 0", 1,
       "vyrlume-chart: bad --zoom 0: not a number of degrees above 0"},
      {"vyrlume-chart" + kOut + " --centre 5.5 north", 1,
       "vyrlume-chart: bad --centre 5.5 north: not two numbers"},
      {"vyrlume-chart" + kOut + " --centre 5.5", 1,
       "vyrlume-chart: --centre needs RA_HOURS DEC_DEGREES"},
      {"vyrlume-chart" + kOut + " --size 640x", 1,
       "vyrlume-chart: bad --size 640x: not WxH with 1 to 16384 each"},
      {"vyrlume-chart" + kOut + " --flip", 1, "vyrlume-chart: unknown option --flip"},
      {"vyrlume-chart --list", 1, "vyrlume-chart: --out FILE.png, --pdf FILE.pdf or --svg FILE.svg is required"},
      {"vyrlume-chart" + kOut + " --style dark", 1, "vyrlume-chart: bad --style dark: not print or screen"},
      {"vyrlume-chart" + kOut + " --page a5", 1,
       "vyrlume-chart: bad --page a5: not a4, letter, a4-landscape or letter-landscape"},
      {"vyrlume-chart" + kOut + " --fov Finder=-3", 1,
       "vyrlume-chart: bad --fov Finder=-3: not NAME=ARCMIN or NAME=SCOPE_MM/EYEPIECE_MM/FIELD_DEG with numbers above 0"},
      // The years the ephemeris serves, 1600-01-01 to 2399-12-31 UT.
      {"vyrlume-ephem --utc 1000000-01-01T00:00:00" + kSite, 2,
       "vyrlume-ephem: bad --utc 1000000-01-01T00:00:00: " + kOutside},
      {"vyrlume-ephem --utc 2400-01-01T00:00:00" + kSite + " --j2000", 2,
       "vyrlume-ephem: bad --utc 2400-01-01T00:00:00: " + kOutside},
      {"vyrlume-ephem --utc 1599-12-31T23:59:59" + kSite + " --geocentric", 2,
       "vyrlume-ephem: bad --utc 1599-12-31T23:59:59: " + kOutside},
      // As TDT this instant is two minutes before 1600 in UT.
      {"vyrlume-ephem --utc 1600-01-01T00:00:30" + kSite + " --tdt", 2,
       "vyrlume-ephem: bad --utc 1600-01-01T00:00:30: " + kOutside},
      {"vyrlume-chart" + kOut + " --utc 2400-01-01T00:00:00", 1,
       "vyrlume-chart: bad --utc 2400-01-01T00:00:00: " + kOutside},
      {"vyrlume-chart" + kOut + " --utc -4000-06-01T00:00:00", 1,
       "vyrlume-chart: bad --utc -4000-06-01T00:00:00: " + kOutside},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    const ToolRun r = run(c.command);
    EXPECT_EQ(r.status, c.status);
    // The whole first line is compared, not a part of it. If there is no line break, find gives
    // npos and substr takes all of the text.
    EXPECT_EQ(r.err.substr(0, r.err.find('\n')), c.message);
    EXPECT_NE(r.err.find("usage: "), std::string::npos) << "the usage follows";
    // Standard output must stay empty on a refusal, so that a caller reading results from a pipe
    // gets no usage text among them.
    EXPECT_EQ(r.out, "");
  }
}

// The counterpart of the refusals above: 1599-12-31T23:59:59 is refused and one second later is
// served, and likewise 2399-12-31T23:59:59 is served while the next second is refused.
TEST(ToolRefusals, TheFirstAndLastServedInstantsArePlaced) {
  for (const std::string instant : {"1600-01-01T00:00:00", "2399-12-31T23:59:59"}) {
    // The two options are tried at both ends as well, since a mode that failed only at the edge of
    // the range would not show with the default output.
    for (const std::string extra : {"", " --geocentric", " --j2000"}) {
      SCOPED_TRACE(instant + extra);
      const ToolRun r = run("vyrlume-ephem --utc " + instant + kSite + extra);
      EXPECT_EQ(r.status, 0) << r.err;
      // Every body placed: no "-" field.
      EXPECT_EQ(r.out.find(" - "), std::string::npos) << r.out;
      // The check above finds a lone "-" between two blanks; this one finds it as the last field
      // of a line. A negative number such as " -1.5" matches neither, because a digit follows the
      // sign.
      EXPECT_EQ(r.out.find(" -\n"), std::string::npos) << r.out;
      // The listing has to start with the Sun and hold a line that starts with Comet, so an empty
      // output can't pass the two checks for missing fields.
      EXPECT_EQ(r.out.rfind("Sun ", 0), 0u) << r.out;
      EXPECT_NE(r.out.find("\nComet "), std::string::npos) << r.out;
    }
  }
}

// A FIFO or a device in the profile's place is refused at once with the reason: the chart
// tool neither waits for a writer nor reads /dev/zero without end (timeout ends a hang).
TEST(ToolRefusals, AProfileThatIsNoRegularFileIsRefusedAtOnce) {
  const vyr::support::TempDir dir("vyr-tools-profile");
  const std::string fifo = dir.file("VYRLUME.INI");
  // Nothing ever opens this FIFO for writing, so a plain blocking open for reading would wait for
  // good.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& profile : {fifo, std::string("/dev/zero")}) {
    // timeout ends the tool after 60 seconds and then exits with 124 itself, so a hang shows up as
    // a wrong status below and does not stall the whole test program.
    const int status = std::system(("timeout 60 " + kBin + "vyrlume-chart --out " + dir.file("never.png") +
                                    " --profile " + profile + " >/dev/null 2>" + dir.file("err"))
                                       .c_str());
    ASSERT_TRUE(WIFEXITED(status)) << profile;
    EXPECT_EQ(WEXITSTATUS(status), 1) << profile;
    std::ifstream in(dir.file("err"));
    const std::string err((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The message must carry the path as it was given, so the user can see which file was turned
    // down.
    EXPECT_NE(err.find(profile + ": not a regular file"), std::string::npos) << err;
  }
}

}  // namespace
