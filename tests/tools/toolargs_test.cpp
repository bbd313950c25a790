// The instant text of the command-line tools: dates the calendar does not have are refused
// with the reason, not carried into another day.
#include <gtest/gtest.h>

#include <string>

#include "toolargs.h"

namespace {

using vyr::tools::parseInstant;

TEST(ToolArgs, InstantsAreCheckedAgainstTheCalendar) {
  const struct {
    const char* text;
    const char* reason;  // "" where the text is a real instant
  } cases[] = {
      {"2026-02-28T23:59:59", ""},
      {"2024-02-29T00:00:00", ""},
      {"2000-02-29T00:00:00", ""},  // a Gregorian century leap year
      {"1500-02-29T00:00:00", ""},  // Julian before 1583, as the ephemeris counts
      {"-0004-02-29T00:00:00", ""},
      {"2016-12-31T23:59:60", ""},  // a leap second
      {"+1000000-01-01T00:00:00", ""},
      {"2026-02-29T00:00:00", "no 29 February in 2026 (it has 28 days)"},
      {"2026-02-30T12:00:00", "no 30 February in 2026 (it has 28 days)"},
      {"1900-02-29T00:00:00", "no 29 February in 1900 (it has 28 days)"},
      {"2026-04-31T00:00:00", "no 31 April in 2026 (it has 30 days)"},
      {"2026-01-00T00:00:00", "no 0 January in 2026"},
      {"2026-13-01T00:00:00", "no month 13"},
      {"2026-00-01T00:00:00", "no month 0"},
      {"2026-01-01T24:00:00", "no hour 24"},
      {"2026-01-01T00:60:00", "no minute 60"},
      {"2026-01-01T00:00:61", "no second 61"},
      {"2026-1-01T00:00:00", "not YYYY-MM-DDTHH:MM:SS"},
      {"2026-01-01 00:00:00", "not YYYY-MM-DDTHH:MM:SS"},
      {"2026-01-01T00:00:00Z", "not YYYY-MM-DDTHH:MM:SS"},
      {"26-01-01T00:00:00", "not YYYY-MM-DDTHH:MM:SS"},
      {"", "not YYYY-MM-DDTHH:MM:SS"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto parsed = parseInstant(c.text);
    if (*c.reason == '\0') {
      EXPECT_TRUE(parsed.value.has_value()) << parsed.reason;
    } else {
      EXPECT_FALSE(parsed.value.has_value());
      EXPECT_EQ(parsed.reason.rfind(c.reason, 0), 0u) << parsed.reason;
    }
  }
}

TEST(ToolArgs, InstantFieldsAreTheWrittenOnes) {
  const auto t = parseInstant("-0044-03-15T11:05:60");
  ASSERT_TRUE(t.value.has_value()) << t.reason;
  EXPECT_EQ(t.value->year, -44);
  EXPECT_EQ(t.value->month, 3);
  EXPECT_EQ(t.value->day, 15);
  EXPECT_EQ(t.value->hour, 11);
  EXPECT_EQ(t.value->minute, 5);
  EXPECT_EQ(t.value->second, 60);
}

}  // namespace
