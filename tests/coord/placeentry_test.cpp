// A site's latitude and longitude in the forms people type: every accepted form gives the
// profile's own text, and every refused one says why.
#include <gtest/gtest.h>

#include "coord/placeentry.h"

namespace vyr::coord {
namespace {

TEST(PlaceEntry, EveryAcceptedFormGivesTheSameStoredText) {
  // Austin: 30 deg 16' 02" N, 97 deg 44' 35" W (97.7431 W rounds to 35").
  const struct {
    const char* text;
    const char* stored;
  } latitudes[] = {
      {"+30:16:02", "+30:16:02"},
      {"30:16:02", "+30:16:02"},
      {"30.26722", "+30:16:02"},
      {"30 16 02 N", "+30:16:02"},
      {"30 16 2n", "+30:16:02"},
      {"N 30 16 02", "+30:16:02"},
      {"30\xC2\xB0" "16'02\"N", "+30:16:02"},
      {"30\xC2\xB0 16\xE2\x80\xB2 02\xE2\x80\xB3 N", "+30:16:02"},
      {"30 16.0333", "+30:16:02"},
      {"  +30:16:02  ", "+30:16:02"},
      {"-33:52:08", "-33:52:08"},
      {"33 52 08 S", "-33:52:08"},
      {"-33.86889", "-33:52:08"},
      {"-0.5", "-00:30:00"},
      {"90", "+90:00:00"},
      {"0", "+00:00:00"},
  };
  for (const auto& c : latitudes) {
    const PlaceReading r = readLatitudeEntry(c.text);
    ASSERT_TRUE(r.arcSeconds) << c.text << ": " << r.reason;
    EXPECT_EQ(latitudeProfileText(*r.arcSeconds), c.stored) << c.text;
  }
  const struct {
    const char* text;
    const char* stored;  // west positive
  } longitudes[] = {
      {"+097:44:35", "+097:44:35"},  // the profile's own form, west positive
      {"097:44:35", "+097:44:35"},
      {"97:44:35", "+097:44:35"},  // read as degrees, minutes, seconds, never by columns
      {"97.7431 W", "+097:44:35"},
      {"97.7431W", "+097:44:35"},
      {"-97.7431", "+097:44:35"},  // a signed decimal counts east positive
      {"97 44 35 W", "+097:44:35"},
      {"W 97 44 35", "+097:44:35"},
      {"97\xC2\xB0" "44'35\"W", "+097:44:35"},
      {"97.7431", "+097:44:35"},  // unsigned, no letter: the profile's west positive
      {"13.4050 E", "-013:24:18"},
      {"+13.405", "-013:24:18"},
      {"13 24 18 e", "-013:24:18"},
      {"-013:24:18", "-013:24:18"},
      {"180", "+180:00:00"},
      {"-180", "+180:00:00"},
  };
  for (const auto& c : longitudes) {
    const PlaceReading r = readLongitudeEntry(c.text);
    ASSERT_TRUE(r.arcSeconds) << c.text << ": " << r.reason;
    EXPECT_EQ(longitudeProfileText(*r.arcSeconds), c.stored) << c.text;
  }
}

TEST(PlaceEntry, EveryRefusedFormSaysWhy) {
  const struct {
    bool latitude;
    const char* text;
    const char* reason;
  } cases[] = {
      {true, "", "is empty"},
      {true, "   ", "is empty"},
      {true, "3x:00:00", "cannot be read as degrees, minutes and seconds"},
      {true, "30 16 02 E", "takes N or S, not E or W"},
      {false, "97 44 N", "takes E or W, not N or S"},
      {true, "-30 16 N", "has both a sign and a letter: give one of them"},
      {false, "+97.7 W", "has both a sign and a letter: give one of them"},
      {true, "30 60 00", "has minutes of 60 or more"},
      {true, "30 16 60", "has seconds of 60 or more"},
      {true, "30.5 16", "has a fraction before its last number"},
      {true, "90:00:01", "is beyond 90 degrees"},
      {false, "180.01", "is beyond 180 degrees"},
      {false, "-944444444444444733", "is beyond 180 degrees"},  // once rounded past the integers
      {true, "30 16 02 11", "cannot be read as degrees, minutes and seconds"},
      {true, "30..2", "cannot be read as degrees, minutes and seconds"},
      {false, "97,7431", "cannot be read as degrees, minutes and seconds"},
      {true, "N", "cannot be read as degrees, minutes and seconds"},
  };
  for (const auto& c : cases) {
    const PlaceReading r = c.latitude ? readLatitudeEntry(c.text) : readLongitudeEntry(c.text);
    EXPECT_FALSE(r.arcSeconds) << c.text;
    EXPECT_EQ(r.reason, c.reason) << c.text;
  }
}

}  // namespace
}  // namespace vyr::coord
