// A log entry's picture kept where the viewer finds it: OBIMAGE holds only 12 characters, so
// a picture chosen anywhere is copied into the image directory under a name that fits.
//
//   std::string why;
//   if (auto name = copyIntoImages("/home/me/Pictures/orion-nebula.png", imagesDir, 12, why))
//     store(*name);   // "orion-ne.png", or "orion-~1.png" when that name is taken
//
// Thread: any (file work only).
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace vyr::app {

// The full path of an image of the image directory (a separator put between them if the
// directory's name lacks one).
std::string imagePathOf(const std::string& imageDirectory, const std::string& name);

// Copies the file into the directory (made if missing) under a name of at most `chars`
// characters that keeps the extension and names no file there yet, and returns that name; a
// file already in the directory under a fitting name is taken as it is. Nothing, with the
// reason in `why`, when the file cannot be read or copied or no name fits.
std::optional<std::string> copyIntoImages(const std::string& source, const std::string& imageDirectory,
                                          std::size_t chars, std::string& why);

}  // namespace vyr::app
