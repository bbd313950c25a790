// The orbit table VyrOrbs beside VyrData: one record per comet or minor planet, holding the
// Minor Planet Center line it was imported from, so nothing of the elements is lost in a
// conversion. Its production index VyrOrbs.mdx has the tag ONAME.
//
//   vyr::db::OrbitImport r = vyr::db::importOrbits(orbitTablePath(objectTablePath), fileText);
//   if (!r.errors.empty()) { /* each refused line with its number; nothing was written */ }
//   std::vector<vyr::ephem::MpcOrbit> bodies = vyr::db::readOrbits(path);
//
// Thread: the caller's. The table is opened, used and closed within each call (exclusively
// for an import).
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "db/tabletags.h"
#include "ephem/mpcorbit.h"

namespace vyr::db {

inline constexpr std::array<FieldLayout, 4> OrbitFieldLayout{{
    {"ONAME", 'C', 30},   // readable designation and name
    {"OKIND", 'C', 1},    // "A" minor planet, "C" comet
    {"OEPOCH", 'C', 8},   // epoch of the elements, yyyymmdd
    {"OLINE", 'C', 254},  // the line as imported
}};
inline constexpr std::array<TagLayout, 1> OrbitTags{{{"ONAME", "ONAME", "", false, false}}};
inline constexpr const char* kOrbitTableName = "VyrOrbs.dbf";

// VyrOrbs.dbf in the folder of the object table's path.
std::string orbitTablePath(const std::string& objectTablePath);

struct OrbitImport {
  int added = 0;     // bodies written
  int replaced = 0;  // of them, bodies whose older elements were marked deleted
  std::vector<ephem::OrbitLineError> errors;  // the file's refused lines: nothing written
  std::string failure;  // the table could not be created, opened or written: nothing written
};

// Reads the whole file first; any refused line (or a name wider than ONAME's 30 characters)
// refuses the file, with every such line named. Otherwise the bodies are appended in one
// step (all or none) to the table, which is created with its index when missing, and the
// older records of the same names are then marked deleted.
OrbitImport importOrbits(const std::string& tablePath, std::string_view fileText);

// The bodies of the table, the last record of each name, deleted records skipped; empty
// when there is no table. A record whose line no longer parses is skipped.
std::vector<ephem::MpcOrbit> readOrbits(const std::string& tablePath);

}  // namespace vyr::db
