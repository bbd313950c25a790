// A private scratch folder for fuzz targets that need real files; removed at exit. A folder
// that cannot be made ends the run: no shared folder stands in for it (and is then removed).
#pragma once

#include <cstdint>
#include <fstream>
#include <string>

#include "support/tempdir.h"

namespace fuzzutil {

inline const std::string& scratchDir() {
  static const vyr::support::TempDir dir("vyr-fuzz");
  static const std::string path = dir.path().string();
  return path;
}

inline void writeFile(const std::string& path, const uint8_t* data, size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace fuzzutil
