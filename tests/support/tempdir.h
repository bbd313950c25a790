// A fresh folder of one's own under the system's temporary folder, made by mkdtemp and removed
// with all it holds when the object goes. Two runs of a test at once each get their own.
//
//   vyr::support::TempDir dir("vyr-profile");
//   std::ofstream(dir / "VYRLUME.INI") << "...";
//
// Only a folder this object made is ever removed: when mkdtemp fails it throws (a test then
// fails with the reason) instead of falling back to a shared folder.
#pragma once

#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

namespace vyr::support {

class TempDir {
 public:
  explicit TempDir(const std::string& prefix = "vyr") {
    std::string name = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (::mkdtemp(name.data()) == nullptr)
      throw std::runtime_error("mkdtemp " + name + ": " + std::strerror(errno));
    path_ = name;
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
  // The path of a file in the folder, as text.
  std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

}  // namespace vyr::support
