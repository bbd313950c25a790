/*
 * Converts the query settings to and from their profile record. Both directions place the switches
 * through sequenceOffset, which lets the tenth one sit behind the older 41-byte form without
 * moving any other field.
 */
#include "settings/querysettings.h"

namespace vyr::settings {
namespace {

// The first nine switches lead the record; the tenth came later and follows the limit.
constexpr std::size_t sequenceOffset(std::size_t i) { return i < 9 ? 2 * i : kQuerySettingsBytesBefore + 2 * (i - 9); }

}  // namespace

std::array<std::uint8_t, kQuerySettingsBytes> encodeQuerySettings(const QuerySettings& q) {
  std::array<std::uint8_t, kQuerySettingsBytes> bytes{};
  for (std::size_t i = 0; i < kQuerySequenceCount; ++i) {
    const auto v = static_cast<std::uint16_t>(q.sequence[i]);
    const std::size_t at = sequenceOffset(i);
    bytes[at] = static_cast<std::uint8_t>(v & 0xff);
    bytes[at + 1] = static_cast<std::uint8_t>(v >> 8);
  }
  // At most 18 characters are copied, so byte 36 stays zero and ends the text.
  const std::size_t n = q.searchArgument.size() < kQuerySearchBytes - 1 ? q.searchArgument.size()
                                                                      : kQuerySearchBytes - 1;
  for (std::size_t i = 0; i < n; ++i) bytes[18 + i] = static_cast<std::uint8_t>(q.searchArgument[i]);
  const auto limit = static_cast<std::uint32_t>(q.searchLimit);
  for (std::size_t i = 0; i < 4; ++i) bytes[37 + i] = static_cast<std::uint8_t>(limit >> (8 * i));
  return bytes;
}

QuerySettings decodeQuerySettings(const std::uint8_t* bytes, std::size_t size) {
  QuerySettings q;
  for (std::size_t i = 0; i < kQuerySequenceCount; ++i) {
    const std::size_t at = sequenceOffset(i);
    // With size 41 the tenth switch would need bytes 41 and 42, so 43 <= 41 fails and it reads 0.
    // The cast restores the sign: FF FF gives -1.
    q.sequence[i] = at + 2 <= size ? static_cast<std::int16_t>(bytes[at] | (bytes[at + 1] << 8)) : 0;
  }
  q.searchArgument.clear();
  for (std::size_t i = 0; i < kQuerySearchBytes - 1 && bytes[18 + i] != 0; ++i) {
    q.searchArgument += static_cast<char>(bytes[18 + i]);
  }
  std::uint32_t limit = 0;
  for (std::size_t i = 0; i < 4; ++i) limit |= std::uint32_t{bytes[37 + i]} << (8 * i);
  q.searchLimit = static_cast<std::int32_t>(limit);
  return q;
}

}  // namespace vyr::settings
