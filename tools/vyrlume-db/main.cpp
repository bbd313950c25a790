// vyrlume-db: inspects and maintains dBASE IV tables with the program's own engine.
//
//   vyrlume-db info FILE.dbf            header, fields, and each tag of the production index
//   vyrlume-db walk FILE.dbf TAG        key <tab> record number, one line per entry in tag order
//   vyrlume-db seek FILE.dbf TAG TEXT   seek result code and the record reached
//   vyrlume-db verify FILE.dbf          checks the header and every tag against the records
//   vyrlume-db reindex FILE.dbf         rebuilds the .mdx (from the program's tag lists if missing)
//   vyrlume-db pack FILE.dbf            removes the records marked deleted
//   vyrlume-db export FILE.dbf [TAG] [--deleted]   the records as CSV on standard output
//   vyrlume-db import FILE.dbf FILE.csv            adds the rows of a CSV file, all or none
//   vyrlume-db delete FILE.dbf RECNO...            marks records deleted (RECNO or FIRST-LAST)
//   vyrlume-db recall FILE.dbf RECNO...            clears their marks
//   vyrlume-db find FILE.dbf TEXT       the objects named TEXT as the program's find box
//                                       matches them: RECNO <tab> DNAME1 <tab> DNAME2 <tab> DCOMON
// Status 0 when done, 1 when the work failed or found damage, 2 for arguments it refuses.
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cp437.h"
#include "csv.h"
#include "db/namesearch.h"
#include "db/tabletags.h"
#include "db/xbase/fileio.h"
#include "db/xbase/names.h"
#include "db/xbase/verify.h"
#include "db/orbittable.h"
#include "db/xbase/xbase.h"
#include "fieldtext.h"
#include "oalverbs.h"

namespace {

using namespace vyr::xbase;
using vyr::dbtool::csvRow;

constexpr const char* kUsage =
    "usage: vyrlume-db info FILE.dbf\n"
    "       vyrlume-db walk FILE.dbf TAG\n"
    "       vyrlume-db seek FILE.dbf TAG TEXT\n"
    "       vyrlume-db verify FILE.dbf\n"
    "       vyrlume-db reindex FILE.dbf\n"
    "       vyrlume-db pack FILE.dbf\n"
    "       vyrlume-db export FILE.dbf [TAG] [--deleted]\n"
    "       vyrlume-db import FILE.dbf FILE.csv\n"
    "       vyrlume-db delete FILE.dbf RECNO...\n"
    "       vyrlume-db recall FILE.dbf RECNO...\n"
    "       vyrlume-db find FILE.dbf TEXT\n"
    "       vyrlume-db import-orbits VyrOrbs.dbf ELEMENTS.txt\n"
    "RECNO is a record number or a range FIRST-LAST. export writes the records as CSV\n"
    "(RFC 4180, UTF-8) to standard output, in record order or in the tag's order, deleted\n"
    "records only with --deleted (marked \"*\" in a first column); import reads such a file,\n"
    "its header row naming the fields in any order, and adds all its rows or none; a number\n"
    "must fit its field's width and decimals as it is (it is not rounded).\n"
    "The tables hold their texts in code page 437. import-orbits reads comet or minor-planet\n"
    "elements in the Minor Planet Center's one-line formats into the orbit table (made\n"
    "with its index when missing); a file with a line it refuses is not imported at all.\n";

// An argument refused: what and why on standard error, then the usage.
int refuse(const std::string& what) {
  std::fprintf(stderr, "vyrlume-db: %s\n%s", what.c_str(), kUsage);
  return 2;
}

// Reports the engine's last error from the context: its name, number and text after the words
// given. It returns the status 1, so that a verb can end with "return failed(...)". The context
// must still hold the error, so nothing may clear errorCode between the failing call and this one.
int failed(const Context& ctx, const std::string& what) {
  std::fprintf(stderr, "vyrlume-db: %s: %s (%d) %s\n", what.c_str(), errorName(ctx.errorCode), ctx.errorCode,
               ctx.errorText.c_str());
  return 1;
}

// A failure that is not the engine's, in words.
int failedBecause(const std::string& what) {
  std::fprintf(stderr, "vyrlume-db: %s\n", what.c_str());
  return 1;
}

// A template because the program's tag lists need not share one type; an element only has to offer
// name, key, filter, unique and descending. The texts are copied into strings that the TagDef list
// owns.
template <typename Tags>
std::vector<TagDef> defsOf(const Tags& tags) {
  std::vector<TagDef> defs;
  for (const auto& t : tags)
    defs.push_back(TagDef{std::string(t.name), std::string(t.key), std::string(t.filter), t.unique, t.descending});
  return defs;
}

// The program's own tag list for one of its tables, by base name.
bool programTags(const std::string& path, std::vector<TagDef>& defs) {
  const std::string base = upperCase(baseName(path));
  if (base == "VYRDATA") defs = defsOf(vyr::ObjectTags);
  else if (base == "VYRLOGF") defs = defsOf(vyr::LogTags);
  else return false;
  return true;
}

// Prints the table's header and fields first and then tries the index, so a table without a usable
// index still shows everything else.
int info(Table& t, Context& ctx) {
  std::printf("file: %s\n", t.path().c_str());
  std::printf("version: 0x%02X\n", t.version());
  std::printf("records: %ld\n", d4recCount(t));
  std::printf("header length: %d\n", t.headerLength());
  std::printf("record length: %d\n", t.recordLength());
  std::printf("production index: %s\n", t.productionFlag() ? "yes" : "no");
  if (!ctx.notice.empty()) std::printf("notice: %s\n", ctx.notice.c_str());
  std::printf("fields: %d\n", d4numFields(t));
  // d4fieldJ counts the fields from 1, so the loop runs up to and including d4numFields.
  for (int i = 1; i <= d4numFields(t); ++i) {
    const Field* f = d4fieldJ(t, i);
    std::printf("  %-10s %c %3d %2d\n", f4name(*f), f4type(*f), f4len(*f), f4decimals(*f));
  }
  // Cleared so that the code printed below, if the index does not open, comes from i4open and not
  // from something earlier.
  ctx.errorCode = 0;
  Index* index = i4open(t);
  // For this verb an index that does not open is something to show, not a failure, so the status
  // stays 0.
  if (!index) {
    std::printf("index: none (%s %s)\n", errorName(ctx.errorCode), ctx.errorText.c_str());
    return 0;
  }
  std::printf("index: %s, block size %d, %u pages, %zu tags\n", index->path().c_str(), index->blockSize(),
              index->filePages(), index->tags().size());
  for (const auto& tag : index->tags()) {
    long keys = 0;
    // The keys are counted by going through the tag's entries. If that ends with a negative
    // result, the line is still printed with the count reached and the word "(damaged)".
    const int rc = index->forEach(*tag, [&](const uint8_t*, long) {
      ++keys;
      return true;
    });
    std::printf("  tag %-10s key \"%s\" filter \"%s\" type %c length %d%s%s keys %ld%s\n", tag->name.c_str(),
                tag->keyExpr.c_str(), tag->filterExpr.c_str(), tag->keyType, tag->keyLen,
                tag->unique ? " unique" : "", tag->descending ? " descending" : "", keys,
                rc < 0 ? " (damaged)" : "");
  }
  return 0;
}

// Entries go to standard output as they are visited, while problems are collected and written to
// standard error afterwards, so the list stays usable as input for other tools. The status is 1
// both when the walk breaks off and when it finishes but has met problems.
int walk(Table& t, Context& ctx, const char* tagName) {
  if (!i4open(t)) return failed(ctx, "index");
  Tag* tag = d4tag(t, tagName);
  if (!tag) return failed(ctx, "tag");
  std::vector<std::string> problems;
  const int rc = tag->index->forEach(
      *tag,
      [&](const uint8_t* key, long recno) {
        std::printf("%s\t%ld\n", tag->keyText(key).c_str(), recno);
        return true;
      },
      [&](const std::string& what) { problems.push_back(what); });
  for (const auto& p : problems) std::fprintf(stderr, "vyrlume-db: walk: %s: %s\n", tag->index->path().c_str(), p.c_str());
  if (rc < 0) return failed(ctx, "walk");
  return problems.empty() ? 0 : 1;
}

int seek(Table& t, Context& ctx, const char* tagName, const char* text) {
  if (!i4open(t)) return failed(ctx, "index");
  Tag* tag = d4tag(t, tagName);
  if (!tag) return failed(ctx, "tag");
  // d4seek is given no tag, so the one to search must be selected on the table first.
  d4tagSelect(t, tag);
  const int rc = d4seek(t, text);
  if (rc < 0) return failed(ctx, "seek");
  // Only a negative result is a failure; "not found" results are printed as they come. At r4eof no
  // record was reached, so 0 stands in its place, a number no record has.
  std::printf("%d\t%ld\n", rc, rc == r4eof ? 0L : d4recno(t));
  return 0;
}

// One line for a checked thing ("ok" or "BAD", what, the counts), then its problems and notes.
bool report(const std::string& what, const Findings& f, const std::string& counts) {
  std::printf("%s %s: %s, %ld problems", f.problems ? "BAD" : "ok", what.c_str(), counts.c_str(), f.problems);
  if (f.noteCount) std::printf(", %ld notes", f.noteCount);
  std::printf("\n");
  for (const auto& d : f.details) std::printf("    %s\n", d.c_str());
  for (const auto& n : f.notes) std::printf("    note: %s\n", n.c_str());
  return f.problems == 0;
}

// The table is checked and reported before the index is opened, so its findings are printed even
// when the index is missing or does not open, which ends the verb with status 1.
int verify(Table& t, Context& ctx) {
  bool ok = report("table " + t.path(), verifyTable(t), std::to_string(d4recCount(t)) + " records");
  if (!i4open(t)) return failed(ctx, "index");
  std::printf("index %s\n", t.index()->path().c_str());
  // report stands before "&& ok" on purpose: the other way round, the first bad tag would keep the
  // lines of all later tags from being printed.
  for (const auto& c : verifyIndex(t))
    ok = report(c.tag, c, std::to_string(c.keys) + " keys, " + std::to_string(c.expected) + " expected") && ok;
  return ok ? 0 : 1;
}

// Takes the tag definitions and block size from the present index if it opens, and otherwise from
// the program's own lists with a block size of 1024. The definitions have to be read out before
// i4create, which builds the new index from them.
int reindex(Table& t, Context& ctx) {
  std::vector<TagDef> defs;
  int blockSize = 1024;
  ctx.errorCode = 0;
  const bool reportWas = ctx.reportToStdout;
  // The open may fail here without harm, since a missing index is one of the cases this verb
  // handles, so the engine's own message is held back for this call and the setting restored after
  // it.
  ctx.reportToStdout = false;
  Index* index = i4open(t);
  ctx.reportToStdout = reportWas;
  if (index) {
    defs = index->tagDefs();
    blockSize = index->blockSize();
  } else if (!programTags(t.path(), defs)) {
    // errorCode still holds the reason i4open failed, which is what failed prints here.
    return failed(ctx, "index (and the table is not one of the program's, so its tags are unknown)");
  }
  // Drops the code left by a failed i4open, so that an error reported below belongs to i4create.
  ctx.errorCode = 0;
  if (!i4create(t, defs, blockSize)) return failed(ctx, "reindex");
  std::printf("%s: %zu tags rebuilt from %ld records\n", t.index()->path().c_str(), defs.size(), d4recCount(t));
  return 0;
}

// The index a change must keep: opened when its file is there. False (after saying so) when
// the file is there but does not open: the change would leave it behind the records.
bool indexToKeep(Table& t, Context& ctx, const std::string& verb) {
  // Whether the file exists is asked only after the open has failed. A table without an index file
  // may be changed, as there is nothing to keep in step; the code left by the failed open is then
  // cleared.
  if (i4open(t) || !fileExists(productionIndexPath(t.path()))) {
    ctx.errorCode = 0;
    return true;
  }
  failed(ctx, verb + ": the index cannot be opened, reindex first");
  return false;
}

int pack(Table& t, Context& ctx) {
  // Taken before packing, because the number removed is the difference: 100 records before and 97
  // after give 3 removed.
  const long before = d4recCount(t);
  if (!indexToKeep(t, ctx, "pack")) return 1;
  if (d4pack(t) != 0) return failed(ctx, "pack");
  std::printf("%s: %ld records, %ld removed\n", t.path().c_str(), d4recCount(t), before - d4recCount(t));
  return 0;
}

// "7" or "3-9" as the first and last record number; false for anything else.
bool recordRange(const std::string& arg, long& first, long& last) {
  const auto number = [](const std::string& s, long& v) {
    // The length is checked before the conversion, which keeps overlong digit strings away from
    // strtol. Signs, blanks and the empty text are refused as well, and so is 0, since records
    // count from 1.
    if (s.empty() || s.size() > 10 || s.find_first_not_of("0123456789") != std::string::npos) return false;
    v = std::strtol(s.c_str(), nullptr, 10);
    return v >= 1;
  };
  // Split at the first dash: "3-9" gives 3 and 9, "7" gives 7 twice. "-5" fails on its empty first
  // part, "3-9-12" on the dash left in the second, and "9-3" because it runs backwards.
  const auto dash = arg.find('-');
  if (dash == std::string::npos) return number(arg, first) && number(arg, last);
  return number(arg.substr(0, dash), first) && number(arg.substr(dash + 1), last) && first <= last;
}

int mark(Table& t, Context& ctx, const std::vector<std::string>& args, bool deleted) {
  const std::string verb = deleted ? "delete" : "recall";
  std::set<long> records;
  for (const auto& a : args) {
    long first = 0, last = 0;
    recordRange(a, first, last);
    if (last > d4recCount(t))
      return refuse(verb + ": " + a + ": " + t.path() + " has " + std::to_string(d4recCount(t)) + " records");
    for (long r = first; r <= last; ++r) records.insert(r);
  }
  if (!indexToKeep(t, ctx, verb)) return 1;
  // All of the records in one change: marked all, or (after a failure or a crash) none.
  if (d4changeStart(t) != 0) return failed(ctx, verb);
  long changed = 0;
  for (const long r : records) {
    int rc = d4go(t, r);
    if (rc == 0 && d4deleted(t) == deleted) continue;
    if (rc == 0) {
      if (deleted) d4delete(t);
      else d4recall(t);
      rc = d4write(t, r);
    }
    if (rc != 0) {
      const Context failure = ctx;
      d4changeAbandon(t);
      return failed(failure, verb + " (no record was changed)");
    }
    ++changed;
  }
  if (d4changeCommit(t) != 0) return failed(ctx, verb + " (no record was changed)");
  std::printf("%s: %ld records %s, %ld were already\n", t.path().c_str(), changed, deleted ? "marked deleted" : "recalled",
              static_cast<long>(records.size()) - changed);
  return 0;
}

// Export and import convert texts by code page 437 alone, so a table that names another page is
// turned down before any value is converted. A table that names none is accepted.
bool codePageKnown(const Table& t, const std::string& verb) {
  if (vyr::dbtool::isCodePage437(t.languageDriver())) return true;
  char hex[8];
  std::snprintf(hex, sizeof hex, "0x%02X", t.languageDriver());
  failedBecause(verb + ": " + t.path() + ": its language driver " + hex + " names a code page other than 437");
  return false;
}

// Fixes the order of the records first, then writes a header row of field names and one row per
// record. With a tag, only records that have an entry in it are written.
int exportCsv(Table& t, Context& ctx, const std::string* tagName, bool withDeleted) {
  if (!codePageKnown(t, "export")) return 1;
  std::vector<long> order;
  if (tagName) {
    if (!i4open(t)) return failed(ctx, "export: index");
    Tag* tag = d4tag(t, *tagName);
    if (!tag) return failed(ctx, "export: tag");
    // The whole tag is read before any output, so one that cannot be walked to its end fails
    // without leaving half a file.
    if (tag->index->forEach(*tag, [&](const uint8_t*, long r) {
          order.push_back(r);
          return true;
        }) < 0)
      return failed(ctx, "export: tag " + tag->name);
  } else {
    for (long r = 1; r <= d4recCount(t); ++r) order.push_back(r);
  }
  std::vector<std::string> row;
  if (withDeleted) row.push_back("*");
  for (const auto& f : t.fields()) row.push_back(f->info.name);
  std::string out = csvRow(row);
  for (const long r : order) {
    const char* record = d4scan(t, r);
    if (!record) return failed(ctx, "export: record " + std::to_string(r));
    // Byte 0 of a record is its deletion mark, "*" when deleted; the fields follow at their
    // offsets.
    const bool deleted = record[0] == '*';
    if (deleted && !withDeleted) continue;
    row.clear();
    if (withDeleted) row.push_back(deleted ? "*" : "");
    for (const auto& f : t.fields())
      row.push_back(vyr::dbtool::exportValue(f->info, std::string_view(record + f->info.offset, static_cast<size_t>(f->info.width))));
    out += csvRow(row);
    // Rows are gathered and written in pieces of a little over 64 KiB, so memory does not grow
    // with the size of the table. What is left goes out after the loop.
    if (out.size() > 1 << 16) {
      std::fwrite(out.data(), 1, out.size(), stdout);
      out.clear();
    }
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  return std::fflush(stdout) == 0 ? 0 : failedBecause("export: standard output cannot be written");
}

// The live records whose DNAME1, DNAME2 or DCOMON match text (db/namesearch.h), the best
// first, every one of them.
int find(Table& t, Context& ctx, const std::string& text) {
  const Field* fields[3] = {d4field(t, "DNAME1"), d4field(t, "DNAME2"), d4field(t, "DCOMON")};
  for (const Field* f : fields)
    if (!f) return failedBecause("find: " + t.path() + " has no DNAME1, DNAME2 and DCOMON fields");
  // The records' names, read once; a deleted record has none.
  struct Names {
    long recno;
    std::string text[3];
  };
  std::vector<Names> all;
  for (long r = 1; r <= d4recCount(t); ++r) {
    const char* record = d4scan(t, r);
    if (!record) return failed(ctx, "find: record " + std::to_string(r));
    Names n{r, {}};
    if (record[0] != '*')
      for (int i = 0; i < 3; ++i)
        n.text[i].assign(record + fields[i]->info.offset, static_cast<size_t>(fields[i]->info.width));
    all.push_back(std::move(n));
  }
  const auto hits = vyr::db::findByName(
      all.size(), [&](size_t i) { return vyr::db::ObjectNames{all[i].text[0], all[i].text[1], all[i].text[2]}; },
      vyr::db::foldName(text), all.size());
  for (const auto& h : hits) {
    const Names& n = all[h.index];
    std::printf("%ld", n.recno);
    for (int i = 0; i < 3; ++i) std::printf("\t%s", vyr::dbtool::exportValue(fields[i]->info, n.text[i]).c_str());
    std::printf("\n");
  }
  return std::fflush(stdout) == 0 ? 0 : failedBecause("find: standard output cannot be written");
}

int importCsv(Table& t, Context& ctx, const std::string& csvPath) {
  const auto refused = [&](const std::string& why) { return failedBecause("import: " + csvPath + " " + why + "; nothing was imported"); };
  std::ifstream in(csvPath, std::ios::binary);
  if (!in) return failedBecause("import: " + csvPath + ": cannot be read (" + std::strerror(errno) + ")");
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!codePageKnown(t, "import")) return 1;
  std::vector<vyr::dbtool::CsvRow> rows;
  std::string error;
  if (!vyr::dbtool::parseCsv(text, rows, error)) return refused(error);
  if (rows.empty()) return refused("has no header row");
  // The header row: a field of the table for each column (any case, any order), or "*" for
  // the deletion mark.
  std::vector<const FieldInfo*> columns;
  std::set<std::string> named;
  for (size_t c = 0; c < rows[0].fields.size(); ++c) {
    std::string name = rows[0].fields[c];
    while (!name.empty() && name.back() == ' ') name.pop_back();
    while (!name.empty() && name.front() == ' ') name.erase(0, 1);
    name = upperCase(name);
    const FieldInfo* field = nullptr;
    for (const auto& f : t.fields())
      if (f->info.name == name) field = &f->info;
    const std::string where = "row " + std::to_string(rows[0].number) + ", column " + std::to_string(c + 1);
    if (!field && name != "*") return refused(where + ": " + vyr::dbtool::quotedValue(rows[0].fields[c]) + " is not a field of the table");
    if (!named.insert(name).second) return refused(where + ": " + name + " is named a second time");
    columns.push_back(field);
  }
  std::vector<std::string> records;
  for (size_t i = 1; i < rows.size(); ++i) {
    const auto& row = rows[i];
    const std::string where = "row " + std::to_string(row.number);
    if (row.fields.size() != columns.size())
      return refused(where + " has " + std::to_string(row.fields.size()) + " fields, the header " + std::to_string(columns.size()));
    std::string record(static_cast<size_t>(t.recordLength()), ' ');
    for (size_t c = 0; c < columns.size(); ++c) {
      const std::string& value = row.fields[c];
      if (!columns[c]) {
        if (value != "" && value != "*")
          return refused(where + ", column *: " + vyr::dbtool::quotedValue(value) + " is not a deletion mark (* or nothing)");
        record[0] = value.empty() ? ' ' : '*';
        continue;
      }
      std::string stored, why;
      if (!vyr::dbtool::importValue(*columns[c], value, stored, why)) return refused(where + ", field " + columns[c]->name + ": " + why);
      record.replace(static_cast<size_t>(columns[c]->offset), stored.size(), stored);
    }
    records.push_back(std::move(record));
  }
  if (!indexToKeep(t, ctx, "import")) return 1;
  // One change: after a failure it is undone at once, or by the next open of the table.
  if (d4appendAll(t, records) != 0) return failed(ctx, "import (nothing was imported)");
  std::printf("%s: %zu records added, %ld in all\n", t.path().c_str(), records.size(), d4recCount(t));
  return 0;
}

// What main needs to check a command line before any file is opened. The counts leave out
// FILE.dbf, which every verb takes.
struct Verb {
  const char* name;
  const char* takes;  // its arguments, for messages
  size_t least, most;  // arguments after FILE.dbf (most: SIZE_MAX for any number)
  bool readsOnly;     // opens the table shared with other readers
};

constexpr Verb kVerbs[] = {
    {"info", "FILE.dbf", 0, 0, true},
    {"walk", "FILE.dbf TAG", 1, 1, true},
    {"seek", "FILE.dbf TAG TEXT", 2, 2, true},
    {"verify", "FILE.dbf", 0, 0, true},
    {"reindex", "FILE.dbf", 0, 0, false},
    {"pack", "FILE.dbf", 0, 0, false},
    {"export", "FILE.dbf [TAG] [--deleted]", 0, 1, true},
    {"import", "FILE.dbf FILE.csv", 1, 1, false},
    {"delete", "FILE.dbf RECNO...", 1, SIZE_MAX, false},
    {"recall", "FILE.dbf RECNO...", 1, SIZE_MAX, false},
    {"find", "FILE.dbf TEXT", 1, 1, true},
    {"import-orbits", "VyrOrbs.dbf ELEMENTS.txt", 1, 1, false},
};

// The orbit table opens itself: the whole element file is read and checked first.
int importOrbitFile(const std::string& table, const std::string& elements) {
  std::ifstream in(elements, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "vyrlume-db: import-orbits: cannot read %s\n", elements.c_str());
    return 1;
  }
  std::ostringstream text;
  text << in.rdbuf();
  const vyr::db::OrbitImport r = vyr::db::importOrbits(table, text.str());
  for (const auto& e : r.errors)
    std::fprintf(stderr, "vyrlume-db: import-orbits: %s line %d: %s\n", elements.c_str(), e.line, e.reason.c_str());
  if (!r.errors.empty()) {
    std::fprintf(stderr, "vyrlume-db: import-orbits: nothing imported\n");
    return 1;
  }
  if (!r.failure.empty()) {
    std::fprintf(stderr, "vyrlume-db: import-orbits: %s; nothing imported\n", r.failure.c_str());
    return 1;
  }
  std::printf("%s: %d bodies added, %d of them replacing older elements\n", table.c_str(), r.added, r.replaced);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> all(argv + 1, argv + argc);
  for (const auto& a : all)
    if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      std::fputs(vyr::dbtool::kOalUsage, stdout);
      return 0;
    }
  if (all.empty()) return refuse("which verb? none was given");
  if (all[0] == "oal-export" || all[0] == "oal-import") return vyr::dbtool::runOalVerb(all, argv[0]);
  const Verb* verb = nullptr;
  for (const auto& v : kVerbs)
    if (all[0] == v.name) verb = &v;
  if (!verb) return refuse(all[0] + ": not a verb of vyrlume-db");
  const std::string name = verb->name;
  // Options begin with "--" (a seek's text is taken as it is).
  std::vector<std::string> args;
  bool withDeleted = false;
  for (size_t i = 1; i < all.size(); ++i) {
    if (name == "seek" || name == "find" || all[i].rfind("--", 0) != 0) args.push_back(all[i]);
    else if (name == "export" && all[i] == "--deleted") withDeleted = true;
    else return refuse(name + ": " + all[i] + ": not an option" + (name == "export" ? " (export takes --deleted)" : " of this verb"));
  }
  if (args.size() < 1 + verb->least) return refuse(name + ": needs " + verb->takes);
  if (args.size() - 1 > verb->most)
    return refuse(name + ": " + args[1 + verb->most] + ": one argument too many (" + name + " takes " + verb->takes + ")");
  const std::vector<std::string> rest(args.begin() + 1, args.end());
  if (name == "delete" || name == "recall")
    for (const auto& a : rest) {
      long first = 0, last = 0;
      if (!recordRange(a, first, last)) return refuse(name + ": " + a + ": not a record number or a range FIRST-LAST");
    }

  if (name == "import-orbits") return importOrbitFile(args[0], rest[0]);

  Context ctx;
  code4init(ctx);
  ctx.reportToStdout = false;
  // The verbs that only read share the table with other readers and with the program; the
  // others have it to themselves from start to end, and are refused while another program
  // has it open.
  ctx.readOnly = verb->readsOnly;
  ctx.holdExclusive = !verb->readsOnly;
  auto table = d4open(ctx, args[0]);
  if (!table) return failed(ctx, "open");
  int rc;
  if (name == "info") rc = info(*table, ctx);
  else if (name == "walk") rc = walk(*table, ctx, rest[0].c_str());
  else if (name == "seek") rc = seek(*table, ctx, rest[0].c_str(), rest[1].c_str());
  else if (name == "verify") rc = verify(*table, ctx);
  else if (name == "reindex") rc = reindex(*table, ctx);
  else if (name == "pack") rc = pack(*table, ctx);
  else if (name == "export") rc = exportCsv(*table, ctx, rest.empty() ? nullptr : &rest[0], withDeleted);
  else if (name == "import") rc = importCsv(*table, ctx, rest[0]);
  else if (name == "find") rc = find(*table, ctx, rest[0]);
  else rc = mark(*table, ctx, rest, name == "delete");
  if (d4close(table) != 0 && rc == 0) rc = failed(ctx, "close");
  return rc;
}
