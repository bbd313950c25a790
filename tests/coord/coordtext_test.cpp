#include "coord/coordtext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

namespace vyr::coord {
namespace {

TEST(CoordText, ParseRa) {
  struct Case {
    const char* text;
    float hours;
  } cases[] = {
      {"12:34:56.7", 12.582417f},
      {"00:00:00.0", 0.0f},
      {"23:59:59.9", 23.999972f},
      {"05:30:00.0", 5.5f},
  };
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(coord::parseRa(c.text), c.hours) << c.text;
  }
  // A blank tenths digit reads the seconds ten times too small: 56 s become 5.6 s.
  EXPECT_FLOAT_EQ(coord::parseRa("12:34:56. "), static_cast<float>(12.0f + 34.0 / 60.0) + 56.0f / 36000.0f);
  // Short and empty texts read their missing columns as blanks.
  EXPECT_FLOAT_EQ(coord::parseRa("07"), 7.0f);
  EXPECT_FLOAT_EQ(coord::parseRa(""), 0.0f);
}

TEST(CoordText, ParseDec) {
  struct Case {
    const char* text;
    float degrees;
  } cases[] = {
      {"-00:30:00", -0.5f},
      {" 45:30:00", 45.5f},
      {"+45:30:00", 45.5f},
      {"-33:05:19", -(33.0f + 5.0f / 60.0f + 19.0f / 3600.0f)},
      {"+90:00:00", 90.0f},
      {"         ", 0.0f},
      {"", 0.0f},
  };
  for (const Case& c : cases) EXPECT_NEAR(coord::parseDec(c.text), c.degrees, 1e-5f) << c.text;
  // Only the view is read: a field cut out of a longer record stops at its own end.
  const std::string record = "-10:20:30+45:00:00";
  EXPECT_NEAR(coord::parseDec(std::string_view(record).substr(0, 9)), -(10.0f + 20.0f / 60.0f + 30.0f / 3600.0f), 1e-5f);
  EXPECT_NEAR(coord::parseDec(std::string_view(record).substr(0, 6)), -(10.0f + 20.0f / 60.0f), 1e-5f);
}

TEST(CoordText, FormatRaRoundsAndCarries) {
  struct Case {
    float hours;
    const char* text;
  } cases[] = {
      {12.5f, "12:30:00.0"},
      {0.0f, "00:00:00.0"},
      {12.582417f, "12:34:56.7"},
      // 59.96 seconds round to the next minute with 00.0 seconds.
      {static_cast<float>(1.0 + 10.0 / 60.0 + 59.96 / 3600.0), "01:11:00.0"},
      // ... and a whole hour carries into the hours.
      {static_cast<float>(5.0 + 59.0 / 60.0 + 59.97 / 3600.0), "06:00:00.0"},
      {static_cast<float>(23.0 + 59.0 / 60.0 + 59.97 / 3600.0), "00:00:00.0"},
      // Out-of-range values stay inside the text.
      {-1.0f, "00:00:00.0"},
      {NAN, "00:00:00.0"},
  };
  for (const Case& c : cases) EXPECT_EQ(coord::formatRa(c.hours), c.text) << c.hours;
  // Too large a value is held at the highest text, not reduced modulo 24, which would give
  // 16:00:00.0 here. Only the rounding carry at 23:59:59.97 wraps to zero.
  EXPECT_EQ(coord::formatRa(1.0e9f), "99:59:59.9");
}

TEST(CoordText, FormatDecRoundsAndCarries) {
  // Adds in double and narrows once. Near 20 degrees a float step is about 0.007 arcseconds, fine
  // enough to keep 58.55 and 58.7 on their own sides of the rounding limit.
  auto dms = [](double d, double m, double s) { return static_cast<float>(d + m / 60.0 + s / 3600.0); };
  struct Case {
    float degrees;
    const char* text;
  } cases[] = {
      {-0.5f, "-00:30:00"},
      {10.0f, "+10:00:00"},
      {0.0f, "+00:00:00"},
      {dms(20, 14, 58.7), "+20:15:00"},   // from 58.6 s on: the next minute
      {dms(20, 14, 58.55), "+20:14:59"},  // still 59
      {dms(20, 14, 0.3), "+20:14:00"},
      {dms(20, 14, 0.7), "+20:14:01"},
      {-dms(20, 14, 58.7), "-20:15:00"},
      {dms(44, 59, 59.5), "+45:00:00"},   // a whole degree carries
      {-90.0f, "-90:00:00"},
      {500.0f, "+99:59:59"},
      {NAN, "+00:00:00"},
  };
  for (const Case& c : cases) EXPECT_EQ(coord::formatDec(c.degrees), c.text) << c.degrees;
}

TEST(CoordText, RoundTrip) {
  for (const char* text : {"00:00:00.0", "06:45:08.9", "18:36:56.3", "23:59:59.9"})
    EXPECT_EQ(coord::formatRa(coord::parseRa(text)), text);
  // Seconds stop at 58 because formatDec carries from 58.6 on, so a text ending in 59 would come
  // back as the next minute. The plus signs are written out because the formatter emits them.
  for (const char* text : {"+00:00:00", "-16:42:58", "+38:47:01", "-89:59:58"})
    EXPECT_EQ(coord::formatDec(coord::parseDec(text)), text);
}

TEST(CoordText, TrimBlanks) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {{"Sirius   ", "Sirius"}, {"M", "M"}, {"    ", ""}, {"", ""}, {" a b ", " a b"}};
  for (const Case& c : cases) {
    char buffer[32];
    // The char overload trims in place, so the literal needs a writable copy.
    std::snprintf(buffer, sizeof buffer, "%s", c.in);
    coord::trimBlanks(buffer);
    EXPECT_STREQ(buffer, c.out);
    std::string s = c.in;
    coord::trimBlanks(s);
    EXPECT_EQ(s, c.out);
  }
}

TEST(CoordText, ZeroPad) {
  EXPECT_EQ(coord::zeroPad("7", 2), "07");
  EXPECT_EQ(coord::zeroPad("", 3), "000");
  EXPECT_EQ(coord::zeroPad("123", 3), "123");
  EXPECT_EQ(coord::zeroPad("12345", 3), "345");  // never writes past the field
  // Four digits and the NUL take five bytes, so the sixth must still hold its 'x' afterwards; a
  // write past the end would change it.
  char buffer[6];
  std::memset(buffer, 'x', sizeof buffer);
  coord::zeroPad("42", 4, buffer);
  EXPECT_STREQ(buffer, "0042");
  EXPECT_EQ(buffer[5], 'x');
}

}  // namespace
}  // namespace vyr::coord
