// The object filter: a window in right ascension and declination, an optional constellation
// and magnitude limit, and a switch with an optional magnitude limit for each of the eleven
// object types. Three program-wide filters of this form exist (load, display, query); each is
// kept in the profile as the 161-byte record below, so that byte layout is a file format.
//
//   // Record layout (little-endian integers and floats; texts NUL-terminated and zero-filled):
//   offset size  field
//      0    3    right-ascension low, text (up to 2 characters)        "00"
//      3    2    right-ascension low, int16, hours                      0
//      5    3    right-ascension high, text                             "24"
//      8    2    right-ascension high, int16, hours                     24
//     10    4    declination low, text (up to 3 characters)             "-90"
//     14    2    declination low, int16, degrees                        -90
//     16    4    declination high, text                                 "+90"
//     20    2    declination high, int16, degrees                       90
//     22    4    constellation, text (up to 3 characters)               ""
//     26    5    magnitude limit, text (up to 4 characters)             ""
//     31    4    magnitude limit, float32                               99.9
//     35   11    type group Stars (0-9)          a group is: switch int16 at +0 (nonzero on),
//     46   16    type group Solar System (*)     text of 5 bytes at +2, float32 at +7; the
//     62..150    groups A B C D G O P Q X        solar-system group alone has a 10-byte text
//                (11 bytes each)                 (up to 9 characters), so its float is at +12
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
inline constexpr std::array<std::size_t, kTypeGroupCount> kTypeGroupOffsets = {
    35, 46, 62, 73, 84, 95, 106, 117, 128, 139, 150};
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
ObjectFilter defaultObjectFilter();

// The record's 161 bytes as stored in the profile.
std::array<std::uint8_t, kObjectFilterBytes> encodeObjectFilter(const ObjectFilter& filter);
// Reads a stored record. False (out unchanged) unless exactly 161 bytes are given. Every text
// is cut at its last byte, so a damaged record still gives terminated texts.
bool decodeObjectFilter(const std::uint8_t* bytes, std::size_t size, ObjectFilter& out);

}  // namespace vyr::settings
