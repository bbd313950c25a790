/*
 * Imports a file of orbit lines into the table and reads the bodies back from it. An import checks
 * the whole text before it opens the table, notes the records already there, appends the new ones
 * and then marks the noted ones of the same names deleted. Reading parses the stored line again
 * and takes nothing from the other columns, and the last record of a name wins.
 */
#include "db/orbittable.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>

#include "db/tables.h"
#include "db/xbase/xbase.h"
#include "ephem/angles.h"

namespace vyr::db {

namespace {

std::string trimmed(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return std::string(s);
}

// Gives exactly `width` characters: longer text is cut, shorter text filled with blanks.
std::string padded(std::string_view text, int width) {
  std::string s(text.substr(0, static_cast<std::size_t>(width)));
  s.resize(static_cast<std::size_t>(width), ' ');
  return s;
}

// yyyymmdd of a Julian date (Gregorian).
std::string dateText(double jd) {
  // The half day moves the change of day from noon to midnight. For 2451545.0: z = 2451545, a =
  // 15, b = 2453082, c = 6715, d = 2452653 and e = 14, so day 1, month 1, year 2000 and the text
  // 20000101. An e of 14 or 15 is January or February, which take 4715 from c instead of 4716.
  const long z = static_cast<long>(std::floor(jd + 0.5));
  const long a = static_cast<long>((z - 1867216.25) / 36524.25);
  const long b = z + 1 + a - a / 4 + 1524;
  const long c = static_cast<long>((b - 122.1) / 365.25);
  const long d = static_cast<long>(365.25 * c);
  const long e = static_cast<long>((b - d) / 30.6001);
  const long day = b - d - static_cast<long>(30.6001 * e);
  const long month = e < 14 ? e - 1 : e - 13;
  const long year = month > 2 ? c - 4716 : c - 4715;
  char text[64];
  std::snprintf(text, sizeof text, "%04ld%02ld%02ld", year, month, day);
  return text;
}

std::vector<xbase::FieldDef> fieldDefs() {
  std::vector<xbase::FieldDef> defs;
  for (const FieldLayout& f : OrbitFieldLayout) defs.push_back({std::string(f.name), f.type, f.width, 0});
  return defs;
}

std::vector<xbase::TagDef> tagDefsOf() {
  std::vector<xbase::TagDef> defs;
  for (const TagLayout& t : OrbitTags)
    defs.push_back({std::string(t.name), std::string(t.key), std::string(t.filter), t.unique, t.descending});
  return defs;
}

}  // namespace

std::string orbitTablePath(const std::string& objectTablePath) {
  const std::filesystem::path dir = std::filesystem::path(objectTablePath).parent_path();
  return (dir / kOrbitTableName).string();
}

OrbitImport importOrbits(const std::string& tablePath, std::string_view fileText) {
  OrbitImport result;
  ephem::OrbitFile file = ephem::parseOrbitFile(fileText);
  result.errors = std::move(file.errors);
  if (!result.errors.empty()) return result;
  for (const ephem::MpcOrbit& o : file.orbits) {
    // padded would cut either text without notice, and a cut line could not be read back as it was
    // imported, so both widths are checked before the table is touched.
    if (o.name.size() > static_cast<std::size_t>(OrbitFieldLayout[0].width) ||
        o.line.size() > static_cast<std::size_t>(OrbitFieldLayout[3].width)) {
      // Lines are matched back to the file by their text.
      const std::size_t at = fileText.find(o.line);
      int number = 1;
      for (std::size_t i = 0; i < at && i < fileText.size(); ++i) number += fileText[i] == '\n';
      result.errors.push_back({number, "the name or the line is too long for the orbit table"});
    }
  }
  if (!result.errors.empty()) return result;

  xbase::Context ctx;
  xbase::code4init(ctx);
  ctx.autoOpen = true;
  std::unique_ptr<xbase::Table> table;
  if (std::filesystem::exists(tablePath)) {
    table = xbase::d4open(ctx, tablePath);
    if (table && table->index() == nullptr) xbase::i4create(*table, tagDefsOf());
  } else {
    const auto defs = fieldDefs();
    table = xbase::d4create(ctx, tablePath, defs);
    if (table) xbase::i4create(*table, tagDefsOf());
  }
  if (!table) {
    result.failure = "cannot open or create " + tablePath;
    return result;
  }
  // The records there before, by name, to be marked once the new ones are in.
  std::map<std::string, std::vector<long>> before;
  const long count = xbase::d4recCount(*table);
  xbase::Field* nameField = xbase::d4field(*table, "ONAME");
  if (nameField == nullptr) {
    result.failure = tablePath + " is not an orbit table";
    xbase::d4close(table);
    return result;
  }
  // Gathered before the append: afterwards the new records would be among them and be marked
  // deleted too.
  for (long r = 1; r <= count; ++r) {
    if (xbase::d4go(*table, r) != 0) break;
    if (!xbase::d4deleted(*table)) before[trimmed(xbase::f4str(*nameField))].push_back(r);
  }
  std::vector<std::string> records;
  std::set<std::string> names;
  for (const ephem::MpcOrbit& o : file.orbits) {
    // One raw record in the order of OrbitFieldLayout: the blank is the mark of a record not
    // deleted, then come 30 + 1 + 8 + 254 characters, 294 bytes in all.
    records.push_back(" " + padded(o.name, OrbitFieldLayout[0].width) +
                      (o.kind == ephem::OrbitKind::kComet ? "C" : "A") + dateText(o.epochJd) +
                      padded(o.line, OrbitFieldLayout[3].width));
    names.insert(o.name);
  }
  // Appending before marking means that a failed append leaves the older elements in use.
  if (xbase::d4appendAll(*table, records) != 0) {
    result.failure = "cannot write " + tablePath;
    xbase::d4close(table);
    return result;
  }
  result.added = static_cast<int>(records.size());
  // `names` is a set, so `replaced` counts names and not records: a name with three older records
  // adds 1. An older record that stays unmarked is still passed over by readOrbits in favour of
  // the later one.
  for (const std::string& name : names) {
    const auto it = before.find(name);
    if (it == before.end()) continue;
    ++result.replaced;
    for (long r : it->second) {
      if (xbase::d4go(*table, r) != 0) continue;
      xbase::d4delete(*table);
      xbase::d4write(*table, r);
    }
  }
  xbase::d4close(table);
  return result;
}

std::vector<ephem::MpcOrbit> readOrbits(const std::string& tablePath) {
  std::vector<ephem::MpcOrbit> out;
  if (!std::filesystem::exists(tablePath)) return out;
  xbase::Context ctx;
  xbase::code4init(ctx);
  ctx.readOnly = true;
  ctx.accessExclusive = false;
  std::unique_ptr<xbase::Table> table = xbase::d4open(ctx, tablePath);
  if (!table) return out;
  xbase::Field* line = xbase::d4field(*table, "OLINE");
  if (line == nullptr) {
    xbase::d4close(table);
    return out;
  }
  std::map<std::string, std::size_t> at;
  const long count = xbase::d4recCount(*table);
  for (long r = 1; r <= count; ++r) {
    if (xbase::d4go(*table, r) != 0) break;
    if (xbase::d4deleted(*table)) continue;
    std::string reason;
    std::optional<ephem::MpcOrbit> o = ephem::parseOrbitLine(trimmed(xbase::f4str(*line)), reason);
    if (!o) continue;
    // `at` holds each name's place in `out`. A later record overwrites the earlier one there, so
    // records A, B, A give the second A, then B.
    const auto [it, inserted] = at.try_emplace(o->name, out.size());
    if (inserted) {
      out.push_back(std::move(*o));
    } else {
      out[it->second] = std::move(*o);
    }
  }
  xbase::d4close(table);
  return out;
}

}  // namespace vyr::db
