// Data files: layout on disk, the record operations, exclusive use, repairs, damaged
// headers, and what an interrupted append, write or pack leaves behind.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include <sys/wait.h>
#include <unistd.h>

#include "support/crashpoint.h"
#include "db/xbase/fileio.h"
#include "support/crashpoint.h"
#include "testutil.h"

namespace {

using namespace xbtest;

const std::vector<FieldDef> kFields = {{"NAME", 'C', 5, 0}, {"AMOUNT", 'N', 6, 2}, {"WHEN", 'D', 8, 0}, {"FLAG", 'L', 1, 0}};
constexpr int kHeaderLen = 32 + 4 * 32 + 1;
constexpr int kRecordLen = 1 + 5 + 6 + 8 + 1;

// A table of three records: "Ann", "Bob", "Cy".
std::string makeTable(const ScratchDir& dir, const std::string& name = "T.dbf") {
  Context ctx = quietContext();
  const std::string path = dir.path(name);
  auto t = d4create(ctx, path, kFields);
  EXPECT_TRUE(t) << ctx.errorText;
  EXPECT_EQ(appendRecord(*t, {"Ann", "  1.50", "20240131", "T"}), 0);
  EXPECT_EQ(appendRecord(*t, {"Bob", " -2.00", "19991231", "F"}), 0);
  EXPECT_EQ(appendRecord(*t, {"Cy", "", "", ""}), 0);
  EXPECT_EQ(d4close(t), 0);
  return path;
}

std::string recordText(Table& t) { return std::string(t.record(), static_cast<size_t>(t.recordLength())); }

TEST(DataFile, LayoutOnDisk) {
  ScratchDir dir;
  const auto b = readBytes(makeTable(dir));
  ASSERT_EQ(b.size(), static_cast<size_t>(kHeaderLen + 3 * kRecordLen + 1));
  EXPECT_EQ(b[0], 0x03);
  EXPECT_GE(b[1], 100);  // year - 1900
  EXPECT_GE(b[2], 1);
  EXPECT_LE(b[2], 12);
  EXPECT_EQ(le32At(b, 4), 3u);
  EXPECT_EQ(le16At(b, 8), kHeaderLen);
  EXPECT_EQ(le16At(b, 10), kRecordLen);
  EXPECT_EQ(b[28], 0);  // no production index yet
  EXPECT_EQ(b[29], 0x1B);
  struct Desc {
    const char* name;
    char type;
    int width, decimals;
  } desc[] = {{"NAME", 'C', 5, 0}, {"AMOUNT", 'N', 6, 2}, {"WHEN", 'D', 8, 0}, {"FLAG", 'L', 1, 0}};
  for (int i = 0; i < 4; ++i) {
    const size_t at = 32 + 32 * static_cast<size_t>(i);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[at])), desc[i].name);
    for (size_t k = at + std::strlen(desc[i].name); k < at + 11; ++k) EXPECT_EQ(b[k], 0);
    EXPECT_EQ(b[at + 11], desc[i].type);
    EXPECT_EQ(b[at + 16], desc[i].width);
    EXPECT_EQ(b[at + 17], desc[i].decimals);
  }
  EXPECT_EQ(b[kHeaderLen - 1], 0x0D);
  const std::string rec1(reinterpret_cast<const char*>(&b[kHeaderLen]), kRecordLen);
  EXPECT_EQ(rec1, " Ann    1.5020240131T");
  const std::string rec3(reinterpret_cast<const char*>(&b[kHeaderLen + 2 * kRecordLen]), kRecordLen);
  EXPECT_EQ(rec3, " Cy" + std::string(kRecordLen - 3, ' '));
  EXPECT_EQ(b.back(), 0x1A);
}

TEST(DataFile, FieldsAndRecords) {
  ScratchDir dir;
  Context ctx = quietContext();
  auto t = d4open(ctx, makeTable(dir));
  ASSERT_TRUE(t);
  EXPECT_EQ(d4recCount(*t), 3);
  EXPECT_EQ(d4recno(*t), 0);
  Field* name = d4field(*t, "name");
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(f4len(*name), 5);
  EXPECT_EQ(d4field(*t, "NOPE"), nullptr);
  EXPECT_EQ(ctx.errorCode, e4field);
  Field* amount = d4field(*t, "AMOUNT");
  Field* when = d4field(*t, "WHEN");
  EXPECT_EQ(f4type(*amount), 'N');
  EXPECT_EQ(f4decimals(*amount), 2);

  ASSERT_EQ(d4go(*t, 2), 0);
  EXPECT_EQ(d4recno(*t), 2);
  EXPECT_EQ(f4str(*name), "Bob  ");
  EXPECT_EQ(f4str(*amount), " -2.00");
  EXPECT_EQ(f4str(*when), "19991231");
  // Assign cuts and pads to the width.
  f4assign(*name, "Roberta");
  EXPECT_EQ(f4str(*name), "Rober");
  f4assign(*name, "B");
  EXPECT_EQ(f4str(*name), "B    ");
  ASSERT_EQ(d4write(*t, 2), 0);

  // Reads past either end.
  EXPECT_EQ(d4go(*t, 0), r4entry);
  EXPECT_EQ(d4go(*t, 4), r4entry);
  EXPECT_TRUE(d4eof(*t));
  EXPECT_EQ(d4recno(*t), 4);
  EXPECT_EQ(recordText(*t), std::string(kRecordLen, ' '));
  EXPECT_EQ(ctx.errorCode, e4field);  // results past the end are no errors

  // d4write to another record number copies the buffer there.
  ASSERT_EQ(d4go(*t, 1), 0);
  ASSERT_EQ(d4write(*t, 3), 0);
  EXPECT_EQ(d4recno(*t), 3);
  EXPECT_EQ(d4write(*t, 9), e4record);
  ASSERT_EQ(d4close(t), 0);

  t = d4open(ctx, dir.path("T.dbf"));
  ASSERT_TRUE(t);
  ASSERT_EQ(d4go(*t, 2), 0);
  EXPECT_EQ(f4str(*d4field(*t, "NAME")), "B    ");
  ASSERT_EQ(d4go(*t, 3), 0);
  EXPECT_EQ(f4str(*d4field(*t, "NAME")), "Ann  ");
}

TEST(DataFile, DeleteRecallAndPendingChanges) {
  ScratchDir dir;
  Context ctx = quietContext();
  const std::string path = makeTable(dir);
  auto t = d4open(ctx, path);
  ASSERT_TRUE(t);
  ASSERT_EQ(d4go(*t, 2), 0);
  EXPECT_FALSE(d4deleted(*t));
  d4delete(*t);
  EXPECT_TRUE(d4deleted(*t));
  ASSERT_EQ(d4go(*t, 1), 0);  // the mark is written before the move
  EXPECT_EQ(readBytes(path)[kHeaderLen + kRecordLen], '*');
  ASSERT_EQ(d4go(*t, 2), 0);
  EXPECT_TRUE(d4deleted(*t));
  d4recall(*t);
  f4assign(*d4field(*t, "NAME"), "Zed");
  ASSERT_EQ(d4close(t), 0);  // ... and before the close
  const auto b = readBytes(path);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[kHeaderLen + kRecordLen]), 6), " Zed  ");

  // Append: the buffer becomes a new last record and the current one.
  t = d4open(ctx, path);
  ASSERT_EQ(d4go(*t, 1), 0);
  ASSERT_EQ(d4append_start(*t, 1), 0);
  d4blank(*t);
  f4assign(*d4field(*t, "NAME"), "Dee");
  ASSERT_EQ(d4append(*t), 0);
  EXPECT_EQ(d4recno(*t), 4);
  EXPECT_EQ(d4recCount(*t), 4);
  EXPECT_EQ(d4append(*t), e4append);  // needs a new d4append_start
  // A record can be marked deleted before it is appended, even as the first of a table.
  auto empty = d4create(ctx, dir.path("E.dbf"), kFields);
  ASSERT_EQ(appendRecord(*empty, {"Del"}, true), 0);
  EXPECT_TRUE(d4deleted(*empty));
  EXPECT_EQ(readBytes(dir.path("E.dbf"))[kHeaderLen], '*');
  ASSERT_EQ(d4go(*t, 1), 0);
  EXPECT_EQ(f4str(*d4field(*t, "NAME")), "Ann  ");  // record 1 untouched by the append
}

TEST(DataFile, PackRemovesDeletedRecords) {
  ScratchDir dir;
  Context ctx = quietContext();
  const std::string path = makeTable(dir);
  auto t = d4open(ctx, path);
  ASSERT_EQ(d4go(*t, 1), 0);
  d4delete(*t);
  ASSERT_EQ(d4go(*t, 3), 0);
  d4delete(*t);
  ASSERT_EQ(d4pack(*t), 0);
  EXPECT_EQ(d4recCount(*t), 1);
  ASSERT_EQ(d4go(*t, 1), 0);
  EXPECT_EQ(f4str(*d4field(*t, "NAME")), "Bob  ");
  EXPECT_EQ(d4go(*t, 2), r4entry);
  ASSERT_EQ(appendRecord(*t, {"Eve"}), 0);
  ASSERT_EQ(d4close(t), 0);
  EXPECT_EQ(readBytes(path).size(), static_cast<size_t>(kHeaderLen + 2 * kRecordLen + 1));
  EXPECT_FALSE(fileExists(replacementName(path)));
  // A pack with nothing deleted keeps every record.
  t = d4open(ctx, path);
  ASSERT_EQ(d4pack(*t), 0);
  EXPECT_EQ(d4recCount(*t), 2);
}

Context readerContext() {
  Context ctx = quietContext();
  ctx.readOnly = true;
  ctx.lockWaitMs = 50;
  return ctx;
}

Context holderContext() {
  Context ctx = quietContext();
  ctx.holdExclusive = true;
  ctx.lockWaitMs = 50;
  return ctx;
}

// Opens the table in a child process with the context `kind` makes: its exit status is 0 when
// it opened, 1 when it was refused with e4open and the words for the reason.
int openInChild(const std::string& path, const std::function<Context()>& kind, const std::string& words) {
  const pid_t child = fork();
  if (child == 0) {
    Context ctx = kind();
    auto t = d4open(ctx, path);
    _exit(t ? 0 : ctx.errorCode == e4open && ctx.errorText.find(words) != std::string::npos ? 1 : 2);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Readers and writers share a table (a writer takes it alone only for the moment of a change);
// an open that holds it exclusively is alone with it, in this process and in any other. Each
// refusal says why: missing, no access, in use by another program.
TEST(DataFile, OpensShareATableAndOnlyAHolderHasItAlone) {
  ScratchDir dir;
  const std::string path = makeTable(dir);
  const std::function<Context()> reader = readerContext, writer = [] {
    Context c = quietContext();
    c.lockWaitMs = 50;
    return c;
  }, holder = holderContext;
  struct Case {
    const char* what;
    std::function<Context()> first, second;
    bool secondOpens;
  } cases[] = {
      {"reader, reader", reader, reader, true},  {"reader, writer", reader, writer, true},
      {"writer, reader", writer, reader, true},  {"writer, writer", writer, writer, true},
      {"holder, reader", holder, reader, false}, {"reader, holder", reader, holder, false},
      {"writer, holder", writer, holder, false}, {"holder, writer", holder, writer, false},
  };
  for (const auto& c : cases) {
    Context first = c.first();
    auto held = d4open(first, path);
    ASSERT_TRUE(held) << c.what;
    Context second = c.second();
    auto again = d4open(second, path);
    EXPECT_EQ(again != nullptr, c.secondOpens) << c.what;
    if (!c.secondOpens) {
      EXPECT_EQ(second.errorCode, e4open) << c.what;
      EXPECT_NE(second.errorText.find("in use by another program"), std::string::npos) << c.what << ": " << second.errorText;
    }
    again.reset();
    EXPECT_EQ(openInChild(path, c.second, "in use by another program"), c.secondOpens ? 0 : 1) << c.what;
  }
  Context ctx = quietContext();
  EXPECT_FALSE(d4open(ctx, dir.path("missing.dbf")));
  EXPECT_EQ(ctx.errorCode, e4open);
  EXPECT_NE(ctx.errorText.find("missing"), std::string::npos) << ctx.errorText;
  fs::create_directory(dir.path("folder.dbf"));
  EXPECT_FALSE(d4open(ctx, dir.path("folder.dbf")));
  EXPECT_NE(ctx.errorText.find("not a regular file"), std::string::npos) << ctx.errorText;
  fs::remove(dir.path("folder.dbf"));
  if (geteuid() != 0) {
    fs::permissions(path, fs::perms::none);
    EXPECT_FALSE(d4open(ctx, path));
    EXPECT_NE(ctx.errorText.find("no access"), std::string::npos) << ctx.errorText;
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
  }
}

// A change waits for the readers of the table a short time and then gives up, saying the
// table is in use; the record buffer is then as on disk and nothing is written later. Once
// the reader is gone, the same change goes through.
TEST(DataFile, AChangeWaitsForReadersAndThenSaysTheTableIsInUse) {
  ScratchDir dir;
  const std::string path = makeTable(dir);
  const auto before = readBytes(path);
  Context ctx = quietContext();
  ctx.lockWaitMs = 50;
  auto t = d4open(ctx, path);
  ASSERT_TRUE(t);
  {
    Context r = readerContext();
    auto reader = d4open(r, path);
    ASSERT_TRUE(reader);
    ASSERT_EQ(d4go(*t, 1), 0);
    f4assign(*d4field(*t, "NAME"), "Zed");
    EXPECT_EQ(d4write(*t, 1), e4lock);
    EXPECT_NE(ctx.errorText.find("in use by another program"), std::string::npos) << ctx.errorText;
    EXPECT_EQ(f4str(*d4field(*t, "NAME")), "Ann  ");
    EXPECT_EQ(d4go(*t, 2), 0);  // nothing of the refused change is written on the move
    EXPECT_EQ(readBytes(path), before);
  }
  ASSERT_EQ(d4go(*t, 1), 0);
  f4assign(*d4field(*t, "NAME"), "Zed");
  EXPECT_EQ(d4write(*t, 1), 0);
  EXPECT_EQ(d4close(t), 0);
  t = d4open(ctx, path);
  ASSERT_EQ(d4go(*t, 1), 0);
  EXPECT_EQ(f4str(*d4field(*t, "NAME")), "Zed  ");
}

// Several changes made one: written together at the commit, undone together when abandoned; a
// pack, which writes the table anew, is refused inside such a change.
TEST(DataFile, ChangesMadeOneAreWrittenOrUndoneTogether) {
  ScratchDir dir;
  const std::string path = makeTable(dir);
  const auto before = readBytes(path);
  Context ctx = quietContext();
  auto t = d4open(ctx, path);
  ASSERT_EQ(d4changeStart(*t), 0);
  ASSERT_EQ(appendRecord(*t, {"Dee"}), 0);
  ASSERT_EQ(d4go(*t, 1), 0);
  d4delete(*t);
  ASSERT_EQ(d4write(*t, 1), 0);
  EXPECT_EQ(d4pack(*t), e4param);
  EXPECT_EQ(readBytes(path), before);  // nothing reaches the file before the commit
  EXPECT_EQ(d4recCount(*t), 4);
  ASSERT_EQ(d4changeAbandon(*t), 0);
  EXPECT_EQ(d4recCount(*t), 3);
  EXPECT_EQ(readBytes(path), before);
  ASSERT_EQ(d4go(*t, 1), 0);
  EXPECT_FALSE(d4deleted(*t));
  ASSERT_EQ(d4changeStart(*t), 0);
  ASSERT_EQ(appendRecord(*t, {"Dee"}), 0);
  d4go(*t, 1);
  d4delete(*t);
  ASSERT_EQ(d4changeCommit(*t), 0);
  d4close(t);
  t = d4open(ctx, path);
  EXPECT_EQ(d4recCount(*t), 4);
  ASSERT_EQ(d4go(*t, 1), 0);
  EXPECT_TRUE(d4deleted(*t));
  ASSERT_EQ(d4go(*t, 4), 0);
  EXPECT_EQ(f4str(*d4field(*t, "NAME")), "Dee  ");
}

// What a journal holds is put back by the next open when the journal is whole; a journal cut
// off or damaged was cut off while it was written, before anything of its change reached the
// table: it is removed, and the table is left as it is.
TEST(DataFile, AWholeJournalIsUndoneAndOneCutOffIsRemoved) {
  ScratchDir dir;
  const std::string path = makeTable(dir);
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
  const auto table = readBytes(path);
  // A rename of record 1 killed after its journal and its record were written (step 3 is
  // the record's write: the journal's write, sync and folder sync come first).
  ASSERT_EQ(crashpoint::runWithCrashAt(4, [&] {
              Context ctx = quietContext();
              auto t = d4open(ctx, path);
              d4go(*t, 1);
              f4assign(*d4field(*t, "NAME"), "Zed");
              d4write(*t, 1);
            }),
            crashpoint::Outcome::Crashed);
  const auto changed = readBytes(path);
  ASSERT_NE(changed, table);
  // The journal holds the table's bytes: it is no more readable than the table.
  EXPECT_EQ(fs::status(path + ".jnl").permissions() & fs::perms::all, fs::status(path).permissions() & fs::perms::all);
  const auto journal = readBytes(path + ".jnl");
  ASSERT_GT(journal.size(), 48u);
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> damage;
    bool undone;
  } cases[] = {
      {"whole", [](auto&) {}, true},
      {"cut off", [](auto& j) { j.resize(j.size() - 3); }, false},
      {"header only", [](auto& j) { j.resize(20); }, false},
      {"empty", [](auto& j) { j.clear(); }, false},
      {"a byte changed", [](auto& j) { j[45] ^= 1; }, false},
      {"another magic", [](auto& j) { j[0] = 'X'; }, false},
  };
  for (const auto& c : cases) {
    writeBytes(path, c.undone ? changed : table);
    auto j = journal;
    c.damage(j);
    writeBytes(path + ".jnl", j);
    Context ctx = quietContext();
    auto t = d4open(ctx, path);
    ASSERT_TRUE(t) << c.what << ": " << ctx.errorText;
    EXPECT_EQ(readBytes(path), table) << c.what;
    EXPECT_NE(ctx.notice.find(c.undone ? "undid a change" : "removed the journal"), std::string::npos) << c.what << ": " << ctx.notice;
    EXPECT_FALSE(fileExists(path + ".jnl")) << c.what;
  }
}

// Forty processes open one table for reading at the same moment, each holding it until all
// have tried: every one of them opens it.
TEST(DataFile, FortyReadersAtOnce) {
  ScratchDir dir;
  const std::string path = makeTable(dir);
  {
    Context ctx = quietContext();
    auto t = d4open(ctx, path);
    ASSERT_NE(i4create(*t, std::vector<TagDef>{{"NAME", "NAME", "", false, false}}), nullptr);
  }
  constexpr int kReaders = 40;
  int report[2], release[2];
  ASSERT_EQ(pipe(report), 0);
  ASSERT_EQ(pipe(release), 0);
  std::vector<pid_t> children;
  for (int i = 0; i < kReaders; ++i) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(report[0]);
      close(release[1]);
      Context ctx = readerContext();
      auto t = d4open(ctx, path);
      const char ok = t && i4open(*t) && d4recCount(*t) == 3 ? 'y' : 'n';
      (void)!write(report[1], &ok, 1);
      char c;
      (void)!read(release[0], &c, 1);  // until the parent has heard from all
      _exit(0);
    }
    children.push_back(child);
  }
  close(report[1]);
  close(release[0]);
  std::string answers;
  char c;
  while (answers.size() < kReaders && read(report[0], &c, 1) == 1) answers += c;
  close(release[1]);
  for (pid_t child : children) waitpid(child, nullptr, 0);
  close(report[0]);
  EXPECT_EQ(answers, std::string(kReaders, 'y'));
  // A writer now has it to itself again.
  Context ctx = quietContext();
  EXPECT_TRUE(d4open(ctx, path));
}

// A table opened for reading refuses every write, and the file stays as it was.
TEST(DataFile, ATableOpenedForReadingIsNotWritten) {
  ScratchDir dir;
  const std::string path = makeTable(dir);
  {
    Context ctx = quietContext();
    auto t = d4open(ctx, path);
    ASSERT_NE(i4create(*t, std::vector<TagDef>{{"NAME", "NAME", "", false, false}}), nullptr);
  }
  const auto dbf = readBytes(path), mdx = readBytes(dir.path("T.mdx"));
  Context ctx = readerContext();
  auto t = d4open(ctx, path);
  ASSERT_TRUE(t);
  ASSERT_NE(i4open(*t), nullptr);
  ASSERT_EQ(d4go(*t, 1), 0);
  f4assign(*d4field(*t, "NAME"), "Zed");
  EXPECT_EQ(d4write(*t, 1), e4write);
  EXPECT_EQ(appendRecord(*t, {"New"}), e4write);
  d4delete(*t);
  EXPECT_EQ(d4pack(*t), e4write);
  EXPECT_EQ(i4create(*t, std::vector<TagDef>{{"NAME", "NAME", "", false, false}}), nullptr);
  EXPECT_EQ(ctx.errorCode, e4write);
  EXPECT_EQ(d4create(ctx, dir.path("New.dbf"), kFields), nullptr);
  d4close(t);
  EXPECT_EQ(readBytes(path), dbf);
  EXPECT_EQ(readBytes(dir.path("T.mdx")), mdx);
}

TEST(DataFile, RecordCountAndLengthDisagree) {
  ScratchDir dir;
  const std::string path = makeTable(dir);
  const auto good = readBytes(path);
  struct Case {
    uint32_t headerCount;
    long opened;
    bool notice;
  } cases[] = {
      {10, 3, true},          // more promised than the file holds
      {0xFFFFFFFF, 3, true},  // a huge count
      {2, 2, true},           // an append that did not reach the header: the header counts
  };
  for (const auto& c : cases) {
    auto b = good;
    put32At(b, 4, c.headerCount);
    writeBytes(path, b);
    Context ctx = quietContext();
    auto t = d4open(ctx, path);
    ASSERT_TRUE(t) << c.headerCount;
    EXPECT_EQ(d4recCount(*t), c.opened) << c.headerCount;
    EXPECT_EQ(!ctx.notice.empty(), c.notice) << c.headerCount;
    EXPECT_EQ(d4go(*t, c.opened), 0);
    EXPECT_EQ(d4go(*t, c.opened + 1), r4entry);
    // The next append goes right after the records the table really has.
    ASSERT_EQ(appendRecord(*t, {"New"}), 0);
    EXPECT_EQ(d4recno(*t), c.opened + 1);
    d4close(t);
    const auto after = readBytes(path);
    EXPECT_EQ(le32At(after, 4), static_cast<uint32_t>(c.opened + 1));
    EXPECT_EQ(after.back(), 0x1A);
  }
}

TEST(DataFile, DamagedHeadersAreRefused) {
  ScratchDir dir;
  const std::string path = makeTable(dir);
  const auto good = readBytes(path);
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> damage;
  } cases[] = {
      {"empty file", [](auto& b) { b.clear(); }},
      {"truncated header", [](auto& b) { b.resize(20); }},
      {"header cut inside the descriptors", [](auto& b) { b.resize(100); }},
      {"version byte", [](auto& b) { b[0] = 0x00; }},
      {"header length past the file", [](auto& b) { b[8] = 0xFF; b[9] = 0xFF; }},
      {"header length below the minimum", [](auto& b) { b[8] = 10; b[9] = 0; }},
      {"field count runs past the header", [](auto& b) { b[8] = 65; b[9] = 0; }},
      {"no terminator", [](auto& b) { b[kHeaderLen - 1] = 'X'; }},
      {"zero width", [](auto& b) { b[32 + 16] = 0; }},
      {"huge width", [](auto& b) { b[32 + 16] = 250; }},
      {"record length disagrees", [](auto& b) { b[10] = 30; }},
      {"record length zero", [](auto& b) { b[10] = 0; b[11] = 0; }},
      {"nameless field", [](auto& b) { b[32] = 0; }},
  };
  for (const auto& c : cases) {
    auto b = good;
    c.damage(b);
    writeBytes(path, b);
    Context ctx = quietContext();
    EXPECT_FALSE(d4open(ctx, path)) << c.what;
    EXPECT_EQ(ctx.errorCode, e4data) << c.what << ": " << ctx.errorText;
    EXPECT_FALSE(ctx.errorText.empty()) << c.what;
  }
}

TEST(DataFile, CrashDuringAppendOrWriteKeepsCountAndData) {
  ScratchDir dir;
  const std::string path = makeTable(dir);
  const auto fresh = readBytes(path);
  const long steps = crashpoint::atEveryStep(
      [&] { writeBytes(path, fresh); },
      [&] {
        Context ctx = quietContext();
        auto t = d4open(ctx, path);
        appendRecord(*t, {"New"});
        d4go(*t, 1);
        f4assign(*d4field(*t, "NAME"), "Ama");
        d4write(*t, 1);
        d4close(t);
      },
      [&](long n, bool finished) {
        Context ctx = quietContext();
        auto t = d4open(ctx, path);
        ASSERT_TRUE(t) << n;
        // At most a change that was cut off is reported, undone; the table is one of before,
        // between or after the two changes.
        EXPECT_TRUE(ctx.notice.empty() || ctx.notice.find("cut off") != std::string::npos) << n << ": " << ctx.notice;
        EXPECT_FALSE(fileExists(path + ".jnl")) << n;
        const long count = d4recCount(*t);
        EXPECT_TRUE(count == 3 || count == 4) << n;
        EXPECT_EQ(readBytes(path).size(), static_cast<size_t>(kHeaderLen + count * kRecordLen + 1)) << n;
        if (finished) {
          EXPECT_EQ(count, 4);
        }
        for (long r = 1; r <= count; ++r) ASSERT_EQ(d4go(*t, r), 0) << n;
        ASSERT_EQ(d4go(*t, 2), 0);
        EXPECT_EQ(f4str(*d4field(*t, "NAME")), "Bob  ") << n;
        ASSERT_EQ(d4go(*t, 1), 0);
        const std::string first(f4str(*d4field(*t, "NAME")));
        EXPECT_TRUE(first == "Ann  " || (first == "Ama  " && count == 4)) << n;
        const auto b = readBytes(path);
        EXPECT_GE(b.size(), static_cast<size_t>(kHeaderLen + count * kRecordLen)) << n;
      });
  EXPECT_GE(steps, 3);
}

TEST(DataFile, FullDiskDuringAppendLeavesTableAsItWas) {
  ScratchDir dir;
  const std::string path = makeTable(dir);
  const auto before = readBytes(path);
  const size_t records = static_cast<size_t>(kHeaderLen + 3 * kRecordLen);
  for (long n = 0; n < 7; ++n) {  // every step of the append: journal, record, count, syncs
    Context ctx = quietContext();
    auto t = d4open(ctx, path);
    setWriteFault(WriteFault::FullDisk, n, 1);
    EXPECT_EQ(appendRecord(*t, {"New"}), e4write) << n;
    EXPECT_NE(ctx.errorText.find("the disk is full"), std::string::npos) << n << ": " << ctx.errorText;
    setWriteFault(WriteFault::None, 0);
    EXPECT_FALSE(fileExists(path + ".jnl")) << n;
    EXPECT_EQ(d4recCount(*t), 3);
    d4close(t);
    // The three records and the header's count are as they were (the date may differ).
    auto after = readBytes(path);
    ASSERT_GE(after.size(), records);
    for (size_t i = 4; i < records; ++i) ASSERT_EQ(after[i], before[i]) << n << " at " << i;
    t = d4open(ctx, path);
    ASSERT_TRUE(t);
    EXPECT_EQ(d4recCount(*t), 3);
    EXPECT_TRUE(ctx.notice.empty()) << ctx.notice;
    ASSERT_EQ(appendRecord(*t, {"New"}), 0);
    EXPECT_EQ(d4recno(*t), 4);
    ASSERT_EQ(d4go(*t, 4), 0);
    EXPECT_EQ(f4str(*d4field(*t, "NAME")), "New  ");
    d4go(*t, 4);
    d4delete(*t);
    d4pack(*t);
    d4close(t);
  }
}

// Cut off at any step, a pack leaves the table as it was, byte for byte, or packed, once the
// next open has undone what was cut off; nothing else is left beside it.
TEST(DataFile, InterruptedPackLeavesOldFile) {
  ScratchDir dir;
  const std::string path = makeTable(dir);
  {
    Context ctx = quietContext();
    auto t = d4open(ctx, path);
    d4go(*t, 2);
    d4delete(*t);
    d4close(t);
  }
  const auto before = readBytes(path);
  const long steps = crashpoint::atEveryStep(
      [&] {
        dir.empty();
        writeBytes(path, before);
      },
      [&] {
        Context ctx = quietContext();
        auto t = d4open(ctx, path);
        d4pack(*t);
        d4close(t);
      },
      [&](long n, bool finished) {
        Context ctx = quietContext();
        auto t = d4open(ctx, path);
        ASSERT_TRUE(t) << n;
        const bool packed = readBytes(path) != before;
        EXPECT_EQ(d4recCount(*t), packed ? 2 : 3) << n;
        if (finished) {
          EXPECT_TRUE(packed);
        }
        d4close(t);
        EXPECT_EQ(dir.names(), std::vector<std::string>{"T.dbf"}) << n;
      });
  EXPECT_GE(steps, 4);

  // In-process: a pack whose step fails at any point reports it, puts the table back, and the
  // table goes on unchanged.
  for (long n = 0;; ++n) {
    dir.empty();
    writeBytes(path, before);
    Context ctx = quietContext();
    auto t = d4open(ctx, path);
    d4go(*t, 1);
    d4delete(*t);
    d4go(*t, 2);
    d4flush(*t);
    const auto marked = readBytes(path);
    setWriteFault(WriteFault::Fail, n, 1);
    const int rc = d4pack(*t);
    setWriteFault(WriteFault::None, 0);
    if (rc == 0) {
      EXPECT_EQ(d4recCount(*t), 1);
      break;
    }
    EXPECT_LT(rc, 0) << n;
    EXPECT_EQ(readBytes(path), marked) << n;
    EXPECT_EQ(d4recCount(*t), 3) << n;
    EXPECT_EQ(d4go(*t, 3), 0) << n;
    EXPECT_EQ(d4pack(*t), 0) << n;
    EXPECT_EQ(d4recCount(*t), 1) << n;
    ASSERT_LT(n, 100);
  }
}

}  // namespace
