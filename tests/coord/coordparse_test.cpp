// parseRa and parseDec against a plain reading of the same rules (digit by digit in double,
// as the object table's texts have always been read): the floats must agree bit for bit on
// every DRA and DDEC text of the bundled catalogue, on a table of odd texts and on a large
// set of random texts made of the characters that matter.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "coord/coordtext.h"

namespace vyr::coord {
namespace {

// Reads blanks, one optional sign, digits and an optional fraction, and stops at the first
// character that does not fit. A group without digits gives +0.0 even after a minus, while "-0"
// gives -0.0; the bitwise comparison tells the two apart.
double referenceNumber(const char* group, std::size_t length) {
  std::size_t i = 0;
  while (i < length && group[i] == ' ') ++i;
  bool negative = false;
  if (i < length && (group[i] == '+' || group[i] == '-')) {
    negative = group[i] == '-';
    ++i;
  }
  double value = 0.0;
  bool anyDigit = false;
  while (i < length && group[i] >= '0' && group[i] <= '9') {
    value = value * 10.0 + (group[i] - '0');
    anyDigit = true;
    ++i;
  }
  if (i < length && group[i] == '.') {
    ++i;
    // The scale is multiplied down step by step in double. Another way of forming the fraction
    // could round differently and change the last bit.
    double scale = 0.1;
    while (i < length && group[i] >= '0' && group[i] <= '9') {
      value += (group[i] - '0') * scale;
      scale *= 0.1;
      anyDigit = true;
      ++i;
    }
  }
  if (!anyDigit) return 0.0;
  return negative ? -value : value;
}

// Columns past the end and NULs read as blanks, so a short text gives zero for the groups it
// lacks. A NUL blanks its own column and does not end the text.
char referenceColumn(std::string_view text, std::size_t index) {
  if (index >= text.size() || text[index] == '\0') return ' ';
  return text[index];
}

// Seconds and tenths are read as one number, skipping the point in column 8: "12:34:56.7" is 12 +
// 34/60 + 567/36000, about 12.58242 hours. The sum is cut to float after each step, and that order
// must stay, since rounding once at the end can give other bits.
float referenceRa(std::string_view text) {
  const char hours[2] = {referenceColumn(text, 0), referenceColumn(text, 1)};
  const char minutes[2] = {referenceColumn(text, 3), referenceColumn(text, 4)};
  const char tenths[3] = {referenceColumn(text, 6), referenceColumn(text, 7), referenceColumn(text, 9)};
  float sum = static_cast<float>(referenceNumber(hours, 2));
  sum = static_cast<float>(sum + referenceNumber(minutes, 2) / 60.0);
  sum = static_cast<float>(sum + referenceNumber(tenths, 3) / 36000.0);
  return sum;
}

// The first column is put before every group, so "-00:30:00" gives -0.0 and then -30/60, hence
// -0.5; otherwise the minutes would lose the sign. A digit there is repeated too: "123456789012"
// reads as 123, 156 and 189.
float referenceDec(std::string_view text) {
  const char sign = referenceColumn(text, 0);
  const char degrees[3] = {sign, referenceColumn(text, 1), referenceColumn(text, 2)};
  const char minutes[3] = {sign, referenceColumn(text, 4), referenceColumn(text, 5)};
  const char seconds[3] = {sign, referenceColumn(text, 7), referenceColumn(text, 8)};
  float sum = static_cast<float>(referenceNumber(degrees, 3));
  sum = static_cast<float>(sum + referenceNumber(minutes, 3) / 60.0);
  sum = static_cast<float>(sum + referenceNumber(seconds, 3) / 3600.0);
  return sum;
}

// Compares the stored pattern, since == would hold 0.0 and -0.0 equal.
std::uint32_t bits(float f) {
  std::uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  return u;
}

// Both parsers on one text; a failure names the text with its NULs shown.
void expectSame(std::string_view text) {
  std::string shown;
  for (char c : text) shown += c == '\0' ? std::string("\\0") : std::string(1, c);
  EXPECT_EQ(bits(coord::parseRa(text)), bits(referenceRa(text))) << "RA \"" << shown << "\"";
  EXPECT_EQ(bits(coord::parseDec(text)), bits(referenceDec(text))) << "Dec \"" << shown << "\"";
}

TEST(CoordParse, OddTextsGiveTheSameFloats) {
  using namespace std::string_view_literals;
  // The sv suffix keeps the full length of each literal, so texts with NULs inside are not cut
  // short.
  const std::string_view texts[] = {
      ""sv, " "sv, "          "sv, "1"sv, "12"sv, "12:3"sv, "12:34:5"sv, "12:34:56."sv, "12:34:56. "sv,
      "12:34:56.7"sv, "12:34:56.7xyz"sv, "23:59:59.9"sv, "99:99:99.9"sv, "00:00:00.0"sv, "-0:00:00.0"sv,
      "-00:00:00"sv, "+00:00:00"sv, " 00:00:00"sv, "-00:30:00"sv, "-89:59:59"sv, "+90:00:00"sv, "-9:-9:-9.-"sv,
      "1.:2.:3..4"sv, ".5:.5:.5.5"sv, "1.5:2.5:3.5.5"sv, "5.6"sv, "12:34:5.:6"sv, "--:--:--.-"sv, "++:++:++"sv,
      "ab:cd:ef.g"sv, "1a:2b:3c.d"sv, "12\0:34:56.7"sv, "\0\0\0\0\0\0\0\0\0\0"sv, "1 :2 :3 . "sv, " 1: 2: 3. 4"sv,
      "  :  :  .  "sv, "12:34:56:7"sv, "123456789012"sv, "999:99:99"sv, "-99:99:99"sv, "1-2:3+4:5-6.7"sv,
      "- 1:- 2:- 3"sv, "+.1:+.2:+.3"sv, "-.:-.:-..-"sv, "0.0:0.0:0.0"sv, "12:60:60.0"sv, "-12:34:56"sv,
  };
  for (std::string_view t : texts) expectSame(t);
}

TEST(CoordParse, RandomTextsGiveTheSameFloats) {
  // The written NUL and the literal's own terminator both count in sizeof, so 2 of the 18 choices
  // are NUL.
  static const char kAlphabet[] = "0123456789 +-.:x\0";
  std::mt19937 rng(20240611);
  std::uniform_int_distribution<int> pick(0, static_cast<int>(sizeof kAlphabet) - 1);
  std::uniform_int_distribution<int> digit(0, 9);
  // The longest text fills the buffer exactly; no terminator is needed because the view carries
  // the length.
  std::uniform_int_distribution<int> length(0, 11);
  char buffer[11];
  for (int n = 0; n < 300000; ++n) {
    const int len = length(rng);
    // Mostly well-formed texts with a few characters changed, so every group shape occurs.
    const bool shaped = n % 2 == 0;
    for (int i = 0; i < len; ++i) {
      // Twelve of the 18 values exceed 5, so about two thirds of the columns in a shaped text keep
      // the expected character and the rest are drawn from the alphabet.
      if (shaped && pick(rng) > 5) {
        buffer[i] = (i == 2 || i == 5) ? ':' : (i == 8 ? '.' : static_cast<char>('0' + digit(rng)));
      } else {
        buffer[i] = kAlphabet[pick(rng)];
      }
    }
    expectSame(std::string_view(buffer, static_cast<std::size_t>(len)));
    // Stops at the first text that differs instead of reporting up to 300000 of them.
    if (HasFailure()) return;
  }
}

// The DRA and DDEC texts of every record of the bundled object table, read straight from
// the file's layout (header length, record length, field descriptors).
TEST(CoordParse, BundledCatalogueGivesTheSameFloats) {
  std::ifstream in(std::string(VYR_SOURCE_DIR) + "/data/VyrData.dbf", std::ios::binary);
  ASSERT_TRUE(in) << "no bundled VyrData.dbf";
  const std::vector<unsigned char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(file.size(), 32u);
  // Reads an n-byte little-endian number, highest byte first: the bytes 10 27 (hex) give 0x2710,
  // or 10000.
  auto le = [&](std::size_t at, int n) {
    std::uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = v << 8 | file[at + static_cast<std::size_t>(i)];
    return static_cast<std::size_t>(v);
  };
  const std::size_t count = le(4, 4), headerLen = le(8, 2), recordLen = le(10, 2);
  // Keeps the record loop below inside the buffer.
  ASSERT_LE(headerLen + count * recordLen, file.size());
  // Offsets start at 1 because the first byte of a dBASE record is its deletion flag.
  std::size_t raAt = 0, raWidth = 0, decAt = 0, decWidth = 0, offset = 1;
  for (std::size_t d = 32; d + 32 <= headerLen && file[d] != 0x0D; d += 32) {
    // The name field is 11 bytes and may be full, without a NUL, so its length must be bounded.
    const std::string name(reinterpret_cast<const char*>(&file[d]), strnlen(reinterpret_cast<const char*>(&file[d]), 11));
    const std::size_t width = file[d + 16];
    // The comma puts both assignments under the if. The offset is taken before this field's width
    // is added.
    if (name == "DRA") raAt = offset, raWidth = width;
    if (name == "DDEC") decAt = offset, decWidth = width;
    offset += width;
  }
  // A width still 0 means that the field was not found.
  ASSERT_GT(raWidth, 0u);
  ASSERT_GT(decWidth, 0u);
  ASSERT_GT(count, 50000u);
  // The deletion flag is not looked at, so records marked as deleted are compared as well.
  for (std::size_t r = 0; r < count; ++r) {
    const char* rec = reinterpret_cast<const char*>(&file[headerLen + r * recordLen]);
    const std::string_view ra(rec + raAt, raWidth), dec(rec + decAt, decWidth);
    ASSERT_EQ(bits(coord::parseRa(ra)), bits(referenceRa(ra))) << "record " << r + 1 << " \"" << ra << "\"";
    ASSERT_EQ(bits(coord::parseDec(dec)), bits(referenceDec(dec))) << "record " << r + 1 << " \"" << dec << "\"";
  }
}

}  // namespace
}  // namespace vyr::coord
