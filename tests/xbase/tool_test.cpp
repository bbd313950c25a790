// vyrlume-db over real files: its listings, its exit codes and its error reports.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>

#include "../support/crashpoint.h"
#include "testutil.h"

namespace {

using namespace xbtest;

// Runs vyrlume-db as a child process over tables in a ScratchDir and checks the exit code and both
// streams, gathered in a Result by tool(). Sample tables are copied first when a test changes
// them; others are built with the engine and then handed to the tool. The last test joins this
// with crashpoint: a pack is killed in a forked child at one step after another, and after each
// cut the tool has to bring the files back to a consistent state.
struct Result {
  int exitCode = -1;
  std::string out;  // standard output
  std::string err;  // standard error
};

// popen delivers one stream, so standard error goes through stderr.txt in dir, which therefore
// stays among the folder's files. If popen fails, the status of -1 does not count as a normal exit
// and exitCode is -1.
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

// Fills a tag name to the ten columns it takes in the info listing: "DNAME1" gets four blanks. The
// size test keeps the unsigned 10 - s.size() from wrapping for longer names.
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
  // 320 records less the 39 deleted ones that pack removes further down.
  EXPECT_EQ(lines(r.out), 281);
  EXPECT_EQ(r.out.substr(0, r.out.find('\n')), "00 06 17.9+05 23 25\t130");
  r = tool("seek " + dbf + " DNAME1 Gik", dir);
  // seek prints a result code, a tab and the record number: 0 with record 19 for a hit, 3 with
  // record 0 for the miss below.
  EXPECT_EQ(r.out, "0\t19\n");
  r = tool("seek " + dbf + " DNAME1 zz", dir);
  EXPECT_EQ(r.out, "3\t0\n");
  r = tool("verify " + dbf, dir);
  EXPECT_EQ(r.exitCode, 0) << r.out;
  EXPECT_EQ(lines(r.out), 3);
  // A record changed behind the index's back is found.
  auto b = readBytes(dbf);
  // A dBASE header holds its own length at byte 8 and the record length at byte 10. Records count
  // from 1, so record 19 starts 18 record lengths after the header.
  const size_t rec19 = le16At(b, 8) + 18u * le16At(b, 10);
  // The first byte of a record is its deletion mark, so + 1 reaches the field data. Record 19 is
  // the one the seek for Gik found, so its key is known to be in the index.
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
    // The context and the tables go out of scope with this block, before the tool opens the same
    // files. No index is made for them here.
    Context ctx = quietContext();
    auto t = d4create(ctx, dir.path("VyrData.dbf"), objectFieldDefs());
    ASSERT_EQ(appendRecord(*t, {"M 31", "NGC 224"}), 0);
    auto l = d4create(ctx, dir.path("VyrLogf.dbf"), logFieldDefs());
    ASSERT_EQ(appendRecord(*l, {"M 31", "240105"}), 0);
    // Has the same fields as VyrData.dbf, so its refusal below shows that the tag list is chosen
    // by the table's name and not by its structure.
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

TEST(Tool, ErrorsGoToStandardError) {
  ScratchDir dir;
  struct Case {
    std::string args;
    const char* message;
  } cases[] = {
      {"info " + dir.path("missing.dbf"), "e4open"},
      {"walk " + samplePath("MISC.DBF") + " NOSUCH", "e4tag"},
      {"frobnicate " + samplePath("MISC.DBF"), "usage"},
      {"", "usage"},
  };
  for (const auto& c : cases) {
    const Result r = tool(c.args, dir);
    EXPECT_NE(r.exitCode, 0) << c.args;
    // walk is exempt because it may print something before it finds that the tag is missing; the
    // other cases must leave standard output empty.
    EXPECT_TRUE(r.out.empty() || c.args.rfind("walk", 0) == 0) << c.args;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << ": " << r.err;
  }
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
    // Records 1 to 10 are marked deleted and "M 31" is record 50, so a completed pack moves it to
    // 50 - 10 = 40.
    for (int i = 1; i <= 60; ++i) ASSERT_EQ(appendRecord(*t, {i == 50 ? "M 31" : "HIP " + std::to_string(i)}, i <= 10), 0);
  }
  const auto dbfBytes = readBytes(dbf), mdxBytes = readBytes(mdx);
  const char* verbs[] = {"info ", "walk ", "seek ", "verify "};
  const char* rest[] = {"", " DNAME1", " DNAME1 'M 31'", ""};
  const long steps = crashpoint::atEveryStep(
      [&] {
        // Clears whatever a cut-off pack left behind, so each step starts from the same two files.
        for (const auto& name : dir.names())
          if (name != "stderr.txt") fs::remove(dir.path(name));
        writeBytes(dbf, dbfBytes);
        writeBytes(mdx, mdxBytes);
      },
      [&] {
        // This runs in the forked child after the fault is set, so writes made while opening and
        // closing count as steps too.
        Context ctx = quietContext();
        auto t = d4open(ctx, dbf);
        i4open(*t);
        d4pack(*t);
        d4close(t);
      },
      [&](long n, bool finished) {
        // The verbs take turns by step: 0 info, 1 walk, 2 seek, 3 verify, 4 info again. rest holds
        // the arguments that belong to the verb at the same index.
        const Result first = tool(std::string(verbs[n % 4]) + dbf + rest[n % 4], dir);
        EXPECT_EQ(first.exitCode, 0) << n << " " << verbs[n % 4] << first.err;
        const Result seek = tool("seek " + dbf + " DNAME1 'M 31'", dir);
        // Record 50 means the pack was undone, 40 that it was completed; nothing in between is
        // accepted.
        EXPECT_TRUE(seek.out == "0\t50\n" || seek.out == "0\t40\n") << n << ": " << seek.out;
        if (finished) {
          EXPECT_EQ(seek.out, "0\t40\n");
        }
        EXPECT_EQ(tool("verify " + dbf, dir).exitCode, 0) << n;
        // No working file of the pack may remain once a verb has opened the table; stderr.txt
        // comes from tool().
        EXPECT_EQ(dir.names(), (std::vector<std::string>{"VyrData.dbf", "VyrData.mdx", "stderr.txt"})) << n;
      });
  // atEveryStep returns -1 when a run broke, so this also catches that, besides a pack with too
  // few steps to be worth cutting.
  EXPECT_GE(steps, 10);
}

}  // namespace
