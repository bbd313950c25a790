// Reading the settings: mandatory keys and their messages, defaults, derived paths, the
// site's parsed angles and constants, and the writers.
#include "settings/settings.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>

#include "support/tempdir.h"

namespace vyr::settings {
namespace {

namespace fs = std::filesystem;

const char* const kComplete =
    "[Vyrlume]\n"
    "MinMaxFrame=hex:00080000\n"
    "Setup=N\n"
    "Lat=-33:05:19\n"
    "Lon=+097:47:28\n"
    "TZ=CST+06CDT\n"
    "Com=COM1\n"
    "Zoom=hex:64000000\n"
    "Objects=hex:60ea0000\n";

// Gives each test a folder of its own. A successful read leaves the profile open for the writers,
// and that open profile is shared by the whole process, so TearDown closes it before the next
// test.
class SettingsFile : public ::testing::Test {
 protected:
  // Only names the file. Nothing exists at the path until a test calls write(), which is what the
  // missing-file test depends on.
  void SetUp() override { path_ = dir_.file("VYRLUME.INI"); }
  void TearDown() override { closeSettingsProfile(); }
  void write(const std::string& content) {
    // Opening truncates, so a loop can write one case after another to the same path. The stream
    // closes on return, so the content is in the file before read() looks at it.
    std::ofstream out(path_, std::ios::binary);
    out << content;
  }
  // Reads and returns the status and what went to standard output.
  std::pair<int, std::string> read(Settings& s, const char* argv0 = "/opt/astro/vyrlume") {
    // The messages are part of what is tested, so they are captured around the call itself. The
    // status is kept in a variable so that the capture ends after the read, whatever the read
    // returned.
    testing::internal::CaptureStdout();
    const int status = settings::readSettings(s, argv0, path_);
    return {status, testing::internal::GetCapturedStdout()};
  }
  // Returns kComplete less the lines of one key. The "=" is part of the match, so a key that
  // merely begins with the same letters stays. The walk needs a newline at the end of the last
  // line: without it find() gives npos, end + 1 wraps to 0 and the loop starts over for ever.
  static std::string without(const std::string& key) {
    std::string out;
    std::string text = kComplete;
    std::size_t pos = 0;
    while (pos < text.size()) {
      const std::size_t end = text.find('\n', pos);
      const std::string line = text.substr(pos, end - pos + 1);
      if (line.rfind(key + "=", 0) != 0) out += line;
      pos = end + 1;
    }
    return out;
  }

  support::TempDir dir_{"vyr-settings"};
  std::string path_;
};

TEST_F(SettingsFile, MissingFileIsFatal) {
  settings::Settings s;
  const auto [status, out] = read(s);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(out, "Unable to open file VYRLUME.INI: " + path_ +
                     ": no such file. Start Vyrlume with ./run, which provides one, or copy the shipped "
                     "data/VYRLUME.INI into " + dir_.path().string() + "/.\n");
  // A failed read leaves no profile open, so there is nothing for a writer to write to.
  EXPECT_EQ(settings::settingsProfile(), nullptr);
}

// A FIFO would block the start for ever and /dev/zero would fill the memory: the profile is
// read only as a regular file of a sensible size, anything else is named with the reason.
TEST_F(SettingsFile, OnlyARegularFileOfASensibleSizeIsRead) {
  // Each make() puts a different kind of object at the profile's path. The huge file starts with a
  // complete valid profile and goes on with 2 MiB of semicolons, so its size is the only ground
  // for turning it down.
  const struct {
    const char* name;
    std::function<void(const std::string&)> make;
    const char* reason;
  } cases[] = {
      {"fifo", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, "not a regular file"},
      {"device", [](const std::string& p) { fs::create_symlink("/dev/zero", p); }, "not a regular file"},
      {"folder", [](const std::string& p) { fs::create_directory(p); }, "a folder, not a file"},
      {"huge", [](const std::string& p) { std::ofstream(p) << std::string(kComplete) << std::string(2 << 20, ';'); },
       "larger than 1 MiB"},
  };
  for (const auto& c : cases) {
    // The previous case may have left a folder or a symbolic link. remove_all takes away either,
    // and for a link it removes the link and not /dev/zero behind it.
    fs::remove_all(path_);
    c.make(path_);
    settings::Settings s;
    const auto [status, out] = read(s);
    EXPECT_EQ(status, 1) << c.name;
    // Compares only the start, up to the full stop after the reason; the advice that follows may
    // change without breaking this test.
    EXPECT_EQ(out.rfind("Unable to open file VYRLUME.INI: " + path_ + ": " + c.reason + ".", 0), 0u)
        << c.name << ": " << out;
  }
}

// A line the reader cannot use is named with the file's path, its number and the mend.
TEST_F(SettingsFile, ABrokenLineIsNamedWithTheFileItsNumberAndTheMend) {
  write(std::string(kComplete) + "this is no setting\n");
  settings::Settings s;
  const auto [status, out] = read(s);
  // A broken line is skipped and reported, but the settings around it still count, so the read
  // succeeds.
  EXPECT_EQ(status, 0);
  EXPECT_NE(out.find(path_ + " line 10 skipped: not a setting (a line is [Section], Key=value or a ; comment; "
                             "mend or delete it)\n"),
            std::string::npos)
      << out;
}

TEST_F(SettingsFile, EachMandatoryKeyHasItsOwnMessage) {
  const struct {
    const char* key;
    const char* message;
  } cases[] = {
      {"Setup", "Unable to read Setup parameter\n"}, {"Lat", "Unable to read Lat parameter\n"},
      {"Lon", "Unable to read Lon parameter\n"},     {"TZ", "Unable to read TZ parameter\n"},
      {"Com", "Unable to read Com parameter\n"},     {"Zoom", "Unable to read Zoom parameter\n"},
      {"Objects", "Unable to read Objects parameter\n"},
  };
  for (const auto& c : cases) {
    write(without(c.key));
    settings::Settings s;
    const auto [status, out] = read(s);
    EXPECT_EQ(status, 1) << c.key;
    // The whole output is compared, so a missing key must give its own message and no second one
    // from the keys read after it.
    EXPECT_EQ(out, c.message) << c.key;
  }
}

TEST_F(SettingsFile, UnusableNumbersCountAsUnreadable) {
  const struct {
    const char* line;
    const char* message;
  } cases[] = {
      {"Zoom=hex:6400\n", "Unable to read Zoom parameter\n"},          // wrong size
      {"Zoom=hex:00000000\n", "Unable to read Zoom parameter\n"},      // zero field
      {"Zoom=hex:ffffffff\n", "Unable to read Zoom parameter\n"},      // negative field
      {"Zoom=100\n", "Unable to read Zoom parameter\n"},               // a string, not data
      {"Objects=hex:ffffffff\n", "Unable to read Objects parameter\n"},
  };
  for (const auto& c : cases) {
    // The key is the text before the "=", Zoom for "Zoom=hex:6400". Its good line is taken out
    // first, so the bad one is the only value the reader can find.
    const std::string key = std::string(c.line).substr(0, std::string(c.line).find('='));
    write(without(key) + c.line);
    settings::Settings s;
    const auto [status, out] = read(s);
    EXPECT_EQ(status, 1) << c.line;
    EXPECT_EQ(out, c.message) << c.line;
  }
}

TEST_F(SettingsFile, CompleteProfileAndDefaults) {
  write(kComplete);
  settings::Settings s;
  const auto [status, out] = read(s, "/opt/astro/bin/vyrlume");
  ASSERT_EQ(status, 0) << out;
  EXPECT_EQ(out, "");
  EXPECT_NE(settings::settingsProfile(), nullptr);
  EXPECT_EQ(s.minMaxFrame, 0x0800u);
  EXPECT_FALSE(s.firstRun());
  EXPECT_EQ(s.site.latitudeText, "-33:05:19");
  EXPECT_EQ(s.site.longitudeText, "+097:47:28");
  EXPECT_EQ(s.site.timeZoneText, "CST+06CDT");
  EXPECT_EQ(s.site.telescopePort, "COM1");
  EXPECT_EQ(s.zoomDegrees, 100);
  EXPECT_EQ(s.objectBuffers, 60000);
  // The program's folder is the invoked path up to its last slash, and the tables, images and
  // index below are all placed under it when the profile names no other path.
  EXPECT_EQ(s.programDirectory, "/opt/astro/bin/");
  EXPECT_EQ(s.objectTablePath, "/opt/astro/bin/VyrData.dbf");
  EXPECT_EQ(s.logTablePath, "/opt/astro/bin/VyrLogf.dbf");
  EXPECT_EQ(s.imageDirectory, "/opt/astro/bin/Images/");
  EXPECT_EQ(s.catalogueIndexPath, "/opt/astro/bin/vyrlume.ndx");
  // Missing Display: every line and name on; missing Query and filters: their defaults.
  for (std::size_t i = 0; i < settings::kDisplaySwitchCount; ++i) EXPECT_NE(s.display.value[i], 0) << i;
  EXPECT_EQ(s.query, settings::QuerySettings{});
  // The filters are compared by their encoded bytes, so equality here means that both would be
  // stored as the same record.
  EXPECT_EQ(settings::encodeObjectFilter(s.loadFilter), settings::encodeObjectFilter(settings::defaultObjectFilter()));
  EXPECT_EQ(settings::encodeObjectFilter(s.queryFilter), settings::encodeObjectFilter(settings::defaultObjectFilter()));
  EXPECT_FALSE(s.nameFit);  // missing NameFit: every label where the name rules put it
  // TZ applies to the process: CST is six hours behind universal time in January.
  EXPECT_STREQ(std::getenv("TZ"), "CST+06CDT");
  // Noon on 15 January 2000: tm_year counts from 1900 and tm_mon stays 0. mktime reads the fields
  // in the process's own zone, with -1 leaving it to find out whether summer time applies. Noon
  // plus the six hours of CST is 18 in universal time, which shows that the TZ setting has taken
  // effect.
  std::tm winter{};
  winter.tm_year = 100;
  winter.tm_mday = 15;
  winter.tm_hour = 12;
  winter.tm_isdst = -1;
  const std::time_t t = std::mktime(&winter);
  std::tm utc{};
  gmtime_r(&t, &utc);
  EXPECT_EQ(utc.tm_hour, 18);
}

TEST_F(SettingsFile, MissingMinMaxFrameIsReportedButNotFatal) {
  write(without("MinMaxFrame"));
  settings::Settings s;
  const auto [status, out] = read(s);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(out, "Unable to read MinMaxFrame parameter\n");
  EXPECT_EQ(s.minMaxFrame, 0u);
}

TEST_F(SettingsFile, DataKeysOfWrongSizeTakeTheirDefaultsSilently) {
  // All three records are too short: two bytes, one and one. Unlike Zoom and Objects, these keys
  // are optional, so a bad size neither fails the read nor prints anything.
  write(std::string(kComplete) + "Display=hex:0000\nQuery=hex:01\nLoadFilter=hex:00\n");
  settings::Settings s;
  const auto [status, out] = read(s);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(out, "");
  EXPECT_EQ(s.display, settings::DisplaySwitches{});
  EXPECT_EQ(s.query, settings::QuerySettings{});
}

TEST_F(SettingsFile, LongTextsAreCutToTheirBuffers) {
  write(without("Setup") + "Setup=NO\nVyrData=" + std::string(120, 'd') + "\nCom=/dev/ttyUSB0\n");
  settings::Settings s;
  const auto [status, out] = read(s);
  ASSERT_EQ(status, 0) << out;
  // The flag holds one character, so NO becomes N. The 120 characters of VyrData are cut in the
  // same way, to kMaxPathChars.
  EXPECT_EQ(s.setupFlag, "N");
  EXPECT_EQ(s.objectTablePath.size(), settings::kMaxPathChars);
  EXPECT_EQ(s.site.telescopePort, "/dev/ttyUSB0");  // the later Com wins: a port may be a device path
}

TEST_F(SettingsFile, WritersRoundTripThroughTheProfile) {
  write(kComplete);
  // The writers work on the program's own settings and on the profile that the last read opened.
  // The read therefore goes into programSettings() and not into a local object, and it has to come
  // before the first write.
  settings::Settings& s = programSettings();
  {
    testing::internal::CaptureStdout();
    ASSERT_EQ(settings::readSettings(s, "/x/vyrlume", path_), 0);
    testing::internal::GetCapturedStdout();
  }
  settings::DisplaySwitches display;
  display.set(settings::kMeridian, false);
  display.set(settings::kNamesMaster, false);
  settings::QuerySettings query;
  query.sequence = {0, 0, 1, 0, 0, 0, 0, 0, 0};
  query.searchArgument = "M 31";
  query.searchLimit = 256;
  EXPECT_TRUE(settings::writeZoom(72));
  EXPECT_TRUE(settings::writeDisplay(display));
  EXPECT_TRUE(settings::writeQuery(query));
  EXPECT_TRUE(settings::writeMinMaxFrame(0x0400));
  EXPECT_TRUE(settings::writeLocation("America/New_York", "+40:42:46", "+074:00:21", "COM2"));
  EXPECT_TRUE(settings::writeNameFit(true));
  const std::vector<settings::NamedSite> sites{{"Home", "America/Chicago", "+30:16:00", "+097:44:00"},
                                               {"Dark site", "America/Denver", "+38:30:00", "+105:00:00"}};
  EXPECT_TRUE(settings::writeNamedSites(sites));
  // Closing the profile and reading into a fresh object makes the checks below compare what
  // reached the file, not what was left in memory.
  settings::closeSettingsProfile();

  settings::Settings again;
  testing::internal::CaptureStdout();
  ASSERT_EQ(settings::readSettings(again, "/x/vyrlume", path_), 0);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(again.zoomDegrees, 72);
  EXPECT_EQ(again.display, display);
  EXPECT_EQ(again.query, query);
  EXPECT_EQ(again.minMaxFrame, 0x0400u);
  EXPECT_EQ(again.site.latitudeText, "+40:42:46");
  EXPECT_EQ(again.site.zoneName, "America/New_York");
  EXPECT_EQ(again.site.timeZoneText, "CST+06CDT");  // the old rule is kept as it was
  EXPECT_EQ(again.site.telescopePort, "COM2");
  // No writer above touches Setup, so it shows that rewriting some keys leaves the others as they
  // were.
  EXPECT_EQ(again.setupFlag, "N");
  EXPECT_TRUE(again.nameFit);
  EXPECT_EQ(again.sites, sites);
}

TEST_F(SettingsFile, NameFitIsOnOnlyForY) {
  // Spelling out std::pair for the first element lets the compiler deduce the list's type; the
  // other braces then convert to it. The lower-case y is there because case counts.
  for (const auto& [text, on] : {std::pair{"Y", true}, {"N", false}, {"y", false}, {"", false}, {"Yes", true}}) {
    write(std::string(kComplete) + "NameFit=" + text + "\n");
    settings::Settings s;
    ASSERT_EQ(read(s).first, 0) << text;
    EXPECT_EQ(s.nameFit, on) << text;  // a longer text is cut to its first character
    settings::closeSettingsProfile();
  }
}

TEST_F(SettingsFile, ViewWriterFailureGoesToStandardOutput) {
  // No profile open: the write fails, the value in memory is changed anyway.
  settings::closeSettingsProfile();
  testing::internal::CaptureStdout();
  EXPECT_FALSE(settings::writeZoom(55));
  EXPECT_FALSE(settings::writeDisplay(settings::DisplaySwitches{}));
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Unable to write Zoom parameter\nUnable to write Display parameter\n");
  // Zoom changes in memory even though it could not be stored, so the running program uses 55
  // while the file keeps its old value.
  EXPECT_EQ(programSettings().zoomDegrees, 55);
}

TEST(SiteAngles, SignOfTheTextAppliesToTheWholeAngle) {
  // The flag is needed beside the degrees because an integer zero has no sign: "-00:30:00" gives 0
  // degrees, 30 minutes and negative, and only the flag makes that -0.5. Minutes and seconds stay
  // positive, so -33:05:19 is -(33 + 5/60 + 19/3600) = -33.088611. Fields that are absent or not
  // numeric count as zero.
  const struct {
    const char* text;
    bool latitude;
    int degrees, minutes, seconds;
    bool negative;
    double signedDegrees;
  } cases[] = {
      {"-33:05:19", true, -33, 5, 19, true, -33.088611},
      {"+33:05:19", true, 33, 5, 19, false, 33.088611},
      {"-00:30:00", true, 0, 30, 0, true, -0.5},
      {"+097:47:28", false, 97, 47, 28, false, 97.791111},
      {"-000:00:36", false, 0, 0, 36, true, -0.01},
      {"", true, 0, 0, 0, false, 0.0},
      {"+4", true, 4, 0, 0, false, 4.0},
      {"xx:yy:zz", true, 0, 0, 0, false, 0.0},
  };
  for (const auto& c : cases) {
    const SiteAngle a = c.latitude ? parseLatitudeText(c.text) : parseLongitudeText(c.text);
    EXPECT_EQ(a.degrees, c.degrees) << c.text;
    EXPECT_EQ(a.minutes, c.minutes) << c.text;
    EXPECT_EQ(a.seconds, c.seconds) << c.text;
    EXPECT_EQ(a.negative, c.negative) << c.text;
    EXPECT_NEAR(a.signedDegrees(), c.signedDegrees, 1e-6) << c.text;
  }
  // 97 * 3600 + 47 * 60 + 28 = 349200 + 2820 + 28 = 352048. The second check has zero degrees, so
  // its minus sign can only come from the flag.
  EXPECT_EQ(settings::parseLongitudeText("+097:47:28").signedArcSeconds(), 352048);
  EXPECT_EQ(settings::parseLatitudeText("-00:30:00").signedArcSeconds(), -1800);
}

TEST(SiteConstantsTable, FromLatitudeAndLongitude) {
  // The longitude text counts west as positive while the constant counts east, so +097:47:28
  // becomes -97.7911 and -010:00:00 becomes 10. The distance is in equatorial radii: 1 on the
  // equator, and at the pole less by the flattening, 1/298.257222.
  const struct {
    const char* lat;
    const char* lon;
    double eastLongitude, latitude;
    int geocentricSign;  // sign of the geocentric latitude
    double distance;     // < 0: not checked
  } cases[] = {
      {"-33:05:19", "+097:47:28", -97.7911, -33.0886, -1, -1},
      {"+00:00:00", "+000:00:00", 0.0, 0.0, 0, 1.0},
      {"-00:30:00", "-010:00:00", 10.0, -0.5, -1, -1},
      {"+90:00:00", "+000:00:00", 0.0, 90.0, 1, 1.0 - 1.0 / 298.257222},
  };
  for (const auto& c : cases) {
    const SiteConstants k = computeSiteConstants(parseLatitudeText(c.lat), parseLongitudeText(c.lon));
    EXPECT_NEAR(k.eastLongitudeDeg, c.eastLongitude, 5e-5) << c.lat;
    EXPECT_NEAR(k.latitudeDeg, c.latitude, 5e-5) << c.lat;
    // Zero needs a branch of its own, because the sign test in the other one would call it -1. The
    // small margin there is for the pole, where both latitudes are 90 and a strict comparison
    // would fail.
    if (c.geocentricSign == 0) {
      EXPECT_EQ(k.geocentricLatitudeDeg, 0.0) << c.lat;
    } else {
      EXPECT_EQ(k.geocentricLatitudeDeg > 0 ? 1 : -1, c.geocentricSign) << c.lat;
      // The geocentric latitude lies a little closer to the equator.
      EXPECT_LT(std::abs(k.geocentricLatitudeDeg), std::abs(k.latitudeDeg) + 1e-9) << c.lat;
    }
    if (c.distance > 0) {
      EXPECT_NEAR(k.geocentricDistance, c.distance, 1e-9) << c.lat;
    }
  }
}

TEST(ProgramDirectory, FromTheInvokedPath) {
  EXPECT_EQ(settings::programDirectoryFrom("/opt/astro/vyrlume"), "/opt/astro/");
  EXPECT_EQ(settings::programDirectoryFrom("./vyrlume"), "./");
  EXPECT_EQ(settings::programDirectoryFrom("bin/vyrlume"), "bin/");
  EXPECT_EQ(settings::programDirectoryFrom("/vyrlume"), "/");
  const std::string cwd = fs::current_path().string();
  // A working directory of "/" already ends in a slash and must not get a second one. A bare
  // program name and a null argv[0] carry no folder, so both fall back to this path.
  const std::string here = cwd.back() == '/' ? cwd : cwd + "/";
  EXPECT_EQ(settings::programDirectoryFrom("vyrlume"), here);
  EXPECT_EQ(settings::programDirectoryFrom(nullptr), here);
}

TEST(Records, DisplayAndQueryBytes) {
  settings::DisplaySwitches d;
  // Each switch takes two bytes, low byte first, so switch 3 starts at byte 6 and switch 20 at
  // byte 40. The value -2 is 0xfffe and is stored as fe ff; it must come back as -2, not merely as
  // on.
  d.value[3] = 0;
  d.value[20] = -2;
  const auto db = settings::encodeDisplaySwitches(d);
  EXPECT_EQ(db[6], 0);
  EXPECT_EQ(db[0], 1);
  EXPECT_EQ(db[40], 0xfe);
  EXPECT_EQ(db[41], 0xff);
  EXPECT_EQ(settings::decodeDisplaySwitches(db.data()), d);

  // Nine switches of two bytes fill bytes 0 to 17, the argument has the 19 bytes from 18 to 36,
  // and the limit starts at 37. These offsets are the stored format, so moving a field would
  // misread existing profiles.
  const auto qb = settings::encodeQuerySettings(settings::QuerySettings{});
  EXPECT_EQ(qb[0], 1);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&qb[18])), "Noctaryn");
  EXPECT_EQ(qb[37], 1);
  // An argument without a NUL in its 19 bytes is cut to 18 characters.
  std::array<std::uint8_t, settings::kQuerySettingsBytes> raw{};
  raw.fill('A');
  EXPECT_EQ(settings::decodeQuerySettings(raw.data()).searchArgument.size(), 18u);

  // The tenth switch (Common name) follows the limit; a record of the first 41 bytes, as an
  // earlier version wrote it, reads with it off and everything else in place.
  settings::QuerySettings common;
  common.sequence = {0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
  common.searchArgument = "Betelgeuse";
  common.searchLimit = 20;
  const auto cb = settings::encodeQuerySettings(common);
  EXPECT_EQ(cb[41], 1);
  EXPECT_EQ(settings::decodeQuerySettings(cb.data()), common);
  const auto before = settings::encodeQuerySettings(settings::QuerySettings{});
  // The length argument tells the decoder where the record ends, so it must not look for the tenth
  // switch at byte 41. The default has that switch off, which is why the result equals a default
  // object.
  const settings::QuerySettings old = settings::decodeQuerySettings(before.data(), settings::kQuerySettingsBytesBefore);
  EXPECT_EQ(old, settings::QuerySettings{});
}

}  // namespace
}  // namespace vyr::settings
