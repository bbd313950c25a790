// The command sequences byte for byte: the start sequence and the slew of the reference cases,
// the minus key, the rounding carries, and the places and site texts that are refused.
#include "scope/keycodes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vyr::scope {
namespace {

// The ten digits fall in two runs, 0 to 4 as codes 3 to 7 and 5 to 9 as 11 to 15, so a code is not
// the digit plus a constant. The table is checked in both directions.
TEST(KeyCodes, DigitsAndTheirCodes) {
  const KeyCodes expected{3, 4, 5, 6, 7, 11, 12, 13, 14, 15};
  for (int digit = 0; digit <= 9; ++digit) {
    EXPECT_EQ(digitCode(digit), expected[static_cast<std::size_t>(digit)]);
    EXPECT_EQ(digitOfCode(expected[static_cast<std::size_t>(digit)]), digit);
  }
  // Codes below, between and above the two runs must give -1, not a neighbouring digit.
  for (std::uint8_t code : {0, 1, 2, 8, 9, 10, 16, 255}) EXPECT_EQ(digitOfCode(code), -1) << int(code);
}

TEST(KeyCodes, FixedCommands) {
  EXPECT_EQ(stopCommand(), (KeyCodes{0}));
  EXPECT_EQ(alignCommand(), (KeyCodes{0, 10}));
  EXPECT_EQ(confirmCommand(), (KeyCodes{1}));
  EXPECT_EQ(shutdownCommand(), (KeyCodes{0, 4, 1}));
}

TEST(StartSequence, WorkedExampleInFiveWrites) {
  const auto writes = startSequence({1996, 4, 5, 3, 7, 9}, "+097:47:28", "+33:05:19");
  ASSERT_TRUE(writes);
  // Decoded, the later writes are time 03 07 09 and a further 0, date 96 04 05, longitude 097 47
  // and latitude 33 05. Each write ends in 1, and a plus sign sends nothing.
  EXPECT_EQ((*writes)[0], (KeyCodes{0, 8, 3, 1}));
  EXPECT_EQ((*writes)[1], (KeyCodes{0, 2, 3, 6, 3, 13, 3, 15, 3, 1}));
  EXPECT_EQ((*writes)[2], (KeyCodes{15, 12, 3, 7, 3, 11, 1}));
  EXPECT_EQ((*writes)[3], (KeyCodes{3, 15, 13, 7, 13, 1}));
  EXPECT_EQ((*writes)[4], (KeyCodes{6, 6, 3, 11, 1}));
}

TEST(StartSequence, NegativeSiteSendsMinusFirstAndTwoDigitYears) {
  const auto writes = startSequence({2026, 12, 31, 23, 59, 59}, "-151:12:00", "-33:05:19");
  ASSERT_TRUE(writes);
  EXPECT_EQ((*writes)[1], (KeyCodes{0, 2, 5, 6, 11, 15, 11, 15, 3, 1}));
  EXPECT_EQ((*writes)[2], (KeyCodes{5, 12, 4, 5, 6, 4, 1}));  // 26 12 31
  EXPECT_EQ((*writes)[3], (KeyCodes{10, 4, 11, 4, 4, 5, 1}));
  EXPECT_EQ((*writes)[4], (KeyCodes{10, 6, 6, 3, 11, 1}));
}

TEST(StartSequence, SiteTextsWithoutDigitsInTheirColumnsAreRefused) {
  // This time is accepted in the worked example, and each case pairs one bad text with a good one,
  // so a refusal can only come from the bad text.
  const UniversalTime now{1996, 4, 5, 3, 7, 9};
  struct Case {
    const char* longitude;
    const char* latitude;
  };
  const Case cases[] = {
      {"+097:47:28", ""},          {"+097:47:28", "+33"},        {"+097:47:28", "+3x:05:19"},
      {"", "+33:05:19"},           {"+097:4", "+33:05:19"},      {"+097:4?:28", "+33:05:19"},
      {"+97:47:28", "+33:05:19"},  // degrees in two columns: a minute lands on the colon
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(startSequence(now, c.longitude, c.latitude)) << c.longitude << " " << c.latitude;
  }
  EXPECT_TRUE(startSequence(now, "+097:47", "+33:05"));  // the seconds are not sent
}

TEST(Slew, WorkedExample) {
  // 0.5783 h is 34.698 minutes, sent as 34.7: digits 0 5 3 4 7 become 3 11 6 7 13.
  EXPECT_EQ(slewCommand(5.5783f, -22.5f), (KeyCodes{0, 12, 3, 3, 11, 6, 7, 13, 1, 10, 5, 5, 6, 3, 1}));
}

// The digits sent as text, for readable cases: "HHMMT" and "[-]DDMM".
std::string slewDigits(float ra, float dec) {
  const auto codes = slewCommand(ra, dec);
  if (!codes) return "refused";
  std::string text;
  // Skips the fixed opening 0 12 3, whose last two codes would otherwise read as digits 6 and 0.
  for (std::size_t i = 3; i < codes->size(); ++i) {
    const std::uint8_t c = (*codes)[i];
    if (c == kKeyEnter) {
      text += ' ';
    } else if (c == kKeyMinus) {
      text += '-';
    } else {
      // A code that is no digit gives -1 and so a '/', which fails the comparison visibly.
      text += static_cast<char>('0' + digitOfCode(c));
    }
  }
  return text;
}

TEST(Slew, RoundingAndCarries) {
  struct Case {
    float ra;
    float dec;
    const char* digits;
  };
  // Right ascension rounds to tenths of a minute, declination to whole minutes. The sign survives
  // rounding to zero, hence -0000.
  const Case cases[] = {
      {0.0f, 0.0f, "00000 0000 "},
      {5.5783f, 22.5f, "05347 2230 "},
      {5.99933f, 10.0f, "06000 1000 "},        // 05:59.96 carries into the hours
      {23.99999f, 10.0f, "00000 1000 "},       // 24:00.0 is 00:00.0
      {24.0f, 10.0f, "00000 1000 "},
      {12.0f, -22.995f, "12000 -2300 "},       // 22:59.7 rounds to 23:00
      {12.0f, 89.9999f, "12000 9000 "},
      {12.0f, -90.0f, "12000 -9000 "},
      {12.0f, -0.001f, "12000 -0000 "},
      {1.0f + 0.04f / 60.0f, 0.0f, "01000 0000 "},  // 0.04 minute rounds down
      {1.0f + 0.06f / 60.0f, 0.0f, "01001 0000 "},  // 0.06 minute rounds up
  };
  for (const Case& c : cases) EXPECT_EQ(slewDigits(c.ra, c.dec), c.digits) << c.ra << " " << c.dec;
}

// The limits themselves, 24 h and 90 degrees either way, are accepted above; only values beyond
// them are refused.
TEST(Slew, PlacesOutOfRangeAreRefused) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // One coordinate is bad in each pair, so both checks are tested alone. NaN compares false with
  // everything, so a plain "below or above" test would let it through.
  const std::pair<float, float> refused[] = {{-0.01f, 0.0f}, {24.01f, 0.0f}, {100.68f, 0.0f}, {nan, 0.0f},
                                             {inf, 0.0f},    {5.0f, 90.01f}, {5.0f, -95.0f},  {5.0f, nan}};
  for (const auto& [ra, dec] : refused) EXPECT_FALSE(slewCommand(ra, dec)) << ra << " " << dec;
}

}  // namespace
}  // namespace vyr::scope
