// The object filter: a window in right ascension and declination, an optional constellation
// and magnitude limit, and a switch with an optional magnitude limit for each of the eleven
// object types. Three program-wide filters of this form exist (load, display, query); each is
// kept in the profile as the 161-byte record below, so that byte layout is a file format.
//
// The record's byte layout is ObjectFilterLayout below, the one place it is written.
//
// Thread: any; no state. The program-wide records live in the settings; the test of an
// object against a filter is the database layer's (db/objectfilter.h).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace vyr::settings {

inline constexpr std::size_t kObjectFilterBytes = 161;
inline constexpr float kNoMagnitudeLimit = 99.9f;

// The eleven type groups in record order.
enum TypeGroupIndex : int {
  kGroupStars = 0,        // display types "0" to "9"
  kGroupSolarSystem = 1,  // "*"
  kGroupA,                // asterisms
  kGroupB,                // bright nebulae
  kGroupC,                // globular clusters
  kGroupD,                // dark nebulae
  kGroupG,                // galaxies
  kGroupO,                // open clusters
  kGroupP,                // planetary nebulae
  kGroupQ,                // quasars
  kGroupX,                // nonexistent objects
  kTypeGroupCount
};

// Byte offset of each group in the record, and how many characters its text may hold.
inline constexpr std::size_t typeGroupTextChars(int group) {
  return group == kGroupSolarSystem ? 9 : 4;
}
inline constexpr std::size_t typeGroupTextBytes(int group) { return typeGroupTextChars(group) + 1; }

struct TypeGroup {
  std::int16_t on = 1;        // nonzero: objects of this type may pass
  char magText[10] = {};      // what the user typed; empty: no magnitude limit for the type
  float magLimit = kNoMagnitudeLimit;
};

// One filter. Texts are what the user typed; numbers are what the dialog derived from them.
// The test reads the numbers, and for the magnitude limits whether the text is empty.
struct ObjectFilter {
  char raLowText[3] = {'0', '0', '\0'};
  std::int16_t raLowHours = 0;
  char raHighText[3] = {'2', '4', '\0'};
  std::int16_t raHighHours = 24;
  char decLowText[4] = {'-', '9', '0', '\0'};
  std::int16_t decLowDegrees = -90;
  char decHighText[4] = {'+', '9', '0', '\0'};
  std::int16_t decHighDegrees = 90;
  char constellation[4] = {};
  char magText[5] = {};
  float magLimit = kNoMagnitudeLimit;
  std::array<TypeGroup, kTypeGroupCount> groups{};
};

// The record every filter starts as when its profile key cannot be read.
// The stored record, field after field without gaps: little-endian integers and floats,
// texts NUL-terminated and zero-filled. Each text takes the bytes of its array in
// ObjectFilter; a type group takes its switch (int16, nonzero on), its text (5 bytes, the
// Solar System group's 10) and its limit (float32).
struct ObjectFilterLayout {
  static constexpr std::size_t kInt16 = 2, kFloat32 = 4;
  static constexpr std::size_t raLowText = 0;                                          // up to 2 characters
  static constexpr std::size_t raLowHours = raLowText + sizeof(ObjectFilter::raLowText);  // int16, hours
  static constexpr std::size_t raHighText = raLowHours + kInt16;
  static constexpr std::size_t raHighHours = raHighText + sizeof(ObjectFilter::raHighText);
  static constexpr std::size_t decLowText = raHighHours + kInt16;                      // up to 3 characters
  static constexpr std::size_t decLowDegrees = decLowText + sizeof(ObjectFilter::decLowText);
  static constexpr std::size_t decHighText = decLowDegrees + kInt16;
  static constexpr std::size_t decHighDegrees = decHighText + sizeof(ObjectFilter::decHighText);
  static constexpr std::size_t constellation = decHighDegrees + kInt16;                // up to 3 characters
  static constexpr std::size_t magText = constellation + sizeof(ObjectFilter::constellation);  // up to 4
  static constexpr std::size_t magLimit = magText + sizeof(ObjectFilter::magText);     // float32
  static constexpr std::size_t firstGroup = magLimit + kFloat32;
  // Within a group: the switch at 0, the text after it, the limit after the text.
  static constexpr std::size_t groupText = kInt16;
  static constexpr std::size_t groupLimit(int group) { return groupText + typeGroupTextBytes(group); }
  static constexpr std::size_t groupBytes(int group) { return groupLimit(group) + kFloat32; }
  static constexpr std::size_t group(int g) { return g == 0 ? firstGroup : group(g - 1) + groupBytes(g - 1); }
};
static_assert(ObjectFilterLayout::group(kTypeGroupCount) == kObjectFilterBytes, "the record is 161 bytes");
static_assert(sizeof(TypeGroup::magText) >= typeGroupTextBytes(kGroupSolarSystem), "room for every group's text");

ObjectFilter defaultObjectFilter();

// The record's 161 bytes as stored in the profile.
std::array<std::uint8_t, kObjectFilterBytes> encodeObjectFilter(const ObjectFilter& filter);
// Reads a stored record. False (out unchanged) unless exactly 161 bytes are given. Every text
// is cut at its last byte, so a damaged record still gives terminated texts.
bool decodeObjectFilter(const std::uint8_t* bytes, std::size_t size, ObjectFilter& out);

}  // namespace vyr::settings
