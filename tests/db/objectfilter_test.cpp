/*
 * Checks the object filter in its three forms: the stored byte record, the structure used for
 * filtering, and the texts of the dialog. Encoding is compared with offsets written out by hand,
 * then decoding, so that a mistake made alike in both directions still shows. The filter tests
 * change a default filter and pass objects through it, and the last ones follow typed texts to
 * their numbers and back. Texts and numbers are stored side by side, and for magnitudes the text
 * decides whether the number applies.
 */
#include "db/objectfilter.h"

#include <gtest/gtest.h>

#include <cstring>

namespace vyr::db {
namespace {

// Puts the four bytes together lowest first, so the result does not depend on the machine's byte
// order. Copying the bits avoids reading a float through an unaligned or wrongly typed pointer.
float floatAt(const std::uint8_t* b) {
  float v;
  std::uint32_t bits = static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
                       (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
  std::memcpy(&v, &bits, 4);
  return v;
}
// The cast to 16 bits restores the sign: the bytes A6 FF make 65446 as a plain int, and -90 after
// the cast.
int int16At(const std::uint8_t* b) { return static_cast<std::int16_t>(b[0] | (b[1] << 8)); }

// Where the eleven type groups lie in the stored record: the file format, written out here
// apart from the code that makes it.
constexpr std::size_t kGroupOffsets[] = {35, 46, 62, 73, 84, 95, 106, 117, 128, 139, 150};

TEST(ObjectFilterRecord, DefaultsEncodeToTheStoredLayoutByteByByte) {
  const auto bytes = settings::encodeObjectFilter(settings::defaultObjectFilter());
  // The array starts as zeros, so bytes not set below are checked to be zero as well: the ends of
  // the texts, the unused rest of each, and the empty constellation and magnitude texts.
  std::array<std::uint8_t, settings::kObjectFilterBytes> expected{};
  auto text = [&](std::size_t at, const char* s) { std::memcpy(&expected[at], s, std::strlen(s)); };
  // Negative numbers go in as two's complement, low byte first: -90 becomes A6 FF.
  auto i16 = [&](std::size_t at, int v) {
    expected[at] = static_cast<std::uint8_t>(v & 0xff);
    expected[at + 1] = static_cast<std::uint8_t>((v >> 8) & 0xff);
  };
  // 99.9f is 0x42C7CCCD.
  auto mag = [&](std::size_t at) {
    expected[at] = 0xCD; expected[at + 1] = 0xCC; expected[at + 2] = 0xC7; expected[at + 3] = 0x42;
  };
  text(0, "00"); i16(3, 0); text(5, "24"); i16(8, 24);
  text(10, "-90"); i16(14, -90); text(16, "+90"); i16(20, 90);
  mag(31);
  for (std::size_t g : kGroupOffsets) {
    i16(g, 1);
    // A group is a 2-byte switch, its text and a 4-byte float. The text takes 5 bytes, which puts
    // the float at 7 and the next group 11 bytes on, as from 35 to 46. The solar system group at
    // 46 has a 10-byte text, so its float lies at 58 and the next group at 62.
    mag(g + (g == 46 ? 12 : 7));
  }
  for (std::size_t i = 0; i < settings::kObjectFilterBytes; ++i) EXPECT_EQ(bytes[i], expected[i]) << "byte " << i;
}

TEST(ObjectFilterRecord, EveryFieldLandsAtItsOffset) {
  ObjectFilter f;
  std::strcpy(f.raLowText, "05"); f.raLowHours = 5;
  std::strcpy(f.raHighText, "18"); f.raHighHours = 18;
  std::strcpy(f.decLowText, "-45"); f.decLowDegrees = -45;
  std::strcpy(f.decHighText, "+60"); f.decHighDegrees = 60;
  std::strcpy(f.constellation, "UMa");
  std::strcpy(f.magText, "12.5"); f.magLimit = 12.5f;
  // Neighbouring groups get opposite switches and each group its own limit, so two groups stored
  // in each other's place would be noticed. The last one's text, "10.5", fills its field up to the
  // NUL.
  for (std::size_t g = 0; g < kTypeGroupCount; ++g) {
    f.groups[g].on = static_cast<std::int16_t>(g % 2);
    std::snprintf(f.groups[g].magText, sizeof f.groups[g].magText, "%zu.5", g);
    f.groups[g].magLimit = static_cast<float>(g) + 0.5f;
  }
  // Nine characters and the NUL use all ten bytes of this text. The limit remains 1.5 from the
  // loop, which shows that encoding stores the number as it stands and does not read it from the
  // text.
  std::strcpy(f.groups[settings::kGroupSolarSystem].magText, "123456789");

  const auto b = encodeObjectFilter(f);
  EXPECT_STREQ(reinterpret_cast<const char*>(&b[0]), "05");
  EXPECT_EQ(int16At(&b[3]), 5);
  EXPECT_STREQ(reinterpret_cast<const char*>(&b[5]), "18");
  EXPECT_EQ(int16At(&b[8]), 18);
  EXPECT_STREQ(reinterpret_cast<const char*>(&b[10]), "-45");
  EXPECT_EQ(int16At(&b[14]), -45);
  EXPECT_STREQ(reinterpret_cast<const char*>(&b[16]), "+60");
  EXPECT_EQ(int16At(&b[20]), 60);
  EXPECT_STREQ(reinterpret_cast<const char*>(&b[22]), "UMa");
  // Comparing five bytes includes the NUL, which must still fit before the float at 31.
  EXPECT_EQ(std::memcmp(&b[26], "12.5\0", 5), 0);
  EXPECT_EQ(floatAt(&b[31]), 12.5f);
  for (std::size_t g = 0; g < kTypeGroupCount; ++g) {
    const std::size_t at = kGroupOffsets[g];
    EXPECT_EQ(int16At(&b[at]), static_cast<int>(g % 2)) << g;
    EXPECT_STREQ(reinterpret_cast<const char*>(&b[at + 2]), f.groups[g].magText) << g;
    EXPECT_EQ(floatAt(&b[at + (g == settings::kGroupSolarSystem ? 12 : 7)]), f.groups[g].magLimit) << g;
  }
  EXPECT_EQ(floatAt(&b[58]), 1.5f);  // the solar-system group's float

  ObjectFilter back;
  // The decoded record is encoded again and compared as bytes, so each stored field has to survive
  // without being listed here.
  ASSERT_TRUE(decodeObjectFilter(b.data(), b.size(), back));
  EXPECT_EQ(encodeObjectFilter(back), b);
}

TEST(ObjectFilterRecord, DamagedRecordsStillGiveTerminatedTextsAndWrongSizesFail) {
  std::array<std::uint8_t, settings::kObjectFilterBytes> junk;
  // With every byte an 'A' no text has an end of its own. Decoding must end each one in its last
  // byte, which leaves 2, 3, 9 and 4 characters of the fields checked below.
  junk.fill('A');
  ObjectFilter f;
  ASSERT_TRUE(decodeObjectFilter(junk.data(), junk.size(), f));
  EXPECT_EQ(std::strlen(f.raLowText), 2u);
  EXPECT_EQ(std::strlen(f.constellation), 3u);
  EXPECT_EQ(std::strlen(f.groups[settings::kGroupSolarSystem].magText), 9u);
  EXPECT_EQ(std::strlen(f.groups[settings::kGroupX].magText), 4u);

  ObjectFilter untouched;
  // The last group starts at 150 and its float takes bytes 157 to 160, so 160 bytes are one too
  // few. A refused record must leave the target as it was.
  EXPECT_FALSE(decodeObjectFilter(junk.data(), 160, untouched));
  EXPECT_FALSE(decodeObjectFilter(nullptr, settings::kObjectFilterBytes, untouched));
  EXPECT_EQ(encodeObjectFilter(untouched), settings::encodeObjectFilter(settings::defaultObjectFilter()));
}

// Right ascension is in hours and declination in degrees, as in the filter's own limits.
struct Obj {
  const char* con;
  float ra, dec, mag;
  char type;
};

bool passes(const ObjectFilter& f, const Obj& o) { return passesFilter(f, o.con, o.ra, o.dec, o.mag, o.type); }

TEST(PassesFilter, DefaultsPassEveryListedTypeAnywhereAndNothingElse) {
  const ObjectFilter f;
  // Magnitude 30 passes although the default limits are 99.9 and the texts are empty, and so does
  // -27. The positions are the ends of both ranges, which count as inside.
  for (char t : std::string("0123456789*ABCDGOPQX")) {
    EXPECT_TRUE(passes(f, {"UMa", 0.0f, -90.0f, 30.0f, t})) << t;
    EXPECT_TRUE(passes(f, {"", 24.0f, 90.0f, -27.0f, t})) << t;
  }
  // Types are matched by exact character: 'A' belongs to a group, but 'a' does not, and neither do
  // 'E', a blank or a control character.
  for (char t : std::string("E a\x10")) EXPECT_FALSE(passes(f, {"UMa", 12.0f, 0.0f, 1.0f, t})) << int(t);
}

TEST(PassesFilter, StepsInOrder) {
  ObjectFilter base;
  struct Case {
    const char* what;
    // A plain function pointer is enough because none of the lambdas captures anything; one with a
    // capture would not convert.
    void (*change)(ObjectFilter&);
    Obj obj;
    bool pass;
  };
  // Every case passes the default filter but for its one change, so the result depends on that
  // step alone. A range from 22 to 2 hours does not run over midnight: 23 is above the high end
  // and 1 below the low end, so nothing can pass. A magnitude limit counts only if its text is not
  // empty, both for the whole filter and for a group.
  const Case cases[] = {
      {"ra low end included", [](ObjectFilter& f) { f.raLowHours = 2; }, {"", 2.0f, 0, 1, '1'}, true},
      {"ra below low", [](ObjectFilter& f) { f.raLowHours = 2; }, {"", 1.99f, 0, 1, '1'}, false},
      {"ra high end included", [](ObjectFilter& f) { f.raHighHours = 3; }, {"", 3.0f, 0, 1, '1'}, true},
      {"ra above high", [](ObjectFilter& f) { f.raHighHours = 3; }, {"", 3.01f, 0, 1, '1'}, false},
      {"no wrap 22..2 (23h)", [](ObjectFilter& f) { f.raLowHours = 22; f.raHighHours = 2; }, {"", 23.0f, 0, 1, '1'}, false},
      {"no wrap 22..2 (1h)", [](ObjectFilter& f) { f.raLowHours = 22; f.raHighHours = 2; }, {"", 1.0f, 0, 1, '1'}, false},
      {"dec below low", [](ObjectFilter& f) { f.decLowDegrees = -10; }, {"", 1, -10.5f, 1, '1'}, false},
      {"dec at high", [](ObjectFilter& f) { f.decHighDegrees = 10; }, {"", 1, 10.0f, 1, '1'}, true},
      {"con matches", [](ObjectFilter& f) { std::strcpy(f.constellation, "UMa"); }, {"UMa", 1, 0, 1, '1'}, true},
      {"con case differs", [](ObjectFilter& f) { std::strcpy(f.constellation, "UMA"); }, {"UMa", 1, 0, 1, '1'}, false},
      {"mag equal passes", [](ObjectFilter& f) { std::strcpy(f.magText, "6.5"); f.magLimit = 6.5f; }, {"", 1, 0, 6.5f, '1'}, true},
      {"mag above", [](ObjectFilter& f) { std::strcpy(f.magText, "6.5"); f.magLimit = 6.5f; }, {"", 1, 0, 6.6f, '1'}, false},
      {"limit without text ignored", [](ObjectFilter& f) { f.magLimit = 1.0f; }, {"", 1, 0, 6.6f, '1'}, true},
      {"group off", [](ObjectFilter& f) { f.groups[settings::kGroupG].on = 0; }, {"", 1, 0, 1, 'G'}, false},
      {"other group on", [](ObjectFilter& f) { f.groups[settings::kGroupG].on = 0; }, {"", 1, 0, 1, 'O'}, true},
      {"group limit 6.5 at 6.5", [](ObjectFilter& f) { std::strcpy(f.groups[settings::kGroupStars].magText, "6.5"); f.groups[settings::kGroupStars].magLimit = 6.5f; }, {"", 1, 0, 6.5f, '7'}, true},
      {"group limit 6.5 at 6.6", [](ObjectFilter& f) { std::strcpy(f.groups[settings::kGroupStars].magText, "6.5"); f.groups[settings::kGroupStars].magLimit = 6.5f; }, {"", 1, 0, 6.6f, '7'}, false},
      {"group on, empty text, any mag", [](ObjectFilter& f) { f.groups[settings::kGroupSolarSystem].magLimit = 0.0f; }, {"", 1, 0, 25.0f, '*'}, true},
  };
  for (const Case& c : cases) {
    ObjectFilter f = base;
    c.change(f);
    EXPECT_EQ(passes(f, c.obj), c.pass) << c.what;
  }
}

TEST(FilterDialogRead, TextsGiveNumbersWithTheirEmptyDefaults) {
  // Starting from the defaults leaves the entries not changed below, such as those of groups B and
  // X, to show that they come through unaltered.
  FilterEntries e = filterEntriesFrom(settings::defaultObjectFilter());
  e.raLow = "";
  e.raHigh = "";
  e.decLow = "";
  e.decHigh = "";
  e.constellation = "Or ";
  e.magnitude = "  7.25x";
  e.groupOn[settings::kGroupD] = false;
  e.groupMag[settings::kGroupSolarSystem] = "-1.5 extra";
  e.groupMag[settings::kGroupA] = "12345";
  ObjectFilter f = filterFromEntries(e);
  EXPECT_STREQ(f.raLowText, "");
  EXPECT_EQ(f.raLowHours, 0);
  EXPECT_EQ(f.raHighHours, 24);
  EXPECT_STREQ(f.decLowText, "");
  EXPECT_EQ(f.decLowDegrees, -90);
  EXPECT_EQ(f.decHighDegrees, 90);
  EXPECT_STREQ(f.constellation, "Or");
  EXPECT_STREQ(f.magText, "  7.");  // four characters taken, then trailing blanks trimmed
  // The number is read from the shortened text: "  7.25x" is cut to "  7." and gives 7, not 7.25.
  // In the same way "12345" becomes "1234" and 1234.
  EXPECT_FLOAT_EQ(f.magLimit, 7.0f);
  EXPECT_EQ(f.groups[settings::kGroupD].on, 0);
  EXPECT_EQ(f.groups[settings::kGroupB].on, 1);
  EXPECT_STREQ(f.groups[settings::kGroupSolarSystem].magText, "-1.5 extr");
  // The number ends at the blank, while the text keeps its first nine characters, "-1.5 extr".
  EXPECT_FLOAT_EQ(f.groups[settings::kGroupSolarSystem].magLimit, -1.5f);
  EXPECT_STREQ(f.groups[settings::kGroupA].magText, "1234");
  EXPECT_FLOAT_EQ(f.groups[settings::kGroupA].magLimit, 1234.0f);
  EXPECT_FLOAT_EQ(f.groups[settings::kGroupX].magLimit, 99.9f);

  e.raLow = "x5";  // no number: 0, text kept
  e.decHigh = "+4a";
  f = filterFromEntries(e);
  EXPECT_STREQ(f.raLowText, "x5");
  EXPECT_EQ(f.raLowHours, 0);
  // A leading plus sign is accepted and reading ends at the first character that is not a digit,
  // so "+4a" gives 4.
  EXPECT_EQ(f.decHighDegrees, 4);
}

TEST(FilterDialogRead, FillThenReadKeepsTheRecord) {
  ObjectFilter f;
  std::strcpy(f.raLowText, "3"); f.raLowHours = 3;
  std::strcpy(f.magText, "6.6"); f.magLimit = 6.6f;
  std::strcpy(f.groups[settings::kGroupQ].magText, "18"); f.groups[settings::kGroupQ].magLimit = 18.0f;
  f.groups[settings::kGroupC].on = 0;
  // Opening the dialog and pressing Ok without a change must not alter the stored bytes. That
  // includes the way a text was typed: "3" may not turn into "03".
  EXPECT_EQ(encodeObjectFilter(filterFromEntries(filterEntriesFrom(f))), encodeObjectFilter(f));
}

TEST(LeadingNumbers, ReadLikeTheCLibrary) {
  struct Case { const char* text; long i; double d; };
  // Reading takes the longest number at the start and gives 0 if there is none. "1e2" is 1 as an
  // integer but 100 as a decimal, "1e" is 1 because its exponent has no digits, and the blank in
  // "- 3" parts the sign from the digit, which leaves 0.
  const Case cases[] = {{"", 0, 0}, {"  12", 12, 12}, {"-7x", -7, -7}, {"+", 0, 0}, {"6.5", 6, 6.5},
                        {".5", 0, 0.5}, {"1e2", 1, 100}, {"1e", 1, 1}, {"abc", 0, 0}, {"- 3", 0, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(leadingInteger(c.text), c.i) << c.text;
    EXPECT_DOUBLE_EQ(leadingDecimal(c.text), c.d) << c.text;
  }
  // Reading as double and then narrowing must give the same float as the literal, since limits are
  // compared with equality included: an object at 6.6 has to pass a limit typed as 6.6.
  EXPECT_EQ(static_cast<float>(leadingDecimal("6.6")), 6.6f);
}

}  // namespace
}  // namespace vyr::db
