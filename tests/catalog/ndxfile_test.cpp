/*
 * Checks how the text of the constellation index file becomes labels, figure lines and boundaries
 * in a catalogue. Each test feeds text to readNdxText, which cuts it into pieces, sorts them by
 * the character in column 3 and reads names and coordinates from fixed columns. The cases cover
 * missing columns, line ends, overlong lines, full buffers and binary bytes, and a fresh catalogue
 * per test keeps the counts independent.
 */
#include "chart/ndxfile.h"

#include <gtest/gtest.h>

#include <string>

namespace vyr::chart {
namespace {

// A catalogue with its buffers and room for no objects, ready for index lines.
struct Fresh {
  Fresh() { allocateCatalogue(cat, 0); }
  Catalogue cat;
};

// A label line with the columns in their places.
std::string line(const std::string& tag, char kind, const std::string& name, const std::string& ra1,
                 const std::string& dec1, const std::string& ra2 = "", const std::string& dec2 = "") {
  std::string s = tag;
  // The tag fills columns 0-2 and the kind stands in column 3. The name starts at column 4, and
  // the resize to 24 pads or cuts it so that the coordinates start at column 24.
  s.resize(3, ' ');
  s += kind;
  s += name;
  s.resize(24, ' ');
  return s + ra1 + dec1 + ra2 + dec2 + "\n";
}

TEST(NdxFile, ReadsTheThreeKindsByColumnThree) {
  Fresh f;
  readNdxText(line("AND", '=', "Andromeda", "01:00:00.0", "+40:00:00", "02:30:00.0", "-10:30:00") +
                  line("AND", 'L', "", "00:08:23.2", "+29:05:26", "00:39:19.6", "+30:51:40") +
                  line("AND", 'B', "", "23:00:00.0", "+35:00:00", "23:30:00.0", "+35:00:00") +
                  "*** comment line\n" + "   heading\n" + "AND* star in column 3\n" + "\n",
              f.cat);
  ASSERT_EQ(f.cat.labelCount, 1);
  ASSERT_EQ(f.cat.lineCount, 1);
  ASSERT_EQ(f.cat.boundaryCount, 1);
  const ConstellationLabel& l = f.cat.labels[0];
  EXPECT_STREQ(l.tag, "AND");
  EXPECT_STREQ(l.name, "Andromeda         ");  // columns 4-21; column 22 dropped
  EXPECT_FLOAT_EQ(l.raHours, 1.0f);
  EXPECT_FLOAT_EQ(l.decDegrees, 40.0f);
  EXPECT_FLOAT_EQ(l.mirroredRaHours, 2.5f);
  // The sign covers the minutes too: "-10:30:00" is -(10 + 30/60) = -10.5, not -9.5.
  EXPECT_FLOAT_EQ(l.mirroredDecDegrees, -10.5f);
  const CatalogSegment& s = f.cat.lines[0];
  EXPECT_NEAR(s.raHours1, 0.0 + 8 / 60.0 + 23.2 / 3600.0, 1e-5);
  EXPECT_NEAR(s.decDegrees2, 30.0 + 51 / 60.0 + 40 / 3600.0, 1e-5);
  EXPECT_FLOAT_EQ(f.cat.boundaries[0].raHours2, 23.5f);
}

TEST(NdxFile, LabelNameLosesItsLastCharacter) {
  struct Case { std::string piece; const char* name; };
  // The last character of a name is dropped whatever it is. Normally that is the line end, but a
  // final line without one loses a letter.
  const Case cases[] = {
      {"UMA=Ursa Major\n", "Ursa Major"},                    // the line end is dropped
      {"UMA=Ursa Major", "Ursa Majo"},                       // last line without a line end
      {"UMA=ABCDEFGHIJKLMNOPQRS 01:00:00.0\n", "ABCDEFGHIJKLMNOPQR"},  // all 19 columns: 18 kept
      {"UMA=", ""},
  };
  for (const Case& c : cases) EXPECT_STREQ(ndxLabelFrom(c.piece).name, c.name) << c.piece;
}

TEST(NdxFile, ShortLinesReadMissingColumnsAsZero) {
  Fresh f;
  // "ORIL 05:00" ends before column 24, so its digits are not taken as a coordinate and the
  // segment is kept with zeros. "X" and "AB" have no column 3 and add nothing.
  readNdxText("ORIL 05:00\nORIB\nX\nAB\n", f.cat);
  ASSERT_EQ(f.cat.lineCount, 1);
  EXPECT_FLOAT_EQ(f.cat.lines[0].raHours1, 0.0f);
  EXPECT_FLOAT_EQ(f.cat.lines[0].decDegrees2, 0.0f);
  EXPECT_EQ(f.cat.boundaryCount, 1);
}

TEST(NdxFile, CarriageReturnBeforeLineFeedIsDropped) {
  Fresh f;
  readNdxText("UMA=Ursa Major\r\nCMA=Canis\rMajor\n", f.cat);
  ASSERT_EQ(f.cat.labelCount, 2);
  EXPECT_STREQ(f.cat.labels[0].name, "Ursa Major");
  EXPECT_STREQ(f.cat.labels[1].name, "Canis\rMajor");  // a lone carriage return stays
}

TEST(NdxFile, LongLinesAreReadInPiecesOf125) {
  Fresh f;
  // 125 characters of a line and then a continuation that is a boundary line of its own.
  std::string first = line("ORI", 'L', "", "05:00:00.0", "+01:00:00", "05:30:00.0", "+02:00:00");
  // The line feed must go before the padding; otherwise the piece would end there and not at 125
  // characters.
  first.pop_back();
  first.resize(125, 'x');
  readNdxText(first + "ORIB" + std::string(20, ' ') + "06:00:00.0+03:00:00\n", f.cat);
  EXPECT_EQ(f.cat.lineCount, 1);
  ASSERT_EQ(f.cat.boundaryCount, 1);
  EXPECT_FLOAT_EQ(f.cat.boundaries[0].raHours1, 6.0f);
  EXPECT_FLOAT_EQ(f.cat.boundaries[0].decDegrees1, 3.0f);
}

TEST(NdxFile, FullBuffersIgnoreFurtherLines) {
  Fresh f;
  std::string text;
  // Five lines more than fit are offered for each kind; the surplus must neither raise the count
  // nor overwrite an entry.
  for (int i = 0; i < kLabelCapacity + 5; ++i) text += "AAA=label " + std::to_string(i) + "\n";
  for (int i = 0; i < kLineCapacity + 5; ++i) text += "AAAL\n";
  for (int i = 0; i < kBoundaryCapacity + 5; ++i) text += "AAAB\n";
  readNdxText(text, f.cat);
  EXPECT_EQ(f.cat.labelCount, kLabelCapacity);
  EXPECT_EQ(f.cat.lineCount, kLineCapacity);
  EXPECT_EQ(f.cat.boundaryCount, kBoundaryCapacity);
  // Numbering starts at 0, so the last kept label is number 99 and labels 100 to 104 were dropped.
  EXPECT_STREQ(f.cat.labels[kLabelCapacity - 1].name, "label 99");
}

TEST(NdxFile, BinaryBytesAreReadByTheColumnRules) {
  Fresh f;
  const char raw[] = "AB\0=\xff\xfe\x01name\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0"
                     "\x80:\x81:\x82.\x83+\xff:\xff\n\x01\x02\x03L\xff\n";
  // The explicit length keeps the zero bytes inside the text and leaves out only the terminator.
  // Both lines still have a valid kind in column 3, '=' and 'L', so each is counted despite its
  // unreadable columns.
  const std::string junk(raw, sizeof raw - 1);
  readNdxText(std::string_view(junk.data(), junk.size()), f.cat);
  EXPECT_EQ(f.cat.labelCount, 1);
  EXPECT_EQ(f.cat.lineCount, 1);
}

}  // namespace
}  // namespace vyr::chart
