// vyrlume-db over real files: its listings, its exit codes and its error reports.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <functional>

#include "support/crashpoint.h"
#include "testutil.h"

namespace {

using namespace xbtest;

struct Result {
  int exitCode = -1;
  std::string out;  // standard output
  std::string err;  // standard error
};

Result tool(const std::string& args, const ScratchDir& dir) {
  const std::string errFile = dir.path("stderr.txt");
  const std::string cmd = std::string(VYR_BINARY_DIR) + "/bin/vyrlume-db " + args + " 2>" + errFile;
  Result r;
  FILE* p = popen(cmd.c_str(), "r");
  char buf[4096];
  while (p && fgets(buf, sizeof buf, p)) r.out += buf;
  const int status = p ? pclose(p) : -1;
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  const auto e = readBytes(errFile);
  r.err.assign(e.begin(), e.end());
  return r;
}

std::string pad(const std::string& s) { return s + std::string(s.size() < 10 ? 10 - s.size() : 0, ' '); }

int lines(const std::string& s) { return static_cast<int>(std::count(s.begin(), s.end(), '\n')); }

TEST(Tool, InspectsAForeignTable) {
  ScratchDir dir;
  fs::copy_file(samplePath("INCR.DBF"), dir.path("INCR.DBF"));
  fs::copy_file(samplePath("INCR.MDX"), dir.path("INCR.MDX"));
  const std::string dbf = dir.path("INCR.DBF");
  Result r = tool("info " + dbf, dir);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("records: 320"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("DNAME1     C  18  0"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("tag DNAME2     key \"DNAME2\" filter \".NOT. DELETED() .AND. (SUBSTR(DNAME2,1,1)<>\" \")\" "
                       "type C length 18 keys 158"),
            std::string::npos)
      << r.out;
  r = tool("walk " + dbf + " DRA", dir);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(lines(r.out), 281);
  EXPECT_EQ(r.out.substr(0, r.out.find('\n')), "00 06 17.9+05 23 25\t130");
  r = tool("seek " + dbf + " DNAME1 Gik", dir);
  EXPECT_EQ(r.out, "0\t19\n");
  r = tool("seek " + dbf + " DNAME1 zz", dir);
  EXPECT_EQ(r.out, "3\t0\n");
  r = tool("verify " + dbf, dir);
  EXPECT_EQ(r.exitCode, 0) << r.out;
  EXPECT_EQ(lines(r.out), 5);  // the table, the index, three tags
  // A record changed behind the index's back is found.
  auto b = readBytes(dbf);
  const size_t rec19 = le16At(b, 8) + 18u * le16At(b, 10);
  b[rec19 + 1] = 'A';
  writeBytes(dbf, b);
  r = tool("verify " + dbf, dir);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.out.find("BAD DNAME1"), std::string::npos) << r.out;
  // reindex rebuilds from the tags the .mdx holds, then all agree; pack removes the deleted.
  r = tool("reindex " + dbf, dir);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(tool("verify " + dbf, dir).exitCode, 0);
  r = tool("pack " + dbf, dir);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("281 records, 39 removed"), std::string::npos) << r.out;
  EXPECT_EQ(tool("verify " + dbf, dir).exitCode, 0);
}

TEST(Tool, ReindexBuildsTheProgramsTagsWhenTheIndexIsMissing) {
  ScratchDir dir;
  {
    Context ctx = quietContext();
    auto t = d4create(ctx, dir.path("VyrData.dbf"), objectFieldDefs());
    ASSERT_EQ(appendRecord(*t, {"M 31", "NGC 224"}), 0);
    auto l = d4create(ctx, dir.path("VyrLogf.dbf"), logFieldDefs());
    ASSERT_EQ(appendRecord(*l, {"M 31", "240105"}), 0);
    auto o = d4create(ctx, dir.path("Other.dbf"), objectFieldDefs());
  }
  Result r = tool("reindex " + dir.path("VyrData.dbf"), dir);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  r = tool("info " + dir.path("VyrData.dbf"), dir);
  for (const auto& tag : vyr::ObjectTags)
    EXPECT_NE(r.out.find("tag " + pad(std::string(tag.name)) + " key \"" + std::string(tag.key) + "\""), std::string::npos)
        << r.out;
  EXPECT_EQ(tool("reindex " + dir.path("VyrLogf.dbf"), dir).exitCode, 0);
  EXPECT_NE(tool("info " + dir.path("VyrLogf.dbf"), dir).out.find("tag OBHER      key \"OBG+OBHER+OBT\""), std::string::npos);
  // A table that is not one of the program's has no tag list to fall back on.
  r = tool("reindex " + dir.path("Other.dbf"), dir);
  EXPECT_NE(r.exitCode, 0);
  EXPECT_NE(r.err.find("not one of the program's"), std::string::npos) << r.err;
}

// The verbs that only read share a table that another program holds, reading or writing (as
// the program does while it runs); the verbs that write have it alone, so they are refused
// while it is held, saying so.
TEST(Tool, ReadingVerbsShareTheTable) {
  ScratchDir dir;
  fs::copy_file(samplePath("INCR.DBF"), dir.path("INCR.DBF"));
  fs::copy_file(samplePath("INCR.MDX"), dir.path("INCR.MDX"));
  const std::string dbf = dir.path("INCR.DBF");
  for (const bool holderReads : {true, false}) {
    Context ctx = quietContext();
    ctx.readOnly = holderReads;
    auto held = d4open(ctx, dbf);
    ASSERT_TRUE(held);
    ASSERT_NE(i4open(*held), nullptr);
    for (const std::string& verb : {"info " + dbf, "walk " + dbf + " DNAME1", "seek " + dbf + " DNAME1 Gik", "verify " + dbf,
                                    "export " + dbf})
      EXPECT_EQ(tool(verb, dir).exitCode, 0) << verb << " " << holderReads;
    const Result r = tool("pack " + dbf, dir);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("in use by another program"), std::string::npos) << r.err;
  }
}

TEST(Tool, ErrorsGoToStandardError) {
  ScratchDir dir;
  const std::string misc = samplePath("MISC.DBF");
  struct Case {
    std::string args;
    int exitCode;
    const char* message;  // the first line on standard error
  } cases[] = {
      {"info " + dir.path("missing.dbf"), 1, "vyrlume-db: open: e4open (-60) "},
      {"walk " + misc + " NOSUCH", 1, "vyrlume-db: tag: e4tag (-220) "},
      {"frobnicate " + misc, 2, "vyrlume-db: frobnicate: not a verb of vyrlume-db"},
      {"", 2, "vyrlume-db: which verb? none was given"},
      {"walk " + misc, 2, "vyrlume-db: walk: needs FILE.dbf TAG"},
      {"info " + misc + " extra", 2, "vyrlume-db: info: extra: one argument too many (info takes FILE.dbf)"},
      {"export " + misc + " --all", 2, "vyrlume-db: export: --all: not an option (export takes --deleted)"},
      {"verify " + misc + " --deleted", 2, "vyrlume-db: verify: --deleted: not an option of this verb"},
      {"delete " + misc + " 3-1", 2, "vyrlume-db: delete: 3-1: not a record number or a range FIRST-LAST"},
      {"recall " + misc + " x", 2, "vyrlume-db: recall: x: not a record number or a range FIRST-LAST"},
      {"import " + misc + " " + dir.path("none.csv"), 1, "vyrlume-db: import: "},
  };
  for (const auto& c : cases) {
    const Result r = tool(c.args, dir);
    EXPECT_EQ(r.exitCode, c.exitCode) << c.args;
    EXPECT_TRUE(r.out.empty()) << c.args;
    EXPECT_EQ(r.err.substr(0, r.err.find('\n')).rfind(c.message, 0), 0u) << c.args << ": " << r.err;
    if (c.exitCode == 2) {
      EXPECT_NE(r.err.find("usage: vyrlume-db"), std::string::npos) << c.args;
    }
  }
  // Help is asked for, not refused: the usage on standard output, status 0.
  for (const std::string& args : {std::string("--help"), std::string("-h"), "walk " + misc + " --help"}) {
    const Result r = tool(args, dir);
    EXPECT_EQ(r.exitCode, 0) << args;
    EXPECT_EQ(r.out.rfind("usage: vyrlume-db info FILE.dbf\n", 0), 0u) << args;
    EXPECT_NE(r.out.find("vyrlume-db import FILE.dbf FILE.csv"), std::string::npos) << args;
    EXPECT_TRUE(r.err.empty()) << args;
  }
}

// A small table with the texts that CSV and the code page make hard: a comma, double quotes,
// a line break, leading blanks, letters outside ASCII; numbers, dates, logicals; a deleted
// record; a tag.
std::string tableToExport(const ScratchDir& dir, const std::string& name) {
  Context ctx = quietContext();
  const std::string path = dir.path(name);
  auto t = d4create(ctx, path, std::vector<FieldDef>{{"NAME", 'C', 12, 0}, {"CODE", 'C', 4, 0}, {"AMOUNT", 'N', 8, 2},
                                                     {"WHEN", 'D', 8, 0}, {"OK", 'L', 1, 0}});
  EXPECT_TRUE(t);
  EXPECT_NE(i4create(*t, std::vector<TagDef>{{"NAME", "NAME", ".NOT. DELETED()", false, false}}), nullptr);
  return path;
}

void fillTableToExport(const std::string& path) {
  Context ctx = quietContext();
  auto t = d4open(ctx, path);
  ASSERT_NE(i4open(*t), nullptr);
  ASSERT_EQ(appendRecord(*t, {"\x8Equator, N", " 31", "  -12.50", "20240105", "T"}), 0);  // 0x8E is Ä
  ASSERT_EQ(appendRecord(*t, {"Say \"hi\""}, true), 0);
  ASSERT_EQ(appendRecord(*t, {"\xAB\xF8 \xF1\nx", "abc", "    0.00", "19991231", "F"}), 0);  // ½° ±
}

TEST(Tool, ExportWritesCsvAndImportReadsItBack) {
  ScratchDir dir;
  const std::string dbf = tableToExport(dir, "T.dbf");
  fillTableToExport(dbf);
  Result r = tool("export " + dbf, dir);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out,
            "NAME,CODE,AMOUNT,WHEN,OK\r\n"
            "\"\xC3\x84quator, N\",\" 31\",-12.50,20240105,T\r\n"
            "\"\xC2\xBD\xC2\xB0 \xC2\xB1\nx\",abc,0.00,19991231,F\r\n");
  const Result all = tool("export " + dbf + " --deleted", dir);
  EXPECT_EQ(all.out,
            "*,NAME,CODE,AMOUNT,WHEN,OK\r\n"
            ",\"\xC3\x84quator, N\",\" 31\",-12.50,20240105,T\r\n"
            "*,\"Say \"\"hi\"\"\",,,,\r\n"
            ",\"\xC2\xBD\xC2\xB0 \xC2\xB1\nx\",abc,0.00,19991231,F\r\n");
  // In the tag's order: "½..." (0xAB) sorts after "Ä..." (0x8E); the deleted record is in no tag.
  EXPECT_EQ(tool("export " + dbf + " NAME", dir).out, r.out);

  // Round trip: into an empty table of the same kind, and out again.
  writeBytes(dir.path("all.csv"), std::vector<uint8_t>(all.out.begin(), all.out.end()));
  const std::string copy = tableToExport(dir, "COPY.dbf");
  r = tool("import " + copy + " " + dir.path("all.csv"), dir);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, copy + ": 3 records added, 3 in all\n");
  EXPECT_EQ(tool("export " + copy + " --deleted", dir).out, all.out);
  EXPECT_EQ(tool("verify " + copy, dir).exitCode, 0);
  // The bytes of the texts are the table's own, code page 437.
  Context ctx = quietContext();
  auto t = d4open(ctx, copy);
  ASSERT_EQ(d4go(*t, 3), 0);
  EXPECT_EQ(f4str(*d4field(*t, "NAME")), "\xAB\xF8 \xF1\nx      ");
  EXPECT_TRUE(d4deleted(*t) == false);
  ASSERT_EQ(d4go(*t, 2), 0);
  EXPECT_TRUE(d4deleted(*t));
}

TEST(Tool, ImportTakesFieldsInAnyOrderAndLeavesTheOthersBlank) {
  ScratchDir dir;
  const std::string dbf = tableToExport(dir, "T.dbf");
  fillTableToExport(dbf);
  // A byte order mark, lower-case names in another order, LF line ends, no end of line last.
  const std::string csv = "\xEF\xBB\xBF" "when,name,amount\n20260301,Lyra,7\n,\"M 57\",\n";
  writeBytes(dir.path("more.csv"), std::vector<uint8_t>(csv.begin(), csv.end()));
  Result r = tool("import " + dbf + " " + dir.path("more.csv"), dir);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(tool("export " + dbf, dir).out,
            "NAME,CODE,AMOUNT,WHEN,OK\r\n"
            "\"\xC3\x84quator, N\",\" 31\",-12.50,20240105,T\r\n"
            "\"\xC2\xBD\xC2\xB0 \xC2\xB1\nx\",abc,0.00,19991231,F\r\n"
            "Lyra,,7.00,20260301,\r\n"
            "M 57,,,,\r\n");
  EXPECT_EQ(tool("verify " + dbf, dir).exitCode, 0);
  EXPECT_EQ(tool("seek " + dbf + " NAME 'M 57'", dir).out, "0\t5\n");
}

// A row that does not fit stops the import before anything is written, naming the row and
// the field; so does a header that names no field of the table.
TEST(Tool, ImportRefusesARowThatDoesNotFit) {
  ScratchDir dir;
  const std::string dbf = tableToExport(dir, "T.dbf");
  fillTableToExport(dbf);
  const auto before = readBytes(dbf), mdx = readBytes(dir.path("T.mdx"));
  struct Case {
    std::string csv;
    std::string says;
  } cases[] = {
      {"NAME\nshort\nthirteen char\n", "row 3, field NAME: \"thirteen char\" has 13 characters, the field holds 12"},
      {"NAME,COLOUR\nVega,blue\n", "row 1, column 2: \"COLOUR\" is not a field of the table"},
      {"NAME,name\nVega,Vega\n", "row 1, column 2: NAME is named a second time"},
      {"NAME,AMOUNT\nVega,1.5\nDeneb,1,5\n", "row 3 has 3 fields, the header 2"},
      {"AMOUNT\n12x\n", "row 2, field AMOUNT: \"12x\" is not a number"},
      {"AMOUNT\n123456789\n", "row 2, field AMOUNT: \"123456789\" does not fit the field's 8 characters with 2 decimals"},
      {"AMOUNT\n" + std::string(400, '9') + "\n",
       "row 2, field AMOUNT: \"" + std::string(40, '9') + "...\" (400 characters) does not fit the field's 8 characters with 2 decimals"},
      {"AMOUNT\n12.345\n", "row 2, field AMOUNT: \"12.345\" has 3 decimals, the field holds 2"},
      {"NAME\n" + std::string(1 << 20, 'x') + "\n",
       "row 2, field NAME: \"" + std::string(40, 'x') + "...\" (1048576 characters) has 1048576 characters, the field holds 12"},
      {"WHEN\n20260230\n", "row 2, field WHEN: \"20260230\" is not a date (YYYYMMDD)"},
      {"OK\nyes\n", "row 2, field OK: \"yes\" is not a logical (T, F, Y, N or ?)"},
      {"NAME\n\xE2\x82\xAC 5\n", "row 2, field NAME: \"\xE2\x82\xAC 5\" holds U+20AC, which code page 437 has no code for"},
      {"NAME\n\xFF\xFE\n", "row 2, field NAME: \"\xFF\xFE\" holds bytes that are not UTF-8"},
      {"*,NAME\nx,Vega\n", "row 2, column *: \"x\" is not a deletion mark (* or nothing)"},
      {"NAME\n\"Vega\n", "row 2: a quoted field is not closed"},
      {"", "has no header row"},
  };
  for (const auto& c : cases) {
    writeBytes(dir.path("in.csv"), std::vector<uint8_t>(c.csv.begin(), c.csv.end()));
    const Result r = tool("import " + dbf + " " + dir.path("in.csv"), dir);
    EXPECT_EQ(r.exitCode, 1) << c.csv;
    EXPECT_EQ(r.err, "vyrlume-db: import: " + dir.path("in.csv") + " " + c.says +
                         "; nothing was imported\n")
        << c.csv;
    EXPECT_EQ(readBytes(dbf), before) << c.csv;
    EXPECT_EQ(readBytes(dir.path("T.mdx")), mdx) << c.csv;
  }
}

// Numbers are taken digit for digit: trailing zeros of the decimals and a sign are fine.
TEST(Tool, ImportTakesNumbersAsWritten) {
  ScratchDir dir;
  const std::string dbf = tableToExport(dir, "T.dbf");
  const std::string csv = "NAME,AMOUNT\na,12.340\nb,-0.5\nc,+7\nd,99999.99\n";
  writeBytes(dir.path("in.csv"), std::vector<uint8_t>(csv.begin(), csv.end()));
  ASSERT_EQ(tool("import " + dbf + " " + dir.path("in.csv"), dir).exitCode, 0);
  const Result r = tool("export " + dbf, dir);
  EXPECT_NE(r.out.find("a,,12.34,"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("b,,-0.50,"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("c,,7.00,"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("d,,99999.99,"), std::string::npos) << r.out;
}

// A header whose record count disagrees with the file's size is a fault that pack and import
// refuse to build on (they would drop the records past the count, or invent some), naming
// verify, which reports it.
TEST(Tool, PackAndImportRefuseATableWhoseCountDisagreesWithItsSize) {
  ScratchDir dir;
  const std::string dbf = tableToExport(dir, "T.dbf");
  fillTableToExport(dbf);
  const std::string csv = "NAME\nVega\n";
  writeBytes(dir.path("in.csv"), std::vector<uint8_t>(csv.begin(), csv.end()));
  auto b = readBytes(dbf);
  const uint32_t count = le32At(b, 4);
  ASSERT_GT(count, 1u);
  put32At(b, 4, count - 1);
  writeBytes(dbf, b);
  for (const std::string& verb : {"pack " + dbf, "import " + dbf + " " + dir.path("in.csv")}) {
    const Result r = tool(verb, dir);
    EXPECT_EQ(r.exitCode, 1) << verb;
    EXPECT_NE(r.err.find("the header counts " + std::to_string(count - 1) + " records, the file holds " + std::to_string(count)),
              std::string::npos) << verb << ": " << r.err;
    EXPECT_NE(r.err.find("verify"), std::string::npos) << r.err;
    EXPECT_EQ(readBytes(dbf), b) << verb;
  }
  const Result v = tool("verify " + dbf, dir);
  EXPECT_EQ(v.exitCode, 1);
  EXPECT_NE(v.out.find("BAD table"), std::string::npos) << v.out;
}

// Pack, import and reindex write the table and its index in place: through symbolic links the
// files they lead to change and the links stay, and the files keep their mode.
TEST(Tool, RewritesKeepLinksAndMode) {
  ScratchDir dir;
  fs::create_directory(dir.path("real"));
  const std::string real = tableToExport(dir, "real/T.dbf");
  fillTableToExport(real);
  fs::create_symlink(real, dir.path("T.dbf"));
  fs::create_symlink(dir.path("real/T.mdx"), dir.path("T.mdx"));
  const auto mode = fs::perms::owner_read | fs::perms::owner_write;
  fs::permissions(real, mode);
  fs::permissions(dir.path("real/T.mdx"), mode);
  const std::string csv = "NAME\nVega\n";
  writeBytes(dir.path("in.csv"), std::vector<uint8_t>(csv.begin(), csv.end()));
  const std::string dbf = dir.path("T.dbf");
  for (const std::string& verb : {"delete " + dbf + " 1", "pack " + dbf, "import " + dbf + " " + dir.path("in.csv"), "reindex " + dbf}) {
    const auto before = readBytes(real);
    const auto indexBefore = readBytes(dir.path("real/T.mdx"));
    const Result r = tool(verb, dir);
    ASSERT_EQ(r.exitCode, 0) << verb << ": " << r.err;
    for (const char* name : {"T.dbf", "T.mdx"}) {
      EXPECT_TRUE(fs::is_symlink(dir.path(name))) << verb << ": " << name;
      EXPECT_EQ(fs::status(dir.path(name)).permissions() & fs::perms::all, mode) << verb << ": " << name;
    }
    // (A reindex of a whole index writes the same bytes again.)
    EXPECT_TRUE(verb.rfind("reindex", 0) == 0 || readBytes(real) != before || readBytes(dir.path("real/T.mdx")) != indexBefore)
        << verb;
  }
  EXPECT_NE(tool("export " + dbf, dir).out.find("Vega"), std::string::npos);
  EXPECT_EQ(tool("verify " + dbf, dir).exitCode, 0);
}

TEST(Tool, DeleteAndRecallKeepEveryTag) {
  ScratchDir dir;
  fs::copy_file(samplePath("INCR.DBF"), dir.path("INCR.DBF"));
  fs::copy_file(samplePath("INCR.MDX"), dir.path("INCR.MDX"));
  fs::permissions(dir.path("INCR.DBF"), fs::perms::owner_read | fs::perms::owner_write);
  fs::permissions(dir.path("INCR.MDX"), fs::perms::owner_read | fs::perms::owner_write);
  const std::string dbf = dir.path("INCR.DBF");
  auto deletedOnes = [&] {
    std::vector<long> out;
    Context ctx = quietContext();
    ctx.readOnly = true;
    auto t = d4open(ctx, dbf);
    for (long r = 1; r <= 20; ++r)
      if (d4go(*t, r) == 0 && d4deleted(*t)) out.push_back(r);
    return out;
  };
  const auto before = deletedOnes();
  Result r = tool("delete " + dbf + " 2 5-7 6", dir);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  auto want = before;
  for (long n : {2L, 5L, 6L, 7L})
    if (std::find(want.begin(), want.end(), n) == want.end()) want.push_back(n);
  std::sort(want.begin(), want.end());
  EXPECT_EQ(deletedOnes(), want);
  EXPECT_EQ(tool("verify " + dbf, dir).exitCode, 0);
  r = tool("recall " + dbf + " 1-20", dir);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(deletedOnes(), std::vector<long>{});
  EXPECT_EQ(tool("verify " + dbf, dir).exitCode, 0);
  // A record the table does not have is refused before any is changed.
  r = tool("delete " + dbf + " 3 319-321", dir);
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.err.substr(0, r.err.find('\n')), "vyrlume-db: delete: 319-321: " + dbf + " has 320 records");
  EXPECT_EQ(deletedOnes(), std::vector<long>{});
}

// A pack cut off at any step is finished or undone by whichever verb opens the table next:
// then "M 31" is found at its record, before the pack or after it, and verify agrees.
TEST(Tool, TheNextVerbFinishesOrUndoesAPackCutOffAtAnyStep) {
  ScratchDir dir;
  const std::string dbf = dir.path("VyrData.dbf"), mdx = dir.path("VyrData.mdx");
  {
    Context ctx = quietContext();
    auto t = d4create(ctx, dbf, objectFieldDefs());
    ASSERT_NE(i4create(*t, tagDefsOf(vyr::ObjectTags)), nullptr);
    for (int i = 1; i <= 60; ++i) ASSERT_EQ(appendRecord(*t, {i == 50 ? "M 31" : "HIP " + std::to_string(i)}, i <= 10), 0);
  }
  const auto dbfBytes = readBytes(dbf), mdxBytes = readBytes(mdx);
  const char* verbs[] = {"info ", "walk ", "seek ", "verify "};
  const char* rest[] = {"", " DNAME1", " DNAME1 'M 31'", ""};
  const long steps = crashpoint::atEveryStep(
      [&] {
        for (const auto& name : dir.names())
          if (name != "stderr.txt") fs::remove(dir.path(name));
        writeBytes(dbf, dbfBytes);
        writeBytes(mdx, mdxBytes);
      },
      [&] {
        Context ctx = quietContext();
        auto t = d4open(ctx, dbf);
        i4open(*t);
        d4pack(*t);
        d4close(t);
      },
      [&](long n, bool finished) {
        const Result first = tool(std::string(verbs[n % 4]) + dbf + rest[n % 4], dir);
        EXPECT_EQ(first.exitCode, 0) << n << " " << verbs[n % 4] << first.err;
        const Result seek = tool("seek " + dbf + " DNAME1 'M 31'", dir);
        EXPECT_TRUE(seek.out == "0\t50\n" || seek.out == "0\t40\n") << n << ": " << seek.out;
        if (finished) {
          EXPECT_EQ(seek.out, "0\t40\n");
        }
        EXPECT_EQ(tool("verify " + dbf, dir).exitCode, 0) << n;
        EXPECT_EQ(dir.names(), (std::vector<std::string>{"VyrData.dbf", "VyrData.mdx", "stderr.txt"})) << n;
      });
  EXPECT_GE(steps, 10);
}

// Damaged copies of a foreign table: verify fails on each, naming the file, tag, page or
// record and the reason; walk fails on each damaged tag with the same reason on standard error.
TEST(Tool, VerifyAndWalkSayWhatIsDamaged) {
  const auto dbfGood = readBytes(samplePath("INCR.DBF")), mdxGood = readBytes(samplePath("INCR.MDX"));
  const size_t th = 512 * static_cast<size_t>(le32At(mdxGood, 544));  // DNAME1's tag header
  const uint32_t root = le32At(mdxGood, th);
  const size_t rt = 512 * static_cast<size_t>(root);
  const uint32_t leaf = le32At(mdxGood, rt + 8);
  const size_t lf = 512 * static_cast<size_t>(leaf);
  const std::string rootPage = "page " + std::to_string(root), leafPage = "page " + std::to_string(leaf);
  ASSERT_GT(le32At(mdxGood, rt), 1u);  // an interior root
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>& dbf, std::vector<uint8_t>& mdx)> damage;
    std::vector<std::string> says;  // in verify's output, and for a damaged tag in walk's errors
    bool tag;                       // the damage is in tag DNAME1
  } cases[] = {
      {"count past the file", [](auto& d, auto&) { put32At(d, 4, 330); },
       {"BAD table", "INCR.DBF", "the header counts 330 records, the file holds 320"}, false},
      {"header longer than its fields",
       [](auto& d, auto&) {
         const uint16_t len = le16At(d, 8);
         d.insert(d.begin() + len, 0);
         d[8] = static_cast<uint8_t>(len + 1);
         d[9] = static_cast<uint8_t>((len + 1) >> 8);
       },
       {"BAD table", "the header length is 226, its 6 fields take 32 + 32 x 6 + 1 = 225 bytes"}, false},
      {"record changed behind the index", [](auto& d, auto&) { d[le16At(d, 8) + 18u * le16At(d, 10) + 1] = 'A'; },
       {"BAD DNAME1", "record 19 has key \"Gik", "its expression gives \"Aik"}, false},
      {"separator above its subtree", [&](auto&, auto& m) { m[rt + 12 + 17] = '~'; },
       {"BAD DNAME1", "tag DNAME1: " + rootPage + ": separator", "is not the highest key below it"}, true},
      {"pointer outside the file", [&](auto&, auto& m) { put32At(m, rt + 8, 0x00FFFFF0); },
       {"BAD DNAME1", "the tag cannot be walked", "INCR.MDX: tag DNAME1: " + rootPage + ": pointer 0 to page 16777200 lies outside the file"}, true},
      {"key count above the block", [&](auto&, auto& m) { put32At(m, lf, 5000); },
       {"BAD DNAME1", leafPage + " holds 5000 keys, at most 42 fit"}, true},
      {"record number outside the table", [&](auto&, auto& m) { put32At(m, lf + 8, 9999); },
       {"BAD DNAME1", leafPage + ": record number 9999 is not in the table"}, true},
      {"keys out of order",
       [&](auto&, auto& m) { std::swap_ranges(m.begin() + lf + 12, m.begin() + lf + 30, m.begin() + lf + 36); },
       {"BAD DNAME1", leafPage + ": key", "is below the key before it"}, true},
      {"a page reached twice", [&](auto&, auto& m) { put32At(m, rt + 8 + 24, leaf); },
       {"BAD DNAME1", leafPage + " is reached a second time"}, true},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    auto dbf = dbfGood, mdx = mdxGood;
    c.damage(dbf, mdx);
    writeBytes(dir.path("INCR.DBF"), dbf);
    writeBytes(dir.path("INCR.MDX"), mdx);
    const Result v = tool("verify " + dir.path("INCR.DBF"), dir);
    EXPECT_EQ(v.exitCode, 1) << c.what << "\n" << v.out << v.err;
    for (const auto& text : c.says) EXPECT_NE((v.out + v.err).find(text), std::string::npos) << c.what << ": " << text << "\n" << v.out << v.err;
    const Result w = tool("walk " + dir.path("INCR.DBF") + " DNAME1", dir);
    EXPECT_EQ(w.exitCode, c.tag ? 1 : 0) << c.what << "\n" << w.err;
    if (c.tag) {
      EXPECT_NE(w.err.find(c.says.back()), std::string::npos) << c.what << "\n" << w.err;
    }
  }
}

}  // namespace
