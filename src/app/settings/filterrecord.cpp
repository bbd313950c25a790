/*
 * Provides the default object filter and converts filters to and from their stored bytes. Without
 * VYR_HAVE_OBJECT_FILTER the record is handled here as a plain byte block; with it, the same three
 * functions pass the work to the database layer.
 */
#include "app/settings/filterrecord.h"

#include <cstring>

namespace vyr::app {

#ifndef VYR_HAVE_OBJECT_FILTER
namespace {

// Copies the characters without the terminating zero.
void putText(std::uint8_t* at, const char* text) { std::memcpy(at, text, std::strlen(text)); }

void putInt16(std::uint8_t* at, std::int16_t value) {
  // Stores the low byte first on any machine: -90 becomes 0xFFA6, written as A6 FF.
  const auto v = static_cast<std::uint16_t>(value);
  at[0] = static_cast<std::uint8_t>(v & 0xff);
  at[1] = static_cast<std::uint8_t>(v >> 8);
}

void putFloat(std::uint8_t* at, float value) {
  std::uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(bits >> (8 * i));
}

}  // namespace

FilterRecord defaultFilterRecord() {
  FilterRecord filter;
  std::uint8_t* b = filter.bytes.data();
  // Each limit is written twice, as text and as a number, so changing a default means changing
  // both.
  putText(b + 0, "00");
  putInt16(b + 3, 0);
  putText(b + 5, "24");
  putInt16(b + 8, 24);
  putText(b + 10, "-90");
  putInt16(b + 14, -90);
  putText(b + 16, "+90");
  putInt16(b + 20, 90);
  putFloat(b + 31, 99.9f);
  static constexpr std::size_t kGroups[] = {35, 46, 62, 73, 84, 95, 106, 117, 128, 139, 150};
  for (std::size_t offset : kGroups) {
    putInt16(b + offset, 1);
    // The float fills the last four bytes of its group: 35 + 7 gives 42 to 45, just before the
    // group at 46. That group is longer, hence 12, giving 58 to 61. The last one, 150 + 7, ends at
    // byte 160.
    putFloat(b + offset + (offset == 46 ? 12 : 7), 99.9f);
  }
  return filter;
}

std::array<std::uint8_t, kFilterRecordBytes> encodeFilterRecord(const FilterRecord& filter) {
  return filter.bytes;
}

// The caller must supply at least kFilterRecordBytes bytes. This variant accepts any content,
// while the other returns the decoder's verdict.
bool decodeFilterRecord(const std::uint8_t* bytes, FilterRecord& out) {
  std::memcpy(out.bytes.data(), bytes, kFilterRecordBytes);
  return true;
}
#else
FilterRecord defaultFilterRecord() { return db::defaultObjectFilter(); }

std::array<std::uint8_t, kFilterRecordBytes> encodeFilterRecord(const FilterRecord& filter) {
  return db::encodeObjectFilter(filter);
}

bool decodeFilterRecord(const std::uint8_t* bytes, FilterRecord& out) {
  return db::decodeObjectFilter(bytes, kFilterRecordBytes, out);
}
#endif

}  // namespace vyr::app
