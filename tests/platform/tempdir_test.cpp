// The scratch folder every test and fuzz target uses: its own folder each time, removed with
// its files, and an error (never a shared folder in its place) when none can be made.
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace vyr::support {
namespace {

namespace fs = std::filesystem;

TEST(TempDir, EachIsItsOwnAndGoesWithItsFiles) {
  fs::path first, second;
  {
    const TempDir a("vyr-tempdir");
    const TempDir b("vyr-tempdir");
    first = a.path();
    second = b.path();
    EXPECT_NE(first, second);
    EXPECT_TRUE(fs::is_directory(first));
    std::ofstream(a / "file") << "x";
    fs::create_directories(a / "sub" / "deeper");
    EXPECT_EQ(a.file("file"), (first / "file").string());
  }
  EXPECT_FALSE(fs::exists(first));
  EXPECT_FALSE(fs::exists(second));
}

// A temporary folder in which nothing can be made (here a folder of the kernel's): the helper
// fails instead of handing out, and at its end removing, a folder it did not make.
TEST(TempDir, AFolderThatCannotBeMadeIsAnError) {
  const char* old = std::getenv("TMPDIR");
  const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
  ::setenv("TMPDIR", "/proc", 1);
  EXPECT_THROW(TempDir("vyr-tempdir"), std::runtime_error);
  if (saved) {
    ::setenv("TMPDIR", saved->c_str(), 1);
  } else {
    ::unsetenv("TMPDIR");
  }
}

// A folder named by hand under the temporary folder is shared by two runs of the suite at
// once, and one run removes it under the other: every test takes its folder from TempDir.
TEST(TempDir, NoTestNamesAFolderOfItsOwnUnderTheTemporaryFolder) {
  std::vector<std::string> offenders;
  const std::string needle = std::string("temp_directory_") + "path()";  // not found in this file
  for (const auto& entry : fs::recursive_directory_iterator(fs::path(VYR_SOURCE_DIR) / "tests")) {
    const fs::path& p = entry.path();
    if (!entry.is_regular_file() || (p.extension() != ".cpp" && p.extension() != ".h")) continue;
    if (p.parent_path().filename() == "support") continue;
    std::ifstream in(p);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (text.find(needle) != std::string::npos) offenders.push_back(p.string());
  }
  EXPECT_TRUE(offenders.empty()) << offenders.front();
}

}  // namespace
}  // namespace vyr::support
