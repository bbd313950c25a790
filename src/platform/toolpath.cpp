/*
 * Finds a tool beside the running executable through the /proc/self/exe link, or falls back to its
 * bare name.
 */
#include "platform/toolpath.h"

#include <filesystem>
#include <system_error>

namespace vyr {

std::string toolPath(const std::string& name) {
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec || self.empty()) return name;
  return (self.parent_path() / name).string();
}

}  // namespace vyr
