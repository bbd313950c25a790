// vyrlume-db: inspects and maintains dBASE IV tables with the program's own engine.
//
//   vyrlume-db info FILE.dbf            header, fields, and each tag of the production index
//   vyrlume-db walk FILE.dbf TAG        key <tab> record number, one line per entry in tag order
//   vyrlume-db seek FILE.dbf TAG TEXT   seek result code and the record reached
//   vyrlume-db verify FILE.dbf          checks every tag against the records; exit 1 on a mismatch
//   vyrlume-db reindex FILE.dbf         rebuilds the .mdx (from the program's tag lists if missing)
//   vyrlume-db pack FILE.dbf            removes the records marked deleted
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "db/tabletags.h"
#include "db/xbase/fileio.h"
#include "db/xbase/verify.h"
#include "db/xbase/xbase.h"

namespace {

using namespace vyr::xbase;

int usage() {
  std::fprintf(stderr,
               "usage: vyrlume-db info FILE.dbf\n"
               "       vyrlume-db walk FILE.dbf TAG\n"
               "       vyrlume-db seek FILE.dbf TAG TEXT\n"
               "       vyrlume-db verify FILE.dbf\n"
               "       vyrlume-db reindex FILE.dbf\n"
               "       vyrlume-db pack FILE.dbf\n");
  return 2;
}

int failed(const Context& ctx, const char* what) {
  std::fprintf(stderr, "vyrlume-db: %s: %s (%d) %s\n", what, errorName(ctx.errorCode), ctx.errorCode,
               ctx.errorText.c_str());
  return 1;
}

std::string baseUpper(const std::string& path) {
  std::string b = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
  const auto dot = b.rfind('.');
  if (dot != std::string::npos) b.resize(dot);
  for (auto& c : b) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return b;
}

template <typename Tags>
std::vector<TagDef> defsOf(const Tags& tags) {
  std::vector<TagDef> defs;
  for (const auto& t : tags)
    defs.push_back(TagDef{std::string(t.name), std::string(t.key), std::string(t.filter), t.unique, t.descending});
  return defs;
}

// The program's own tag list for one of its tables, by base name.
bool programTags(const std::string& path, std::vector<TagDef>& defs) {
  const std::string base = baseUpper(path);
  if (base == "VYRDATA") defs = defsOf(vyr::ObjectTags);
  else if (base == "VYRLOGF") defs = defsOf(vyr::LogTags);
  else return false;
  return true;
}

int info(Table& t, Context& ctx) {
  std::printf("file: %s\n", t.path().c_str());
  std::printf("version: 0x%02X\n", t.version());
  std::printf("records: %ld\n", d4recCount(t));
  std::printf("header length: %d\n", t.headerLength());
  std::printf("record length: %d\n", t.recordLength());
  std::printf("production index: %s\n", t.productionFlag() ? "yes" : "no");
  if (!ctx.notice.empty()) std::printf("notice: %s\n", ctx.notice.c_str());
  std::printf("fields: %d\n", d4numFields(t));
  for (int i = 1; i <= d4numFields(t); ++i) {
    const Field* f = d4fieldJ(t, i);
    std::printf("  %-10s %c %3d %2d\n", f4name(*f), f4type(*f), f4len(*f), f4decimals(*f));
  }
  ctx.errorCode = 0;
  Index* index = i4open(t);
  if (!index) {
    std::printf("index: none (%s %s)\n", errorName(ctx.errorCode), ctx.errorText.c_str());
    return 0;
  }
  std::printf("index: %s, block size %d, %u pages, %zu tags\n", index->path().c_str(), index->blockSize(),
              index->filePages(), index->tags().size());
  for (const auto& tag : index->tags()) {
    long keys = 0;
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
  d4tagSelect(t, tag);
  const int rc = d4seek(t, text);
  if (rc < 0) return failed(ctx, "seek");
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

int verify(Table& t, Context& ctx) {
  bool ok = report("table " + t.path(), verifyTable(t), std::to_string(d4recCount(t)) + " records");
  if (!i4open(t)) return failed(ctx, "index");
  std::printf("index %s\n", t.index()->path().c_str());
  for (const auto& c : verifyIndex(t))
    ok = report(c.tag, c, std::to_string(c.keys) + " keys, " + std::to_string(c.expected) + " expected") && ok;
  return ok ? 0 : 1;
}

int reindex(Table& t, Context& ctx) {
  std::vector<TagDef> defs;
  int blockSize = 1024;
  ctx.errorCode = 0;
  const bool reportWas = ctx.reportToStdout;
  ctx.reportToStdout = false;
  Index* index = i4open(t);
  ctx.reportToStdout = reportWas;
  if (index) {
    defs = index->tagDefs();
    blockSize = index->blockSize();
  } else if (!programTags(t.path(), defs)) {
    return failed(ctx, "index (and the table is not one of the program's, so its tags are unknown)");
  }
  ctx.errorCode = 0;
  if (!i4create(t, defs, blockSize)) return failed(ctx, "reindex");
  std::printf("%s: %zu tags rebuilt from %ld records\n", t.index()->path().c_str(), defs.size(), d4recCount(t));
  return 0;
}

int pack(Table& t, Context& ctx) {
  const long before = d4recCount(t);
  // An index that opens is rebuilt with the table. One that exists but does not open would
  // no longer match the renumbered records, so the pack waits for a reindex.
  if (!i4open(t) && ctx.errorCode != e4open)
    return failed(ctx, "pack: the index cannot be opened; reindex first");
  if (!t.index() && fileExists(productionIndexPath(t.path())))
    return failed(ctx, "pack: the index is in use or cannot be read; reindex first");
  ctx.errorCode = 0;
  if (d4pack(t) != 0) return failed(ctx, "pack");
  std::printf("%s: %ld records, %ld removed\n", t.path().c_str(), d4recCount(t), before - d4recCount(t));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return usage();
  const std::string cmd = argv[1];
  Context ctx;
  code4init(ctx);
  ctx.reportToStdout = false;
  // The verbs that only read share the table with other readers (the program's loader, other
  // runs of this tool); the others have it to themselves.
  ctx.readOnly = cmd == "info" || cmd == "walk" || cmd == "seek" || cmd == "verify";
  auto table = d4open(ctx, argv[2]);
  if (!table) return failed(ctx, "open");
  int rc;
  if (cmd == "info" && argc == 3) rc = info(*table, ctx);
  else if (cmd == "walk" && argc == 4) rc = walk(*table, ctx, argv[3]);
  else if (cmd == "seek" && argc == 5) rc = seek(*table, ctx, argv[3], argv[4]);
  else if (cmd == "verify" && argc == 3) rc = verify(*table, ctx);
  else if (cmd == "reindex" && argc == 3) rc = reindex(*table, ctx);
  else if (cmd == "pack" && argc == 3) rc = pack(*table, ctx);
  else rc = usage();
  if (d4close(table) != 0 && rc == 0) rc = failed(ctx, "close");
  return rc;
}
