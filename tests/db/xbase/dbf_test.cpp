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

TEST(DataFile, OpenIsExclusive) {
  ScratchDir dir;
  Context ctx = quietContext();
  const std::string path = makeTable(dir);
  auto first = d4open(ctx, path);
  ASSERT_TRUE(first);
  ctx.errorCode = 0;
  EXPECT_FALSE(d4open(ctx, path));
  EXPECT_EQ(ctx.errorCode, e4open);
  // Another process is refused too.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    Context c = quietContext();
    auto t = d4open(c, path);
    _exit(!t && c.errorCode == e4open ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  d4close(first);
  EXPECT_TRUE(d4open(ctx, path));
  ctx.errorCode = 0;
  EXPECT_FALSE(d4open(ctx, dir.path("missing.dbf")));
  EXPECT_EQ(ctx.errorCode, e4open);
}

// What an interrupted pack leaves is settled by the next open: a journal that is cut off or
// damaged undoes the pack (the replacement is removed, the table stays); one whose
// replacement is not the size it gives is refused, and everything is left for a person.
TEST(DataFile, AJournalThatIsNotWholeUndoesThePack) {
  ScratchDir dir;
  const std::string path = makeTable(dir);
  const auto table = readBytes(path);
  const std::string other = makeTable(dir, "O.dbf");
  std::vector<uint8_t> packed = readBytes(other);
  packed[4] = 2;  // anything that differs from the table
  // A whole journal, as a pack writes it, for a replacement of the table alone.
  std::vector<uint8_t> journal(40, 0);
  std::memcpy(journal.data(), "VYRJRNL1", 8);
  journal[8] = 1;
  put32At(journal, 16, static_cast<uint32_t>(packed.size()));
  uint32_t h = 2166136261u;
  for (size_t i = 0; i < 32; ++i) h = (h ^ journal[i]) * 16777619u;
  put32At(journal, 32, h);
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> damage;
    bool finished;
    int code;  // of the open: 0, or the refusal
  } cases[] = {
      {"whole", [](auto&) {}, true, 0},
      {"cut off", [](auto& j) { j.resize(20); }, false, 0},
      {"empty", [](auto& j) { j.clear(); }, false, 0},
      {"a byte changed", [](auto& j) { j[17] ^= 1; }, false, 0},
      {"another magic", [](auto& j) { j[0] = 'X'; }, false, 0},
      {"the replacement's size differs", [&](auto& j) {
         put32At(j, 16, static_cast<uint32_t>(packed.size() + 1));
         uint32_t hh = 2166136261u;
         for (size_t i = 0; i < 32; ++i) hh = (hh ^ j[i]) * 16777619u;
         put32At(j, 32, hh);
       }, false, e4data},
  };
  for (const auto& c : cases) {
    writeBytes(path, table);
    writeBytes(replacementName(path), packed);
    auto j = journal;
    c.damage(j);
    writeBytes(path + ".jnl", j);
    Context ctx = quietContext();
    auto t = d4open(ctx, path);
    EXPECT_EQ(ctx.errorCode, c.code) << c.what << ": " << ctx.errorText;
    if (c.code != 0) {
      EXPECT_FALSE(t) << c.what;
      EXPECT_TRUE(fileExists(path + ".jnl")) << c.what;
      fs::remove(path + ".jnl");
      fs::remove(replacementName(path));
      continue;
    }
    ASSERT_TRUE(t) << c.what;
    EXPECT_EQ(readBytes(path), c.finished ? packed : table) << c.what;
    EXPECT_EQ(ctx.notice.find(c.finished ? "finished a pack" : "removed what a pack"), path.size() + 2) << c.what << ": " << ctx.notice;
    EXPECT_FALSE(fileExists(path + ".jnl")) << c.what;
    EXPECT_FALSE(fileExists(replacementName(path))) << c.what;
  }
}

Context readerContext() {
  Context ctx = quietContext();
  ctx.readOnly = true;
  return ctx;
}

// Readers share a table, writers have it alone: an open in another process and a second one
// in this process, each after a first open that stays.
TEST(DataFile, ReadersShareATableAndWritersHaveItAlone) {
  ScratchDir dir;
  const std::string path = makeTable(dir);
  struct Case {
    bool firstReads, secondReads, secondOpens;
  } cases[] = {{true, true, true}, {true, false, false}, {false, true, false}, {false, false, false}};
  for (const auto& c : cases) {
    Context first = c.firstReads ? readerContext() : quietContext();
    auto held = d4open(first, path);
    ASSERT_TRUE(held);
    Context second = c.secondReads ? readerContext() : quietContext();
    auto again = d4open(second, path);
    EXPECT_EQ(again != nullptr, c.secondOpens) << c.firstReads << c.secondReads;
    if (!c.secondOpens) {
      EXPECT_EQ(second.errorCode, e4open);
    }
    again.reset();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      Context ctx = c.secondReads ? readerContext() : quietContext();
      auto t = d4open(ctx, path);
      _exit(t ? 0 : ctx.errorCode == e4open ? 1 : 2);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), c.secondOpens ? 0 : 1) << c.firstReads << c.secondReads;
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
        // At most an unfinished append is reported; the count never promises more than is there.
        EXPECT_TRUE(ctx.notice.empty() || ctx.notice.find("unfinished") != std::string::npos) << n << ": " << ctx.notice;
        const long count = d4recCount(*t);
        EXPECT_TRUE(count == 3 || count == 4) << n;
        if (finished) {
          EXPECT_EQ(count, 4);
        }
        for (long r = 1; r <= count; ++r) ASSERT_EQ(d4go(*t, r), 0) << n;
        ASSERT_EQ(d4go(*t, 2), 0);
        EXPECT_EQ(f4str(*d4field(*t, "NAME")), "Bob  ") << n;
        ASSERT_EQ(d4go(*t, 1), 0);
        const std::string first(f4str(*d4field(*t, "NAME")));
        EXPECT_TRUE(first == "Ann  " || first == "Ama  ") << n;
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
  for (long n = 0; n < 2; ++n) {  // the record's write, then the count's
    Context ctx = quietContext();
    auto t = d4open(ctx, path);
    setWriteFault(WriteFault::Fail, n);
    EXPECT_EQ(appendRecord(*t, {"New"}), e4write) << n;
    setWriteFault(WriteFault::None, 0);
    EXPECT_EQ(d4recCount(*t), 3);
    d4close(t);
    // The three records and the header's count are as they were (the date may differ).
    auto after = readBytes(path);
    ASSERT_GE(after.size(), records);
    for (size_t i = 4; i < records; ++i) ASSERT_EQ(after[i], before[i]) << n << " at " << i;
    t = d4open(ctx, path);
    ASSERT_TRUE(t);
    EXPECT_EQ(d4recCount(*t), 3);
    EXPECT_TRUE(ctx.notice.empty() || ctx.notice.find("unfinished") != std::string::npos) << ctx.notice;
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

// Without an index a pack replaces the table with one rename: cut off at any step before it,
// the table is the old one byte for byte, and the next open removes what the pack left.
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
        const bool packed = readBytes(path) != before;
        Context ctx = quietContext();
        auto t = d4open(ctx, path);
        ASSERT_TRUE(t) << n;
        EXPECT_EQ(d4recCount(*t), packed ? 2 : 3) << n;
        if (finished) {
          EXPECT_TRUE(packed);
        }
        d4close(t);
        EXPECT_EQ(dir.names(), std::vector<std::string>{"T.dbf"}) << n;
      });
  EXPECT_GE(steps, 4);

  // In-process: a pack that fails at any step reports it, and the table goes on unchanged.
  for (long n = 0;; ++n) {
    dir.empty();
    writeBytes(path, before);
    Context ctx = quietContext();
    auto t = d4open(ctx, path);
    d4go(*t, 1);
    d4delete(*t);
    d4go(*t, 2);
    const auto marked = readBytes(path);
    setWriteFault(WriteFault::Fail, n);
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
