/*
 * Moves each switch between its 16-bit value and bytes 2i and 2i + 1, low byte first whatever the
 * host's order. Decoding takes no length, so the caller must supply 42 readable bytes.
 */
#include "settings/displayswitches.h"

namespace vyr::settings {

std::array<std::uint8_t, kDisplaySwitchesBytes> encodeDisplaySwitches(const DisplaySwitches& d) {
  std::array<std::uint8_t, kDisplaySwitchesBytes> bytes{};
  for (std::size_t i = 0; i < kDisplaySwitchCount; ++i) {
    const auto v = static_cast<std::uint16_t>(d.value[i]);
    bytes[2 * i] = static_cast<std::uint8_t>(v & 0xff);
    bytes[2 * i + 1] = static_cast<std::uint8_t>(v >> 8);
  }
  return bytes;
}

DisplaySwitches decodeDisplaySwitches(const std::uint8_t* bytes) {
  DisplaySwitches d;
  for (std::size_t i = 0; i < kDisplaySwitchCount; ++i) {
    d.value[i] = static_cast<std::int16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
  }
  return d;
}

}  // namespace vyr::settings
