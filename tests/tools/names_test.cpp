// The tools on the bundled data: vyrlume-chart --list's label lines (every label inside the
// chart, the bright stars of Orion among them), vyrlume-chart --night (red alone), and
// vyrlume-db find.
#include <gtest/gtest.h>

#include <QImage>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/tempdir.h"

namespace {

// Drives the built command-line tools through the shell and checks what they print or draw. run()
// sends a command's standard output to a file in the test's own TempDir and hands back the text,
// and labels() turns a chart listing into Label boxes. The chart tests then look at those boxes or
// at the pels of the PNG the tool drew, while the last test compares the first line of a table
// search.
const std::string kBin = std::string(VYR_BINARY_DIR) + "/bin/";
const std::string kData = std::string(VYR_SOURCE_DIR) + "/data";

// Expects the command to end with status 0, but still returns what was printed, so the caller's
// own checks run as well. Each call in one dir overwrites the same out.txt.
std::string run(const std::string& command, const vyr::support::TempDir& dir) {
  const std::string out = dir.file("out.txt");
  EXPECT_EQ(std::system((command + " >" + out + " 2>/dev/null").c_str()), 0) << command;
  std::ifstream in(out);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

struct Label {
  std::string text;
  int x0, y0, x1, y1;
};

// The "label TEXT x0 y0 x1 y1" lines (the text may hold blanks; the box is the last four).
std::vector<Label> labels(const std::string& list) {
  std::vector<Label> out;
  std::istringstream lines(list);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("label ", 0) != 0) continue;
    std::istringstream words(line.substr(6));
    std::vector<std::string> w;
    for (std::string word; words >> word;) w.push_back(word);
    // A usable line has one word of text or more and four numbers; a shorter one is skipped, which
    // also keeps the n - 4 below from wrapping round.
    if (w.size() < 5) continue;
    Label l;
    const std::size_t n = w.size();
    l.x0 = std::stoi(w[n - 4]);
    l.y0 = std::stoi(w[n - 3]);
    l.x1 = std::stoi(w[n - 2]);
    l.y1 = std::stoi(w[n - 1]);
    // Joins all words but the last four with single blanks: "M 42 10 20 30 40" has n = 6, so words
    // 0 and 1 give "M 42".
    for (std::size_t i = 0; i + 4 < n; ++i) l.text += (i ? " " : "") + w[i];
    out.push_back(l);
  }
  return out;
}

TEST(ToolNames, ChartListsItsLabelsWithBoxesInsideTheChart) {
  const vyr::support::TempDir dir("vyrlume-names");
  const std::pair<const char*, std::vector<std::string>> cases[] = {{"100", {"Betelgeuse", "Rigel"}},
                                                                     {"10", {"Alnilam", "Mintaka", "Alnitak"}}};
  for (const auto& [zoom, named] : cases) {
    SCOPED_TRACE(zoom);
    const std::string list = run(kBin + "vyrlume-chart --out " + dir.file("c.png") + " --program-dir " + kData +
                                     " --profile " + kData + "/VYRLUME.INI --utc 2026-12-21T03:00:00 --mode manual" +
                                     " --centre 5.6 0 --size 800x600 --zoom " + zoom + " --name-fit --list",
                                 dir);
    const std::vector<Label> found = labels(list);
    // Without this an empty listing would pass the box loop below unnoticed.
    ASSERT_GT(found.size(), 5u) << list;
    // The corners are inclusive pel positions, so an 800x600 chart allows x up to 799 and y up to
    // 599.
    for (const Label& l : found)
      EXPECT_TRUE(l.x0 >= 0 && l.y0 >= 0 && l.x1 < 800 && l.y1 < 600 && l.x0 <= l.x1 && l.y0 <= l.y1) << l.text;
    for (const std::string& name : named) {
      bool listed = false;
      for (const Label& l : found) listed = listed || l.text == name;
      EXPECT_TRUE(listed) << name;
    }
  }
}

// The whole sky of the bundled data, every line and name, in night vision: no pel with more
// green or blue than a twentieth of its red.
TEST(ToolNames, ChartInNightVisionIsRedAlone) {
  const vyr::support::TempDir dir("vyrlume-night");
  const std::string png = dir.file("night.png");
  run(kBin + "vyrlume-chart --out " + png + " --program-dir " + kData + " --profile " + kData +
          "/VYRLUME.INI --utc 2026-12-21T03:00:00 --mode manual --centre 5.6 0 --zoom 100 --night",
      dir);
  const QImage image(QString::fromStdString(png));
  ASSERT_FALSE(image.isNull());
  int lit = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QRgb c = image.pixel(x, y);
      // The mask drops the alpha byte, so opaque black does not count as lit.
      lit += (c & 0xffffff) != 0;
      // In whole numbers, red 255 allows green up to 12 (12 * 20 = 240), and red below 20 allows
      // none.
      ASSERT_LE(qGreen(c) * 20, qRed(c)) << x << "," << y;
      ASSERT_LE(qBlue(c) * 20, qRed(c)) << x << "," << y;
    }
  // An all black picture would meet the two colour limits at every pel, so a fair number of lit
  // pels is required too.
  EXPECT_GT(lit, 5000);
}

TEST(ToolNames, DbFindPrintsTheFindBoxMatches) {
  const vyr::support::TempDir dir("vyrlume-names");
  // The single quotes are for the shell, which then passes a name with a blank as one argument.
  // The two tabs in a row in the Mars row stand round an empty column.
  const std::pair<const char*, const char*> cases[] = {
      {"betel", "\tAlp Ori\t58 Ori\tBetelgeuse"},
      {"m42", "\tM 42\tNGC 1976\tOrion Nebula"},
      {"'M 42'", "\tM 42\tNGC 1976\tOrion Nebula"},
      {"'Orion Nebula'", "\tM 42\tNGC 1976\tOrion Nebula"},
      {"ngc224", "\tM 31\tNGC 224\tAndromeda Galaxy"},
      {"MARS", "\tMars\t\tMars"},
  };
  for (const auto& [typed, first] : cases) {
    const std::string out = run(kBin + "vyrlume-db find " + kData + "/VyrData.dbf " + typed, dir);
    const std::string line = out.substr(0, out.find('\n'));
    EXPECT_NE(line.find(first), std::string::npos) << typed << ": " << line;
    // From the first tab on the line must match exactly, so an extra column or trailing text fails
    // here though the search above found the text.
    EXPECT_EQ(line.substr(line.find('\t')), first) << typed;
  }
}

}  // namespace
