// The profile file: string and data keys, escapes, lines it does not own, damaged files.
#include "platform/profile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/tempdir.h"

namespace vyr {
namespace {

namespace fs = std::filesystem;

// Checks Profile against real files: a test writes raw text to a scratch file, opens it, reads or
// changes keys, then compares the results or the bytes now on disk. The fixture supplies the path
// and the raw write and read, so file contents are checked without going through the class under
// test. Besides plain round trips, the cases cover damaged lines, wrongly formed data, and what a
// save must preserve: foreign lines, the file mode and a symbolic link.
class ProfileTest : public ::testing::Test {
 protected:
  // Sets the path only. The file does not exist until a test writes it, and gtest builds a new
  // fixture for each test.
  void SetUp() override { path_ = dir_.file("VYRLUME.INI"); }

  // Replaces the whole content. The stream closes on return, so a following Profile::open sees the
  // full text.
  void write(const std::string& content) {
    std::ofstream out(path_, std::ios::binary);
    out << content;
  }
  // Binary mode, so the comparison is byte for byte.
  std::string read() const {
    std::ifstream in(path_, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }

  support::TempDir dir_{"vyr-profile"};
  std::string path_;
};

TEST_F(ProfileTest, StringAndDataKeysRoundTripWithEscapes) {
  write("[Vyrlume]\n");
  auto profile = Profile::open(path_);
  ASSERT_TRUE(profile);
  // Holds what a line-based file could lose or misread: outer spaces, a backslash, a tab, a line
  // feed and a control byte.
  const std::string awkward = " lead\\back\ttab\nline\x01 trail ";
  ASSERT_TRUE(profile->writeString("Vyrlume", "Text", awkward));
  // Among these bytes are a zero, a line feed (0x0a), an equals sign (0x3d) and an opening bracket
  // (0x5b), which would upset the file if stored raw.
  const unsigned char bytes[] = {0x00, 0xff, 0x0a, 0x3d, 0x5b};
  ASSERT_TRUE(profile->writeData("Vyrlume", "Data", bytes, sizeof bytes));

  // A second Profile is opened while the first is still open, so the values must come from the
  // file: a write reaches it without waiting for close.
  auto again = Profile::open(path_);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->readString("Vyrlume", "Text", 100), awkward);
  unsigned char back[sizeof bytes] = {};
  ASSERT_TRUE(again->readData("Vyrlume", "Data", back, sizeof back));
  EXPECT_EQ(0, std::memcmp(back, bytes, sizeof bytes));
  // One line per key: nothing a value holds breaks the line structure.
  const std::string saved = read();
  // The three lines are the section header, Text and Data.
  EXPECT_EQ(std::count(saved.begin(), saved.end(), '\n'), 3);
}

TEST_F(ProfileTest, StringReadIsCutLikeABuffer) {
  write("[Vyrlume]\nLat=+33:05:19EXTRA\n");
  auto profile = Profile::open(path_);
  ASSERT_TRUE(profile);
  // The limit counts characters with no room for a terminator: "+33:05:19" is exactly 9, and EXTRA
  // is cut off.
  EXPECT_EQ(profile->readString("Vyrlume", "Lat", 9), "+33:05:19");
  // A missing key, or the right key in another section, gives no value instead of an empty string.
  EXPECT_FALSE(profile->readString("Vyrlume", "Missing", 9).has_value());
  EXPECT_FALSE(profile->readString("Other", "Lat", 9).has_value());
}

TEST_F(ProfileTest, UnknownLinesSectionsAndCommentsAreKept) {
  write("; my notes\n[Other]\nKey=value\n[Vyrlume]\n# another note\nUnknown=1\nSetup=Y\n");
  auto profile = Profile::open(path_);
  ASSERT_TRUE(profile);
  ASSERT_TRUE(profile->writeString("Vyrlume", "Setup", "N"));
  ASSERT_TRUE(profile->writeString("Vyrlume", "Lat", "+01:00:00"));
  const std::string now = read();
  // Searched as one unbroken block, so order is checked too: Setup changes in place between its
  // neighbours. Lat is new, and its position is left open.
  EXPECT_NE(now.find("; my notes\n[Other]\nKey=value\n[Vyrlume]\n# another note\nUnknown=1\nSetup=N\n"),
            std::string::npos)
      << now;
  EXPECT_NE(now.find("Lat=+01:00:00"), std::string::npos);
  EXPECT_FALSE(fs::exists(path_ + ".new"));  // no temporary file left behind
}

TEST_F(ProfileTest, DataKeyOfAnotherSizeOrFormFails) {
  write("[Vyrlume]\nZoom=hex:6400\nBad=hex:6x000000\nOdd=hex:640\nText=100\n");
  auto profile = Profile::open(path_);
  ASSERT_TRUE(profile);
  // A marker value: after four failed reads it must still be 7, so a failed read leaves the
  // caller's buffer, and any default in it, untouched.
  std::int32_t value = 7;
  // The four keys fail for different reasons: two bytes where four are wanted, an x among eight
  // digits, an odd count of digits, and no hex: prefix.
  EXPECT_FALSE(profile->readData("Vyrlume", "Zoom", &value, sizeof value));
  EXPECT_FALSE(profile->readData("Vyrlume", "Bad", &value, sizeof value));
  EXPECT_FALSE(profile->readData("Vyrlume", "Odd", &value, sizeof value));
  EXPECT_FALSE(profile->readData("Vyrlume", "Text", &value, sizeof value));
  EXPECT_EQ(value, 7);
  EXPECT_FALSE(profile->readString("Vyrlume", "Zoom", 80).has_value());  // data is not a string
}

TEST_F(ProfileTest, DamagedLinesAreSkippedAndTheRestIsRead) {
  std::string content = "[Vyrlume]\nno equals sign here\n";
  // The zero byte is added as a character, because inside a literal it would end the string early.
  content += std::string("Bin=") + '\0' + "\xff\xfe" + "\n";
  content += "Long=" + std::string(20000, 'x') + "\n";
  content += "[unterminated\n=novalue\n";
  // Follows the damaged lines, so finding Setup proves that reading went on past them.
  content += "[Vyrlume]\nSetup=N\n";
  // The length 7 is given because the fifth byte is zero; without it only four bytes would be
  // added.
  content += std::string("\xde\xad\xbe\xef\x00\x01\x02", 7);  // binary tail without a newline
  write(content);
  testing::internal::CaptureStdout();
  auto profile = Profile::open(path_);
  const std::string out = testing::internal::GetCapturedStdout();
  ASSERT_TRUE(profile);
  EXPECT_EQ(profile->readString("Vyrlume", "Setup", 1), "N");
  EXPECT_FALSE(profile->readString("Vyrlume", "Long", 80).has_value());
  EXPECT_FALSE(profile->readString("Vyrlume", "Bin", 80).has_value());
  // A lower bound, so the test does not fix which of the damaged lines are counted.
  EXPECT_GE(profile->skippedLines(), 4u);
  EXPECT_NE(out.find("skipped"), std::string::npos);
}

// A save replaces the file by rename: the new file has the old one's mode, whatever the umask.
TEST_F(ProfileTest, SaveKeepsTheFileMode) {
  // The modes are 0600, 0640 and 0777. With a umask of 022, a newly created file would typically
  // get 0644, and even 0777 would shrink to 0755, so the mode has to be carried over explicitly.
  for (const fs::perms mode : {fs::perms::owner_read | fs::perms::owner_write,
                               fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read,
                               fs::perms::owner_all | fs::perms::group_all | fs::perms::others_all}) {
    write("[Vyrlume]\nSetup=N\n");
    fs::permissions(path_, mode);
    auto profile = Profile::open(path_);
    ASSERT_TRUE(profile);
    ASSERT_TRUE(profile->writeString("Vyrlume", "Setup", "Y"));
    EXPECT_EQ(fs::status(path_).permissions(), mode);
    EXPECT_EQ(read(), "[Vyrlume]\nSetup=Y\n");
  }
}

// A profile that is a symbolic link is saved at the link's target; the link stays.
TEST_F(ProfileTest, SaveWritesThroughASymbolicLink) {
  fs::create_directory(dir_ / "elsewhere");
  const fs::path target = dir_ / "elsewhere" / "shared.ini";
  std::ofstream(target, std::ios::binary) << "[Vyrlume]\nSetup=N\n";
  // The link's text is relative and is resolved from the folder the link is in, not from the
  // current directory.
  fs::create_symlink("elsewhere/shared.ini", path_);
  auto profile = Profile::open(path_);
  ASSERT_TRUE(profile);
  ASSERT_TRUE(profile->writeString("Vyrlume", "Lat", "+30:16:00"));
  EXPECT_TRUE(fs::is_symlink(path_));
  EXPECT_EQ(fs::read_symlink(path_), fs::path("elsewhere/shared.ini"));
  // Reads through the link, so this is the target's content: the old lines with the new key after
  // them.
  EXPECT_EQ(read(), "[Vyrlume]\nSetup=N\nLat=+30:16:00\n");
  // No replacement file is left beside the link or the target.
  EXPECT_FALSE(fs::exists(path_ + ".new"));
  EXPECT_FALSE(fs::exists(target.string() + ".new"));
  EXPECT_TRUE(profile->close());
}

// Opening gives an empty result when there is no file, so a caller must test it before use.
TEST_F(ProfileTest, MissingFileDoesNotOpen) { EXPECT_FALSE(Profile::open((dir_ / "none.ini").string())); }

TEST(ProfileEscapes, MalformedEscapesAreRejected) {
  // In turn: a backslash with nothing after it, an unknown letter, one hex digit where two are
  // needed, and two characters that are not hex digits.
  for (const char* text : {"\\", "\\q", "\\x4", "\\xzz"}) {
    EXPECT_FALSE(Profile::unescapeValue(text).has_value()) << text;
  }
  // The well-formed counterpart: \x20 takes exactly two digits and becomes a space, and the b
  // after it stays text.
  EXPECT_EQ(Profile::unescapeValue("a\\x20b"), "a b");
}

}  // namespace
}  // namespace vyr
