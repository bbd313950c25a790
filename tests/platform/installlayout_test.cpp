// The installed program's folders: when an executable counts as installed, and the first
// start's fill of the user's folder (a table and its index together, nothing of the user's
// overwritten, a cut-off first copy finished).
#include "platform/installlayout.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/tempdir.h"

namespace vyr {
namespace {

namespace fs = std::filesystem;

// Drives installedLayoutFor and fillUserFolder against real files in scratch folders, and compares
// the results byte for byte through text. The layout test builds small prefixes and changes HOME
// and XDG_DATA_HOME between calls, so the order of its steps matters. The fill test runs a table
// of cases against one shipped folder, giving each case a fresh user folder that is filled twice.
std::string text(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(InstallLayout, AnExecutableInAPrefixWithTheSharedDataIsInstalled) {
  const support::TempDir dir("vyr-layout");
  fs::create_directories(dir / "usr/bin");
  fs::create_directories(dir / "usr/share/vyrlume");
  fs::create_directories(dir / "build/bin");
  // The temporary stream closes at the end of the statement, so the content is on disk before the
  // layout is asked for.
  std::ofstream(dir / "usr/share/vyrlume/VYRLUME.INI") << "[Vyrlume]\n";
  std::ofstream(dir / "build/bin/VyrData.dbf") << "table";
  ::setenv("HOME", dir.file("home").c_str(), 1);
  ::unsetenv("XDG_DATA_HOME");
  // Only the folders exist, no file usr/bin/vyrlume: the answer has to come from the path and what
  // lies around it.
  const auto installed = installedLayoutFor(dir.file("usr/bin/vyrlume"));
  ASSERT_TRUE(installed.has_value());
  EXPECT_EQ(installed->sharedData, dir.file("usr/share/vyrlume") + "/");
  EXPECT_EQ(installed->userData, dir.file("home") + "/.local/share/vyrlume/");
  ::setenv("XDG_DATA_HOME", dir.file("data").c_str(), 1);
  // The same path now gives another folder, so the environment has to be read at each call and not
  // kept from the first.
  EXPECT_EQ(installedLayoutFor(dir.file("usr/bin/vyrlume"))->userData, dir.file("data") + "/vyrlume/");
  ::setenv("XDG_DATA_HOME", "relative/data", 1);  // not absolute: ignored
  EXPECT_EQ(installedLayoutFor(dir.file("usr/bin/vyrlume"))->userData, dir.file("home") + "/.local/share/vyrlume/");
  ::unsetenv("XDG_DATA_HOME");
  // A build folder (tables beside the executable), or a prefix without the shared data.
  EXPECT_FALSE(installedLayoutFor(dir.file("build/bin/vyrlume")).has_value());
  EXPECT_FALSE(installedLayoutFor(dir.file("opt/bin/vyrlume")).has_value());
}

TEST(InstallLayout, TheFirstStartFillsTheUserFolderAndNeverOverwrites) {
  const support::TempDir dir("vyr-fill");
  const fs::path shared = dir / "share";
  // An ofstream does not create folders; without this one Images/m42.png would silently not be
  // written.
  fs::create_directories(shared / "Images");
  for (const char* name : {"VYRLUME.INI", "VyrData.dbf", "VyrData.mdx", "VyrLogf.dbf", "VyrLogf.mdx", "Vyrlume.Hlp",
                           "vyrlume.ndx", "Images/m42.png"})
    std::ofstream(shared / name) << "shipped " << name;
  // A pair is judged by content. In the second case the user's VyrData.dbf differs from the
  // shipped one, so VyrData.mdx is held back and one line is said, while the VyrLogf pair is still
  // copied. A lone index equal to the shipped one counts as a cut-off copy: its table is added and
  // nothing is said.
  const struct {
    const char* name;
    std::vector<std::pair<const char*, std::string>> userHas;
    std::vector<std::pair<const char*, std::string>> after;  // "" : not there
    std::size_t lines;                                       // said to the user
  } cases[] = {
      {"fresh",
       {},
       {{"VYRLUME.INI", "shipped VYRLUME.INI"}, {"VyrData.dbf", "shipped VyrData.dbf"},
        {"VyrData.mdx", "shipped VyrData.mdx"}, {"Images/m42.png", "shipped Images/m42.png"},
        {"Vyrlume.Hlp", ""}, {"vyrlume.ndx", ""}},
       0},
      {"the user's changed table without its index",
       {{"VyrData.dbf", "the user's newer table"}},
       {{"VyrData.dbf", "the user's newer table"}, {"VyrData.mdx", ""}, {"VyrLogf.mdx", "shipped VyrLogf.mdx"}},
       1},
      {"the user's own index without its table",
       {{"VyrLogf.mdx", "the user's index"}},
       {{"VyrLogf.dbf", ""}, {"VyrLogf.mdx", "the user's index"}},
       1},
      {"a first copy cut off after the index",
       {{"VyrData.mdx", "shipped VyrData.mdx"}},
       {{"VyrData.dbf", "shipped VyrData.dbf"}, {"VyrData.mdx", "shipped VyrData.mdx"}},
       0},
      {"the user's profile and log",
       {{"VYRLUME.INI", "the user's settings"}, {"VyrLogf.dbf", "log"}, {"VyrLogf.mdx", "log index"}},
       {{"VYRLUME.INI", "the user's settings"}, {"VyrLogf.dbf", "log"}, {"VyrLogf.mdx", "log index"}},
       0},
  };
  int n = 0;
  for (const auto& c : cases) {
    const fs::path user = dir / ("user" + std::to_string(++n));
    fs::create_directories(user);
    for (const auto& [name, content] : c.userHas) std::ofstream(user / name) << content;
    // The last argument names shipped files to leave out; the fresh case expects both to be
    // absent.
    const auto said = fillUserFolder(shared.string() + "/", user.string() + "/", {"Vyrlume.Hlp", "vyrlume.ndx"});
    EXPECT_EQ(said.size(), c.lines) << c.name << ": " << (said.empty() ? "" : said.front());
    for (const auto& [name, content] : c.after) {
      // Existence is checked separately because text gives an empty string for a missing file too.
      EXPECT_EQ(fs::exists(user / name), !content.empty()) << c.name << ": " << name;
      if (!content.empty()) {
        EXPECT_EQ(text(user / name), content) << c.name << ": " << name;
      }
    }
    // No temporary file is left, and a second start changes nothing.
    for (const auto& e : fs::recursive_directory_iterator(user))
      EXPECT_EQ(e.path().filename().string().find(".copying"), std::string::npos) << e.path();
    // A half held back is still missing at the second start, so its line is said again and the
    // count stays the same.
    EXPECT_EQ(fillUserFolder(shared.string() + "/", user.string() + "/", {"Vyrlume.Hlp", "vyrlume.ndx"}).size(),
              c.lines)
        << c.name;
  }
}

}  // namespace
}  // namespace vyr
