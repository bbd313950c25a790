// Field layouts and index tags of the program's two tables, VyrData (objects) and VyrLogf
// (observing log), as constant data. The key and filter expressions are stored in the .mdx
// exactly as written here.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace vyr {

struct FieldLayout {
  std::string_view name;
  char type;  // every field is a character field
  int width;
};

struct TagLayout {
  std::string_view name;
  std::string_view key;
  std::string_view filter;
  bool unique;
  bool descending;
};

// VyrData, in record order (the order of ObjectFields).
inline constexpr std::array<FieldLayout, 14> ObjectFieldLayout{{
    {"DNAME1", 'C', 18},
    {"DNAME2", 'C', 18},
    {"DCOMON", 'C', 25},
    {"DDSPLY", 'C', 1},
    {"DTYPE", 'C', 5},
    {"DCON", 'C', 3},
    {"DRA", 'C', 10},
    {"DDEC", 'C', 9},
    {"DMAG1", 'C', 4},
    {"DMAG2", 'C', 4},
    {"DTIRION", 'C', 2},
    {"DU2000", 'C', 3},
    {"DDATA", 'C', 13},
    {"DDESCR", 'C', 50},
}};

// VyrLogf, in record order (the order of LogFields).
inline constexpr std::array<FieldLayout, 15> LogFieldLayout{{
    {"OBINDX", 'C', 18},
    {"OBDATE", 'C', 6},
    {"OBTIME", 'C', 9},
    {"OBSEE", 'C', 5},
    {"OBSIZE", 'C', 4},
    {"OBPOWER", 'C', 3},
    {"OBSCOPE", 'C', 15},
    {"OBLINE1", 'C', 50},
    {"OBLINE2", 'C', 50},
    {"OBLINE3", 'C', 50},
    {"OBIMAGE", 'C', 12},
    {"OBMES", 'C', 3},
    {"OBG", 'C', 1},
    {"OBHER", 'C', 3},
    {"OBT", 'C', 1},
}};

// A field's place in its layout, by name, worked out when compiled (a name that is not in
// the layout does not compile): `constexpr std::size_t kDRA = objectField("DRA");`.
template <std::size_t N>
consteval std::size_t fieldIndex(const std::array<FieldLayout, N>& layout, std::string_view name) {
  for (std::size_t i = 0; i < N; ++i) {
    if (layout[i].name == name) return i;
  }
  throw "not a field of the layout";
}
consteval std::size_t objectField(std::string_view name) { return fieldIndex(ObjectFieldLayout, name); }
consteval std::size_t logField(std::string_view name) { return fieldIndex(LogFieldLayout, name); }

// The production index tags of VyrData, in this order.
inline constexpr std::array<TagLayout, 6> ObjectTags{{
    {"DNAME1", "DNAME1", ".NOT. DELETED()", false, false},
    {"DNAME2", "DNAME2", ".NOT. DELETED() .AND. (SUBSTR(DNAME2,1,1)<>\" \")", false, false},
    {"DCOMON", "DCOMON", ".NOT. DELETED() .AND. (SUBSTR(DCOMON,1,1)<>\" \")", false, false},
    {"DDSPLY", "DDSPLY", ".NOT. DELETED()", false, false},
    {"DCON", "DCON", ".NOT. DELETED() .AND. (SUBSTR(DCON,1,1)<>\" \")", false, false},
    {"DRA", "DRA+DDEC", ".NOT. DELETED()", false, false},
}};

// The production index tags of VyrLogf, in this order.
inline constexpr std::array<TagLayout, 4> LogTags{{
    {"OBINDX1", "OBINDX+OBDATE+OBTIME", ".NOT. DELETED()", false, false},
    {"OBINDX2", "OBDATE+OBTIME+OBINDX", ".NOT. DELETED()", false, false},
    {"OBMES", "OBMES", ".NOT. DELETED() .AND. (SUBSTR(OBMES,1,3)<>\"   \")", false, false},
    {"OBHER", "OBG+OBHER+OBT", ".NOT. DELETED() .AND. (SUBSTR(OBG,1,1)<>\" \")", false, false},
}};

}  // namespace vyr
