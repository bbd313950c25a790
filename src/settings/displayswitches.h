// Which reference lines and names the chart draws: 21 switches, each a 16-bit integer
// (0 off, non-zero on), stored as the 42 bytes of profile key "Display" in this order.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace vyr::settings {

enum DisplaySwitch : std::size_t {
  kLinesMaster = 0,          // reference lines drawn at all
  kGridLines = 1,
  kConstellationLines = 2,
  kConstellationBoundaries = 3,
  kEclipticPlane = 4,
  kGalacticPlane = 5,
  kMeridian = 6,
  kHorizon = 7,
  kNamesMaster = 8,          // names drawn at all
  kConstellationNames = 9,
  kNamesStars = 10,          // type 0-9
  kNamesSolarSystem = 11,    // type *
  kNamesAsterisms = 12,      // A
  kNamesBrightNebulae = 13,  // B
  kNamesGlobulars = 14,      // C
  kNamesDarkNebulae = 15,    // D
  kNamesGalaxies = 16,       // G
  kNamesOpenClusters = 17,   // O
  kNamesPlanetaries = 18,    // P
  kNamesQuasars = 19,        // Q
  kNamesNonexistent = 20,    // X
  kDisplaySwitchCount = 21,
};

struct DisplaySwitches {
  // Default (key missing): everything on.
  std::array<std::int16_t, kDisplaySwitchCount> value = [] {
    std::array<std::int16_t, kDisplaySwitchCount> all{};
    all.fill(1);
    return all;
  }();

  bool on(DisplaySwitch which) const { return value[which] != 0; }
  void set(DisplaySwitch which, bool state) { value[which] = state ? 1 : 0; }

  bool operator==(const DisplaySwitches&) const = default;
};

inline constexpr std::size_t kDisplaySwitchesBytes = 42;
static_assert(sizeof(DisplaySwitches) == kDisplaySwitchesBytes);

// The profile's bytes (little-endian 16-bit integers) to and from the record.
std::array<std::uint8_t, kDisplaySwitchesBytes> encodeDisplaySwitches(const DisplaySwitches& d);
DisplaySwitches decodeDisplaySwitches(const std::uint8_t* bytes);

}  // namespace vyr::settings
