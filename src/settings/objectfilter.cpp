/*
 * Packs an ObjectFilter into its profile record and unpacks it again. Small put and get helpers
 * each handle one kind of field at a given address; the encoder and the decoder walk the same
 * fields with the offsets of ObjectFilterLayout, so a field added to one has to be added to the
 * other. Working byte by byte keeps the record independent of the machine's byte order and of
 * struct padding.
 */
#include "settings/objectfilter.h"

#include <cstring>

namespace vyr::settings {
namespace {

using L = ObjectFilterLayout;

void putText(std::uint8_t* at, const char* text, std::size_t bytes) {
  // Zero-filled, and the last byte is always the terminator.
  std::memset(at, 0, bytes);
  // Looks at no more than bytes - 1 characters, so a text without a terminator is cut, not read
  // past its array.
  const std::size_t n = strnlen(text, bytes - 1);
  std::memcpy(at, text, n);
}

void getText(const std::uint8_t* at, char* text, std::size_t bytes) {
  std::memcpy(text, at, bytes);
  text[bytes - 1] = '\0';
}

void putInt16(std::uint8_t* at, std::int16_t value) {
  // Unsigned, so the shift brings in no sign bits: -90 is 0xFFA6 and is stored as A6 FF.
  const auto v = static_cast<std::uint16_t>(value);
  at[0] = static_cast<std::uint8_t>(v & 0xffu);
  at[1] = static_cast<std::uint8_t>(v >> 8);
}

std::int16_t getInt16(const std::uint8_t* at) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(at[0] | (at[1] << 8)));
}

void putFloat(std::uint8_t* at, float value) {
  // The bit pattern travels as an integer: 1.0f is 0x3F800000, stored as 00 00 80 3F.
  std::uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(bits >> (8 * i));
}

float getFloat(const std::uint8_t* at) {
  std::uint32_t bits = 0;
  for (int i = 0; i < 4; ++i) bits |= static_cast<std::uint32_t>(at[i]) << (8 * i);
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

}  // namespace

ObjectFilter defaultObjectFilter() { return ObjectFilter{}; }

std::array<std::uint8_t, kObjectFilterBytes> encodeObjectFilter(const ObjectFilter& f) {
  std::array<std::uint8_t, kObjectFilterBytes> out{};
  std::uint8_t* b = out.data();
  putText(b + L::raLowText, f.raLowText, sizeof f.raLowText);
  putInt16(b + L::raLowHours, f.raLowHours);
  putText(b + L::raHighText, f.raHighText, sizeof f.raHighText);
  putInt16(b + L::raHighHours, f.raHighHours);
  putText(b + L::decLowText, f.decLowText, sizeof f.decLowText);
  putInt16(b + L::decLowDegrees, f.decLowDegrees);
  putText(b + L::decHighText, f.decHighText, sizeof f.decHighText);
  putInt16(b + L::decHighDegrees, f.decHighDegrees);
  putText(b + L::constellation, f.constellation, sizeof f.constellation);
  putText(b + L::magText, f.magText, sizeof f.magText);
  putFloat(b + L::magLimit, f.magLimit);
  for (int g = 0; g < kTypeGroupCount; ++g) {
    // Group 0 starts at byte 35 and takes 11 bytes, group 1 at 46 takes 16, group 2 starts at 62.
    std::uint8_t* at = b + L::group(g);
    const TypeGroup& group = f.groups[static_cast<std::size_t>(g)];
    putInt16(at, group.on);
    putText(at + L::groupText, group.magText, typeGroupTextBytes(g));
    putFloat(at + L::groupLimit(g), group.magLimit);
  }
  return out;
}

bool decodeObjectFilter(const std::uint8_t* bytes, std::size_t size, ObjectFilter& out) {
  if (bytes == nullptr || size != kObjectFilterBytes) return false;
  ObjectFilter f;
  getText(bytes + L::raLowText, f.raLowText, sizeof f.raLowText);
  f.raLowHours = getInt16(bytes + L::raLowHours);
  getText(bytes + L::raHighText, f.raHighText, sizeof f.raHighText);
  f.raHighHours = getInt16(bytes + L::raHighHours);
  getText(bytes + L::decLowText, f.decLowText, sizeof f.decLowText);
  f.decLowDegrees = getInt16(bytes + L::decLowDegrees);
  getText(bytes + L::decHighText, f.decHighText, sizeof f.decHighText);
  f.decHighDegrees = getInt16(bytes + L::decHighDegrees);
  getText(bytes + L::constellation, f.constellation, sizeof f.constellation);
  getText(bytes + L::magText, f.magText, sizeof f.magText);
  f.magLimit = getFloat(bytes + L::magLimit);
  for (int g = 0; g < kTypeGroupCount; ++g) {
    const std::uint8_t* at = bytes + L::group(g);
    TypeGroup& group = f.groups[static_cast<std::size_t>(g)];
    group.on = getInt16(at);
    // For every group but the Solar System's, getText fills only 5 of the 10 bytes; the others
    // must be zero.
    std::memset(group.magText, 0, sizeof group.magText);
    getText(at + L::groupText, group.magText, typeGroupTextBytes(g));
    group.magLimit = getFloat(at + L::groupLimit(g));
  }
  out = f;
  return true;
}

}  // namespace vyr::settings
