// The object table VyrData and the observing log VyrLogf: their program-wide handles, the
// field texts every part of the program reads and writes a record through, and the opening
// of each table with its fields bound by name.
//
//   xbase::Context ctx;  xbase::code4init(ctx);
//   if (vyr::db::openObjectTable(ctx, path) == 0 && xbase::d4go(*objectTable().table, 1) == 0)
//     vyr::db::loadObjectFields();   // objectFields().DNAME1 now holds the first name
//
// Thread: the catalogue loader at start, then the database thread and the main thread's
// dialogs, never two at once (the busy marks, busymarks.h, keep them apart).
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "db/tabletags.h"
#include "db/xbase/fileio.h"
#include "db/xbase/xbase.h"

namespace vyr::db {

inline constexpr std::size_t kObjectFieldCount = 14;
inline constexpr std::size_t kLogFieldCount = 15;

// One terminated text per VyrData field, in field order, each with room for its width + NUL.
struct ObjectFields {
  char DNAME1[19];   // first name; the log refers to objects by it
  char DNAME2[19];   // second name
  char DCOMON[26];   // common name
  char DDSPLY[2];    // display type letter
  char DTYPE[6];     // type text, e.g. "GALXY"
  char DCON[4];      // constellation abbreviation
  char DRA[11];      // "00:00:00.0"
  char DDEC[10];     // "+00:00:00"
  char DMAG1[5];     // "99.9"
  char DMAG2[5];
  char DTIRION[3];
  char DU2000[4];
  char DDATA[14];
  char DDESCR[51];
};

// One terminated text per VyrLogf field, in field order.
struct LogFields {
  char OBINDX[19];   // DNAME1 of the observed object
  char OBDATE[7];    // "%y%m%d"
  char OBTIME[10];   // "%H:%M %Z"
  char OBSEE[6];
  char OBSIZE[5];
  char OBPOWER[4];
  char OBSCOPE[16];
  char OBLINE1[51];
  char OBLINE2[51];
  char OBLINE3[51];
  char OBIMAGE[13];  // image file name in the image directory
  char OBMES[4];     // "Observed Messier" number
  char OBG[2];       // "Observed Herschel" key, first part
  char OBHER[4];     // second part
  char OBT[2];       // third part
};

// Name, width and place in the texts record of each field, in field order (checked against
// ObjectFieldLayout and LogFieldLayout when built).
struct FieldText {
  const char* name;
  int width;
  std::size_t offset;
};
extern const std::array<FieldText, kObjectFieldCount> kObjectFieldTexts;
extern const std::array<FieldText, kLogFieldCount> kLogFieldTexts;

// An open table with its production index (null while it has none) and its bound fields.
template <std::size_t N>
struct OpenTable {
  std::unique_ptr<xbase::Table> table;
  xbase::Index* index = nullptr;
  std::array<xbase::Field*, N> fields{};

  bool isOpen() const { return table != nullptr; }
};
using ObjectTable = OpenTable<kObjectFieldCount>;
using LogTable = OpenTable<kLogFieldCount>;

// The program-wide handles and texts.
ObjectTable& objectTable();
LogTable& logTable();
ObjectFields& objectFields();
LogFields& logFields();

// Opens the table file (closing one already open in `into`), binds its fields by name and
// zero-fills the texts. Returns 0, or the engine error code (e4open -60 when the file is
// missing, locked or unreadable; e4field when a field is missing, in which case the table is
// closed again). The production index is not opened.
int openObjectTable(xbase::Context& ctx, const std::string& path, ObjectTable& into = objectTable(),
                    ObjectFields& texts = objectFields());
int openLogTable(xbase::Context& ctx, const std::string& path, LogTable& into = logTable(),
                 LogFields& texts = logFields());

// Closes the index and the table (pending record changes are written). Safe when not open.
template <std::size_t N>
void closeTable(OpenTable<N>& t) {
  if (t.table) xbase::d4close(t.table);
  t.table.reset();
  t.index = nullptr;
  t.fields.fill(nullptr);
}

// Each field's text of the current record, exactly its width, trailing blanks kept.
void loadObjectFields(const ObjectTable& t = objectTable(), ObjectFields& texts = objectFields());
void loadLogFields(const LogTable& t = logTable(), LogFields& texts = logFields());
// Each text assigned to its field of the record buffer (cut or blank-padded to the width).
void storeObjectFields(ObjectTable& t = objectTable(), const ObjectFields& texts = objectFields());
void storeLogFields(LogTable& t = logTable(), const LogFields& texts = logFields());
// trimBlanks on every text: trailing blanks go, and a text of blanks becomes empty.
void trimObjectFields(ObjectFields& texts = objectFields());
void trimLogFields(LogFields& texts = logFields());

// A tag list as the engine takes it for creating an index (ObjectTags, LogTags).
std::vector<xbase::TagDef> tagDefs(std::span<const TagLayout> tags);

// The production index file of a table: the same name with the extension .mdx.
using xbase::productionIndexPath;

}  // namespace vyr::db
