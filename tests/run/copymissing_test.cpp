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

// A table and its index are copied together or not at all: the shipped index beside the
// user's changed table would not find the user's records.
TEST(CopyMissing, ATableAndItsIndexGoTogetherOrNotAtAll) {
  const vyr::support::TempDir dir("vyr-copy-pairs");
  const fs::path src = dir / "data";
  fs::create_directories(src);
  for (const char* name : {"VyrData.dbf", "VyrData.mdx", "VyrLogf.dbf", "VyrLogf.mdx"})
    std::ofstream(src / name) << "shipped " << name;
  const struct {
    const char* userHas;   // the one file of the object table's pair the user has, or none
    bool pairCopied;
  } cases[] = {{nullptr, true}, {"VyrData.dbf", false}, {"VyrData.mdx", false}};
  for (const auto& c : cases) {
    const fs::path dst = dir / (std::string("user-") + (c.userHas ? c.userHas : "none"));
    fs::create_directories(dst);
    if (c.userHas) std::ofstream(dst / c.userHas) << "the user's";
    ASSERT_EQ(copyMissing(src, dst), 0);
    for (const char* name : {"VyrData.dbf", "VyrData.mdx"}) {
      const bool own = c.userHas && std::string(name) == c.userHas;
      const std::string expected = own ? "the user's" : c.pairCopied ? std::string("shipped ") + name : "";
      EXPECT_EQ(fs::exists(dst / name), !expected.empty()) << name << " with " << (c.userHas ? c.userHas : "none");
      if (!expected.empty()) {
        EXPECT_EQ(text(dst / name), expected) << name;
      }
    }
    // The other pair is untouched by it.
    EXPECT_EQ(text(dst / "VyrLogf.mdx"), "shipped VyrLogf.mdx");
  }
}

}  // namespace
