// Where an installed Vyrlume keeps its files. Installed (the executable in <prefix>/bin with
// <prefix>/share/vyrlume holding the shipped profile, and no tables beside the executable), the
// shipped sky data, help and images are read from <prefix>/share/vyrlume, and the user's profile,
// tables, log and images live in ${XDG_DATA_HOME:-~/.local/share}/vyrlume, filled from the
// shipped files on the first start. Run from a build folder (./run), nothing of this applies:
// the data lies beside the executable as it always has.
//
// Thread: any (the copy: the main thread at start, before any worker).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vyr {

struct InstalledLayout {
  std::string sharedData;  // <prefix>/share/vyrlume/, with its trailing "/"
  std::string userData;    // ${XDG_DATA_HOME:-$HOME/.local/share}/vyrlume/, with its trailing "/"
};

// The layout when the running executable is an installed one; nothing in a build folder.
std::optional<InstalledLayout> installedLayout();
// The same for an executable at exePath (for tests).
std::optional<InstalledLayout> installedLayoutFor(const std::string& exePath);

// ${XDG_DATA_HOME:-$HOME/.local/share}/vyrlume/ (an XDG_DATA_HOME that is not absolute is
// ignored, as the XDG rules say); empty when neither is set.
std::string userDataFolder();

// Fills the user's folder with the shipped files it lacks: every file of sharedData but the
// ones in readInPlace (read from the shared folder itself). A table (.dbf) and its index
// (.mdx) are copied together or not at all: when the user has one of them, neither is copied
// unless the one there is the shipped file itself (a first copy cut short). Nothing the user
// has is ever overwritten; each file is written under a temporary name and renamed, so a crash
// leaves no half file. Returns the lines to tell the user (skipped pairs, failed copies).
std::vector<std::string> fillUserFolder(const std::string& sharedData, const std::string& userData,
                                        const std::vector<std::string>& readInPlace);

}  // namespace vyr
