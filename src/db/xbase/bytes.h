// Bounds-checked little-endian access to on-disk structures. Every length or offset read
// from a file goes through these, so a damaged file can never make us read past a buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace vyr::xbase {

using Bytes = std::span<const uint8_t>;
using MutableBytes = std::span<uint8_t>;

inline bool fits(Bytes b, size_t offset, size_t len) {
  return offset <= b.size() && len <= b.size() - offset;
}
// Reads return 0 when the field lies outside the buffer; callers check sizes first, this is
// only the last line of defence.
inline uint16_t le16(Bytes b, size_t at) {
  if (!fits(b, at, 2)) return 0;
  return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}
inline uint32_t le32(Bytes b, size_t at) {
  if (!fits(b, at, 4)) return 0;
  return static_cast<uint32_t>(b[at]) | (static_cast<uint32_t>(b[at + 1]) << 8) |
         (static_cast<uint32_t>(b[at + 2]) << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}
inline void put16(MutableBytes b, size_t at, uint32_t v) {
  if (!fits(b, at, 2)) return;
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}
inline void put32(MutableBytes b, size_t at, uint32_t v) {
  if (!fits(b, at, 4)) return;
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace vyr::xbase
