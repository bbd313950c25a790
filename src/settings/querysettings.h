// The database query's settings, stored as the 41 bytes of profile key "Query":
//   offset 0   9 x int16  the first nine sequence switches (Name 1, Name 2, Constellation, Right Ascension,
//                         Object Type, Observed Object, Observed Date, Observed Messier,
//                         Observed Herschel); one of them on
//   offset 18  19 bytes   search argument, NUL-terminated
//   offset 37  int32      search limit, 1 to 256
//   offset 41  int16      the tenth sequence switch (Common name)
// Integers little-endian. A profile of an earlier version holds the first 41 bytes alone;
// it reads with the tenth switch off.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace vyr::settings {

inline constexpr std::size_t kQuerySequenceCount = 10;
inline constexpr std::size_t kQuerySearchBytes = 19;  // 18 characters and the NUL
inline constexpr std::size_t kQuerySettingsBytes = 43;
inline constexpr std::size_t kQuerySettingsBytesBefore = 41;  // without the tenth switch

struct QuerySettings {
  std::array<std::int16_t, kQuerySequenceCount> sequence{1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  std::string searchArgument = "Noctaryn";  // at most 18 characters
  std::int32_t searchLimit = 1;

  bool operator==(const QuerySettings&) const = default;
};

std::array<std::uint8_t, kQuerySettingsBytes> encodeQuerySettings(const QuerySettings& q);
// The search argument ends at its first NUL or after 18 characters, whichever comes first.
// size: kQuerySettingsBytes, or kQuerySettingsBytesBefore (the tenth switch reads off).
QuerySettings decodeQuerySettings(const std::uint8_t* bytes, std::size_t size = kQuerySettingsBytes);

}  // namespace vyr::settings
