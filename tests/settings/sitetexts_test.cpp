// The profile's site texts the next start reads as meant; the whole degrees the zoom is stored
// in.
#include <gtest/gtest.h>

#include "settings/observersite.h"
#include "settings/settings.h"

namespace vyr::settings {
namespace {

TEST(SiteTexts, WhatTheNextStartReadsAsMeant) {
  const struct {
    const char* text;
    bool latitude, longitude, timeZone;
  } cases[] = {
      {"+33:05:19", true, false, false},
      {"-90:00:00", true, false, false},
      {"+90:00:01", false, false, false},
      {"+3x:00:00", false, false, false},
      {"33:05:19", false, false, false},   // no sign: the columns are off by one
      {"+33:5:19", false, false, false},
      {"+33:60:00", false, false, false},
      {"+33:05:19 ", false, false, false},
      {"+097:47:28", false, true, false},
      {"-180:00:00", false, true, false},
      {"+181:00:00", false, false, false},
      {"+97:47:28", false, false, false},
      {"CST+06CDT", false, false, true},
      {"EST+5", false, false, true},
      {"EST+05EDT", false, false, true},
      {"GMT+00", false, false, true},
      {"CET-01CES", false, false, true},
      {"UTC0", false, false, true},
      {"ABC", false, false, false},        // no hours to GMT
      {"CST+25CDT", false, false, false},
      {"CST+06C", false, false, false},    // a daylight name needs three letters
      {"", false, false, false},
      {"+06CSTCDT", false, false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(latitudeTextUnderstood(c.text), c.latitude) << c.text;
    EXPECT_EQ(longitudeTextUnderstood(c.text), c.longitude) << c.text;
    EXPECT_EQ(timeZoneTextUnderstood(c.text), c.timeZone) << c.text;
  }
}

TEST(StoredZoom, WholeDegreesThatTheNextStartTakes) {
  const struct {
    float zoom;
    std::int32_t stored;
  } cases[] = {
      {72.9f, 72}, {110.0f, 110}, {1.0f, 1}, {0.97f, 1}, {0.0f, 1}, {-5.0f, 1}, {3e10f, INT32_MAX},
  };
  for (const auto& c : cases) EXPECT_EQ(zoomSettingFrom(c.zoom), c.stored) << c.zoom;
}

}  // namespace
}  // namespace vyr::settings
