/*
 * Ties the VyrData and VyrLogf tables to plain C structs of texts: a list of name, width and
 * offset per field, built at compile time, lets one set of templates open, load, store and trim
 * both tables. Opening looks up the field pointers by name; loading copies out of the record
 * buffer through them and storing assigns back through them, so a table must be open and on a
 * record before its texts mean anything. The handles and texts behind the accessors are single
 * shared instances, and nothing here locks them.
 */
#include "db/tables.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "coord/coordtext.h"
#include "platform/regularfile.h"

namespace vyr::db {

namespace {

// The texts record holds each field of the table's layout at its width + 1.
#define VYR_FIELD(rec, name) FieldText{#name, static_cast<int>(sizeof(rec::name)) - 1, offsetof(rec, name)}

// The width leaves out the terminator: DNAME1 is char[19], so its entry says width 18 at offset 0,
// and DNAME2 starts at offset 19.
constexpr std::array<FieldText, kObjectFieldCount> kObjectTexts = {
    VYR_FIELD(ObjectFields, DNAME1),  VYR_FIELD(ObjectFields, DNAME2), VYR_FIELD(ObjectFields, DCOMON),
    VYR_FIELD(ObjectFields, DDSPLY),  VYR_FIELD(ObjectFields, DTYPE),  VYR_FIELD(ObjectFields, DCON),
    VYR_FIELD(ObjectFields, DRA),     VYR_FIELD(ObjectFields, DDEC),   VYR_FIELD(ObjectFields, DMAG1),
    VYR_FIELD(ObjectFields, DMAG2),   VYR_FIELD(ObjectFields, DTIRION), VYR_FIELD(ObjectFields, DU2000),
    VYR_FIELD(ObjectFields, DDATA),   VYR_FIELD(ObjectFields, DDESCR),
};

constexpr std::array<FieldText, kLogFieldCount> kLogTexts = {
    VYR_FIELD(LogFields, OBINDX),  VYR_FIELD(LogFields, OBDATE),  VYR_FIELD(LogFields, OBTIME),
    VYR_FIELD(LogFields, OBSEE),   VYR_FIELD(LogFields, OBSIZE),  VYR_FIELD(LogFields, OBPOWER),
    VYR_FIELD(LogFields, OBSCOPE), VYR_FIELD(LogFields, OBLINE1), VYR_FIELD(LogFields, OBLINE2),
    VYR_FIELD(LogFields, OBLINE3), VYR_FIELD(LogFields, OBIMAGE), VYR_FIELD(LogFields, OBMES),
    VYR_FIELD(LogFields, OBG),     VYR_FIELD(LogFields, OBHER),   VYR_FIELD(LogFields, OBT),
};

#undef VYR_FIELD

// Compares names by content and widths by value, position by position, so a field that is swapped,
// renamed or resized in one place and not in the other stops the build.
template <std::size_t N>
constexpr bool matchesLayout(const std::array<FieldText, N>& texts, const std::array<FieldLayout, N>& layout) {
  for (std::size_t i = 0; i < N; ++i) {
    if (std::string_view(texts[i].name) != layout[i].name || texts[i].width != layout[i].width) return false;
  }
  return true;
}
static_assert(matchesLayout(kObjectTexts, ObjectFieldLayout), "ObjectFields must follow the VyrData layout");
static_assert(matchesLayout(kLogTexts, LogFieldLayout), "LogFields must follow the VyrLogf layout");

}  // namespace

// The constexpr arrays above stay private to this file for the static_asserts; these copies carry
// the external linkage that the header's extern declarations need.
const std::array<FieldText, kObjectFieldCount> kObjectFieldTexts = kObjectTexts;
const std::array<FieldText, kLogFieldCount> kLogFieldTexts = kLogTexts;

std::vector<xbase::TagDef> tagDefs(std::span<const TagLayout> tags) {
  std::vector<xbase::TagDef> defs;
  defs.reserve(tags.size());
  for (const TagLayout& t : tags) {
    defs.push_back({std::string(t.name), std::string(t.key), std::string(t.filter), t.unique, t.descending});
  }
  return defs;
}

// Built on the first call and then the same object for each caller, so the default arguments in
// the header all reach one handle whatever the start-up order.
ObjectTable& objectTable() {
  static ObjectTable t;
  return t;
}
LogTable& logTable() {
  static LogTable t;
  return t;
}
ObjectFields& objectFields() {
  static ObjectFields f{};
  return f;
}
LogFields& logFields() {
  static LogFields f{};
  return f;
}

namespace {

// Whatever was open in `into` is closed and the texts are zeroed before the path is even checked,
// so a failed open leaves an empty handle and no texts of the former table.
template <std::size_t N, typename Texts>
int openTable(xbase::Context& ctx, const std::string& path, OpenTable<N>& into, Texts& texts,
              const std::array<FieldText, N>& layout) {
  closeTable(into);
  std::memset(&texts, 0, sizeof texts);
  // The engine opens what it is given: a FIFO would block it, a device would be read without end.
  if (!regularFileProblem(path, kMaxTableBytes).empty()) {
    ctx.errorCode = xbase::e4open;
    return xbase::e4open;
  }
  into.table = xbase::d4open(ctx, path);
  // Falls back to e4open so that a null table can never be returned with 0, which callers read as
  // success.
  if (!into.table) return ctx.errorCode != 0 ? ctx.errorCode : xbase::e4open;
  for (std::size_t i = 0; i < N; ++i) {
    // Binding by name lets the file keep its fields in another order than our layout; the slot i
    // still follows the layout.
    xbase::Field* f = xbase::d4field(*into.table, layout[i].name);
    if (f == nullptr) {
      // A table without one of our fields cannot be read or written through the texts.
      const int code = ctx.errorCode != 0 ? ctx.errorCode : xbase::e4field;
      // The code was saved before this call and is put back after it, so the caller sees the field
      // error whatever closing does to ctx.errorCode.
      closeTable(into);
      ctx.errorCode = code;
      return code;
    }
    into.fields[i] = f;
  }
  return 0;
}

// With no open table, or an unbound field, the text becomes blanks of full width, not an empty
// string. A 10-wide DNAME1 in the file would give 10 characters and 8 blanks; a 20-wide one is cut
// to 18.
template <std::size_t N, typename Texts>
void loadTexts(const OpenTable<N>& t, Texts& texts, const std::array<FieldText, N>& layout) {
  // Straight from the record buffer: the catalogue loader runs this once per record at start.
  auto* base = reinterpret_cast<char*>(&texts);
  const char* record = t.table ? t.table->record() : nullptr;
  for (std::size_t i = 0; i < layout.size(); ++i) {
    char* text = base + layout[i].offset;
    const std::size_t width = static_cast<std::size_t>(layout[i].width);
    std::size_t n = 0;
    if (record != nullptr && t.fields[i] != nullptr) {
      // A field narrower than ours leaves blanks; a wider one is cut to our width.
      n = std::min(static_cast<std::size_t>(t.fields[i]->info.width), width);
      std::memcpy(text, record + t.fields[i]->info.offset, n);
    }
    if (n < width) std::memset(text + n, ' ', width - n);
    text[width] = '\0';
  }
}

template <std::size_t N, typename Texts>
void storeTexts(OpenTable<N>& t, const Texts& texts, const std::array<FieldText, N>& layout) {
  const auto* base = reinterpret_cast<const char*>(&texts);
  for (std::size_t i = 0; i < layout.size(); ++i) {
    if (t.fields[i] == nullptr) continue;
    const char* text = base + layout[i].offset;
    // strnlen stops at the field width, so a text is accepted trimmed or at full width, and a
    // missing terminator does not run into the next field.
    xbase::f4assign(*t.fields[i], std::string_view(text, strnlen(text, static_cast<std::size_t>(layout[i].width))));
  }
}

template <typename Texts, std::size_t N>
void trimTexts(Texts& texts, const std::array<FieldText, N>& layout) {
  auto* base = reinterpret_cast<char*>(&texts);
  for (const FieldText& f : layout) {
    char* text = base + f.offset;
    // The terminator is forced in first so that trimming cannot read on into the neighbouring
    // text.
    text[f.width] = '\0';
    coord::trimBlanks(text);
  }
}

}  // namespace

int openObjectTable(xbase::Context& ctx, const std::string& path, ObjectTable& into, ObjectFields& texts) {
  return openTable(ctx, path, into, texts, kObjectFieldTexts);
}
int openLogTable(xbase::Context& ctx, const std::string& path, LogTable& into, LogFields& texts) {
  return openTable(ctx, path, into, texts, kLogFieldTexts);
}

void loadObjectFields(const ObjectTable& t, ObjectFields& texts) { loadTexts(t, texts, kObjectFieldTexts); }
void loadLogFields(const LogTable& t, LogFields& texts) { loadTexts(t, texts, kLogFieldTexts); }
void storeObjectFields(ObjectTable& t, const ObjectFields& texts) { storeTexts(t, texts, kObjectFieldTexts); }
void storeLogFields(LogTable& t, const LogFields& texts) { storeTexts(t, texts, kLogFieldTexts); }
void trimObjectFields(ObjectFields& texts) { trimTexts(texts, kObjectFieldTexts); }
void trimLogFields(LogFields& texts) { trimTexts(texts, kLogFieldTexts); }

}  // namespace vyr::db
