// The conversions of vyrlume-db's export and import: code page 437 and RFC 4180 CSV.
#include <gtest/gtest.h>

#include "csv.h"
#include "db/codepage.h"

namespace {

using namespace vyr::dbtool;
using vyr::db::CodePage;
using vyr::db::codePageOf;

// Pins down code page conversion and CSV handling by exact bytes. Text goes from a code page to
// UTF-8 and back; the way back can fail, and then returns false with the refused character or a
// general reason in its last argument. The two wrappers fix the page to Cp437, while the 1252 test
// calls the converters directly. On the CSV side, rows built by the writer are also fed to the
// parser, so a quoting change must suit both.
std::string cp437ToUtf8(std::string_view b) { return vyr::db::toUtf8(b, CodePage::Cp437); }
bool utf8ToCp437(std::string_view u, std::string& out, std::string& bad) {
  return vyr::db::fromUtf8(u, out, bad, CodePage::Cp437);
}

TEST(CodePage437, EveryByteGoesToUtf8AndBack) {
  std::string all;
  // The counter is an int because a char could never reach 256 and the loop would not end.
  // Equality after the round trip also shows that no two bytes share a character.
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  const std::string utf8 = cp437ToUtf8(all);
  std::string back, bad;
  ASSERT_TRUE(utf8ToCp437(utf8, back, bad)) << bad;
  EXPECT_EQ(back, all);
  struct Case {
    const char* bytes;
    const char* utf8;
  } cases[] = {{"\x8E", "\xC3\x84"}, {"\xE1", "\xC3\x9F"}, {"\xF8", "\xC2\xB0"}, {"\xFF", "\xC2\xA0"},
               {"\x9E", "\xE2\x82\xA7"}, {"\xDB", "\xE2\x96\x88"}, {"M 31", "M 31"}};
  for (const auto& c : cases) {
    EXPECT_EQ(cp437ToUtf8(c.bytes), c.utf8) << c.bytes;
    // The output string still holds the previous result, at first all 256 bytes, so the conversion
    // has to replace its contents, not append.
    ASSERT_TRUE(utf8ToCp437(c.utf8, back, bad));
    EXPECT_EQ(back, c.bytes);
  }
}

TEST(CodePage437, RefusesWhatItHasNoCodeFor) {
  struct Case {
    const char* utf8;
    const char* bad;
  } cases[] = {
      {"5 \xE2\x82\xAC", "U+20AC"},                // the euro sign
      {"\xF0\x9F\x98\x80", "U+1F600"},             // four bytes
      {"\xC3", "bytes that are not UTF-8"},        // cut off
      {"\xC0\xAF", "bytes that are not UTF-8"},    // overlong
      {"\xED\xA0\x80", "bytes that are not UTF-8"},  // a surrogate
      {"\x80", "bytes that are not UTF-8"},
  };
  for (const auto& c : cases) {
    std::string out, bad;
    EXPECT_FALSE(utf8ToCp437(c.utf8, out, bad)) << c.utf8;
    EXPECT_EQ(bad, c.bad) << c.utf8;
  }
  EXPECT_EQ(codePageOf(0x1B), CodePage::Cp437);
  EXPECT_EQ(codePageOf(0x01), CodePage::Cp437);
  EXPECT_EQ(codePageOf(0x57), CodePage::Cp1252);  // ANSI
  EXPECT_EQ(codePageOf(0x02), CodePage::Unknown);  // code page 850
}

TEST(CodePage1252, ReadsAndWritesItsOwnCodes) {
  std::string out, bad;
  ASSERT_TRUE(vyr::db::fromUtf8("caf\xC3\xA9 \xE2\x82\xAC", out, bad, CodePage::Cp1252)) << bad;
  EXPECT_EQ(out, "caf\xE9 \x80");
  // Reading does not refuse: 0x81 has no character in 1252 and becomes U+FFFD. Writing, below,
  // fails instead.
  EXPECT_EQ(vyr::db::toUtf8("caf\xE9 \x80\x81", CodePage::Cp1252), "caf\xC3\xA9 \xE2\x82\xAC\xEF\xBF\xBD");
  EXPECT_FALSE(vyr::db::fromUtf8("\xE2\x94\x80", out, bad, CodePage::Cp1252));  // a box line, 437 only
  EXPECT_EQ(bad, "U+2500");
  // Both known pages have this letter, yet an unknown page refuses to write it.
  EXPECT_FALSE(vyr::db::fromUtf8("\xC3\xA9", out, bad, CodePage::Unknown));
}

TEST(Csv, RowsAreQuotedWhereTheyMustBe) {
  EXPECT_EQ(csvRow({"a b", "", "1.5"}), "a b,,1.5\r\n");
  // Blanks at either end also force quotes, so they survive readers that trim.
  EXPECT_EQ(csvRow({"a,b", "say \"hi\"", "two\nlines", " lead", "trail "}),
            "\"a,b\",\"say \"\"hi\"\"\",\"two\nlines\",\" lead\",\"trail \"\r\n");
}

TEST(Csv, ParsesWhatRfc4180Allows) {
  std::vector<CsvRow> rows;
  std::string error;
  ASSERT_TRUE(parseCsv("A,B,C\r\n\"x,\"\"y\"\"\",,\"line\r\nbreak\"\r\n\r\n1,2,\nlast,row,here", rows, error)) << error;
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].fields, (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(rows[1].fields, (std::vector<std::string>{"x,\"y\"", "", "line\r\nbreak"}));
  // Numbers count rows, not text lines: the quoted line break stays inside row 2, the empty line
  // is row 3, and this one is row 4.
  EXPECT_EQ(rows[2].number, 4);  // after an empty line
  EXPECT_EQ(rows[2].fields, (std::vector<std::string>{"1", "2", ""}));
  EXPECT_EQ(rows[3].fields, (std::vector<std::string>{"last", "row", "here"}));
  // What is written reads back.
  const std::vector<std::string> fields = {"a,b", "\"", "", " x ", "\r\n"};
  // The four rows of the previous parse must be gone afterwards, or the size would not be 2.
  ASSERT_TRUE(parseCsv(csvRow(fields) + csvRow(fields), rows, error));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1].fields, fields);
  struct Case {
    const char* text;
    const char* error;
  } bad[] = {{"A\n\"open", "row 2: a quoted field is not closed"},
             {"A,B\n\"x\"y,z", "row 2: text after the closing quote of field 1"}};
  for (const auto& c : bad) {
    EXPECT_FALSE(parseCsv(c.text, rows, error)) << c.text;
    EXPECT_EQ(error, c.error);
  }
}

}  // namespace
