// The copy step that fills the user's folder at every start of ./run (and the program folder
// at every build): it adds what is missing, keeps what is there, and succeeds again and again.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/tempdir.h"

namespace {

namespace fs = std::filesystem;

std::string text(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

int copyMissing(const fs::path& src, const fs::path& dst) {
  const std::string command = std::string("'") + VYR_CMAKE_COMMAND + "' -DSRC='" + src.string() + "' -DDST='" +
                              dst.string() + "' -P '" + VYR_SOURCE_DIR + "/cmake/CopyMissing.cmake'";
  return std::system(command.c_str());
}

TEST(CopyMissing, AddsWhatIsMissingKeepsWhatIsThereAndRunsAgain) {
  const vyr::support::TempDir dir("vyr-copy missing");  // a blank in the path as well
  const fs::path src = dir / "data";
  const fs::path dst = dir / "user folder";
  fs::create_directories(src / "Images");
  std::ofstream(src / "VYRLUME.INI") << "shipped profile";
  std::ofstream(src / "VyrLogf.dbf") << "empty log";
  std::ofstream(src / "Images" / "m31.png") << "picture";
  fs::create_directories(dst);
  std::ofstream(dst / "VyrLogf.dbf") << "the user's observing log";

  ASSERT_EQ(copyMissing(src, dst), 0);
  EXPECT_EQ(text(dst / "VyrLogf.dbf"), "the user's observing log");
  EXPECT_EQ(text(dst / "VYRLUME.INI"), "shipped profile");
  EXPECT_EQ(text(dst / "Images" / "m31.png"), "picture");
  // Later starts, after the user changed the profile: every file is already there.
  { std::ofstream(dst / "VYRLUME.INI") << "the user's settings"; }
  for (int start = 2; start <= 3; ++start) {
    ASSERT_EQ(copyMissing(src, dst), 0) << "start " << start;
    EXPECT_EQ(text(dst / "VYRLUME.INI"), "the user's settings") << "start " << start;
    EXPECT_EQ(text(dst / "VyrLogf.dbf"), "the user's observing log") << "start " << start;
  }
}

}  // namespace
