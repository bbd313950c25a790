// Reading the program's own files (profile, help, catalogue index, tables) only when they are
// what they claim to be: a regular file of a sensible size. A FIFO in the profile's place would
// block the start forever, /dev/zero would fill the memory; either gets a message instead.
//
//   std::string problem;
//   auto text = vyr::readRegularFile(path, vyr::kMaxProfileBytes, &problem);
//   if (!text) say(path + ": " + problem);
//
// Thread: any.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vyr {

// Limits many times the largest real file of each kind.
inline constexpr std::uint64_t kMaxProfileBytes = 1u << 20;        // VYRLUME.INI: a few hundred bytes
inline constexpr std::uint64_t kMaxHelpBytes = 4u << 20;           // Vyrlume.Hlp: about 20 KB
inline constexpr std::uint64_t kMaxCatalogueIndexBytes = 16u << 20;  // vyrlume.ndx: about 160 KB
inline constexpr std::uint64_t kMaxTableBytes = 1u << 30;          // VyrData.dbf: about 10 MB

// Opens path for reading (close-on-exec) when it is a regular file of at most maxBytes; -1
// otherwise, with the reason in *problem ("no such file", "not a regular file", "larger than
// 1 MiB", "no permission to read it", or the system's text). Never blocks on a FIFO or device.
int openRegularFile(const std::string& path, std::uint64_t maxBytes, std::string* problem);

// The whole content of such a file; nothing (and the reason) otherwise or on a read error.
std::optional<std::string> readRegularFile(const std::string& path, std::uint64_t maxBytes, std::string* problem);

// The reason path could not be opened by openRegularFile, or empty when it could (for files
// another layer opens itself; the check and that open are two steps).
std::string regularFileProblem(const std::string& path, std::uint64_t maxBytes);

}  // namespace vyr
