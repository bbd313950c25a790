/*
 * Recognises an installed program by the folders around its executable and fills the user's data
 * folder from the shipped files. The fill works in passes: it lists the shipped files, notes which
 * of them the user already has, and then copies what is missing. That note must be complete before
 * the first copy, because the rule for table and index pairs depends on it. Problems come back as
 * lines of text, and one failed copy does not stop the others.
 */
#include "platform/installlayout.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace vyr {
namespace fs = std::filesystem;

namespace {

std::string withSlash(std::string path) {
  if (path.empty() || path.back() != '/') path += '/';
  return path;
}

bool sameContent(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  // A file_size that fails returns the largest possible value: one failure makes the sizes differ,
  // and two equal failures are caught by ec.
  if (fs::file_size(a, ec) != fs::file_size(b, ec) || ec) return false;
  std::ifstream x(a, std::ios::binary), y(b, std::ios::binary);
  return std::equal(std::istreambuf_iterator<char>(x), std::istreambuf_iterator<char>(),
                    std::istreambuf_iterator<char>(y), std::istreambuf_iterator<char>());
}

// Copies under a temporary name beside the target, then renames: the target is the whole
// file or not there.
bool copyWhole(const fs::path& from, const fs::path& to, std::string* why) {
  std::error_code ec;
  fs::create_directories(to.parent_path(), ec);
  // VyrData.dbf is first written as .VyrData.dbf.copying. Being in the target's own folder keeps
  // the rename within one file system, where it replaces the name in a single step.
  const fs::path temporary = to.parent_path() / ("." + to.filename().string() + ".copying");
  // Overwriting lets a new attempt replace the temporary file that an interrupted copy left
  // behind.
  fs::copy_file(from, temporary, fs::copy_options::overwrite_existing, ec);
  if (!ec) fs::rename(temporary, to, ec);
  if (ec) {
    fs::remove(temporary);
    *why = ec.message();
    return false;
  }
  return true;
}

// The partner of a table or index file: "VyrData.dbf" <-> "VyrData.mdx", in the same case.
std::optional<fs::path> partnerOf(const fs::path& file) {
  const std::string ext = file.extension().string();
  fs::path partner = file;
  if (ext == ".dbf") return partner.replace_extension(".mdx");
  if (ext == ".mdx") return partner.replace_extension(".dbf");
  if (ext == ".DBF") return partner.replace_extension(".MDX");
  if (ext == ".MDX") return partner.replace_extension(".DBF");
  return std::nullopt;
}

}  // namespace

std::string userDataFolder() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // An unset, empty or relative value falls through to HOME; /data gives /data/vyrlume/.
  if (xdg && xdg[0] == '/') return withSlash(xdg) + "vyrlume/";
  const char* home = std::getenv("HOME");
  if (home && home[0] != '\0') return withSlash(home) + ".local/share/vyrlume/";
  return {};
}

std::optional<InstalledLayout> installedLayoutFor(const std::string& exePath) {
  std::error_code ec;
  // For /usr/bin/vyrlume this is /usr/bin, and the shipped files are then looked for in
  // /usr/share/vyrlume.
  const fs::path bin = fs::path(exePath).parent_path();
  if (bin.filename() != "bin") return std::nullopt;
  // A build folder keeps the tables beside the executable.
  if (fs::exists(bin / "VyrData.dbf", ec)) return std::nullopt;
  const fs::path shared = bin.parent_path() / "share" / "vyrlume";
  if (!fs::is_regular_file(shared / "VYRLUME.INI", ec)) return std::nullopt;
  const std::string user = userDataFolder();
  if (user.empty()) return std::nullopt;
  return InstalledLayout{withSlash(shared.string()), user};
}

std::optional<InstalledLayout> installedLayout() {
  std::error_code ec;
  // The kernel's link names the executable file itself, so starting the program through a symbolic
  // link in another folder still finds the right prefix.
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return std::nullopt;
  return installedLayoutFor(self.string());
}

std::vector<std::string> fillUserFolder(const std::string& sharedData, const std::string& userData,
                                        const std::vector<std::string>& readInPlace) {
  std::vector<std::string> said;
  std::error_code ec;
  const fs::path from(sharedData), to(userData);
  fs::create_directories(to, ec);
  if (ec) {
    said.push_back("Unable to make the folder " + userData + ": " + ec.message());
    return said;
  }
  // What the user had before this fill: a partner copied a moment ago is no user's file.
  std::vector<fs::path> shipped;
  for (auto it = fs::recursive_directory_iterator(from, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    const fs::path relative = fs::relative(it->path(), from, ec);
    // The entries of readInPlace must be spelled as paths relative to the shared folder, since
    // they are compared as plain strings.
    if (std::find(readInPlace.begin(), readInPlace.end(), relative.string()) != readInPlace.end()) continue;
    shipped.push_back(relative);
  }
  std::vector<fs::path> had;
  for (const fs::path& f : shipped)
    if (fs::exists(to / f, ec)) had.push_back(f);
  const auto userHad = [&](const fs::path& f) { return std::find(had.begin(), had.end(), f) != had.end(); };

  for (const fs::path& f : shipped) {
    if (userHad(f)) continue;
    // When the user has neither file, both are copied, as the partner is not in the note. When the
    // user has just VyrData.dbf, the shipped index is copied if that table equals the shipped one;
    // if it differs, the index would not match its records, so it is skipped and reported.
    if (const auto partner = partnerOf(f); partner && userHad(*partner) &&
                                           fs::exists(from / *partner, ec) &&
                                           !sameContent(from / *partner, to / *partner)) {
      said.push_back((to / f).string() + " is missing: the shipped one is not copied beside your own " +
                     (to / *partner).string() + (f.extension() == ".mdx" || f.extension() == ".MDX"
                                                     ? "; Vyrlume offers to build the index"
                                                     : "; move it away to get the shipped table and its index"));
      continue;
    }
    std::string why;
    // A file that fails here stays absent, so the next call tries it again.
    if (!copyWhole(from / f, to / f, &why))
      said.push_back("Unable to copy " + (from / f).string() + " to " + (to / f).string() + ": " + why);
  }
  return said;
}

}  // namespace vyr
