// Every change of a table is one step: killed, or failing as an input/output error or a full
// disk would, at any write, truncation, sync, rename or removal, it leaves exactly the table
// of before or of after, with every tag whole, and nothing beside the two files.
//
// The table is laid out so that each change splits and frees pages in every tag: keys of
// nearly 100 characters put 9 in a 1024-byte page, the trees are built with full leaves, and
// 109 records leave the last leaf of every tag with a single key, that of record 109.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>

#include "support/crashpoint.h"
#include "testutil.h"

namespace {

using namespace xbtest;

constexpr long kRecords = 109;
constexpr long kLast = kRecords;  // the only key of the last leaf, in every tag

const std::vector<FieldDef> kFields = {{"NAME", 'C', 97, 0}, {"ALT", 'C', 97, 0}, {"CON", 'C', 3, 0}, {"NOTE", 'C', 97, 0}};
const std::vector<TagDef> kTags = {
    {"NAME", "NAME", ".NOT. DELETED()", false, false},
    {"ALT", "ALT", ".NOT. DELETED() .AND. (SUBSTR(ALT,1,1)<>\" \")", false, false},
    {"CONNAME", "CON+NAME", ".NOT. DELETED()", false, false},
    {"NOTEDESC", "NOTE", ".NOT. DELETED()", false, true},
    {"UNAME", "NAME", ".NOT. DELETED()", true, false},
};

// Record i (1-based): names rise with i, notes fall, so that record 109 is last in every tag.
std::vector<std::string> recordTexts(int number) {
  char name[16], alt[16], note[16];
  std::snprintf(name, sizeof name, "N%04d", number);
  std::snprintf(alt, sizeof alt, "A%04d", number);
  std::snprintf(note, sizeof note, "T%04d", 9999 - number);
  return {name, alt, "CCC", note};
}
// Between records 50 and 51 in every tag: into a full leaf.
const std::vector<std::string> kMiddle = {"N0101", "A0101", "CCC", "T9898"};

struct Files {
  std::vector<uint8_t> dbf, mdx;
};

// The records as text: deletion mark and fields, one per record.
std::vector<std::string> contents(Table& t) {
  std::vector<std::string> out;
  for (long r = 1; r <= d4recCount(t); ++r) {
    if (d4go(t, r) != 0) return {"record " + std::to_string(r) + " cannot be read"};
    out.emplace_back(t.record(), static_cast<size_t>(t.recordLength()));
  }
  return out;
}

class AtomicChange : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = dir_.path("T.dbf");
    mdx_ = dir_.path("T.mdx");
    Context ctx = quietContext();
    auto t = d4create(ctx, path_, kFields);
    ASSERT_TRUE(t);
    ASSERT_EQ(d4changeStart(*t), 0);
    for (int i = 1; i <= kRecords; ++i) ASSERT_EQ(appendRecord(*t, recordTexts(i * 2)), 0);
    ASSERT_EQ(d4changeCommit(*t), 0);
    ASSERT_NE(i4create(*t, kTags), nullptr) << ctx.errorText;
    for (const auto& tag : t->index()->tags()) ASSERT_EQ(tag->maxKeys, 9) << tag->name;
    d4close(t);
    base_ = save();
  }

  Files save() const { return {readBytes(path_), readBytes(mdx_)}; }
  void restore(const Files& f) {
    dir_.empty();
    writeBytes(path_, f.dbf);
    writeBytes(mdx_, f.mdx);
  }

  std::unique_ptr<Table> open(Context& ctx) {
    auto t = d4open(ctx, path_);
    if (t) i4open(*t);
    return t;
  }

  // The table as it is after `change` ran on `from` (without faults).
  std::vector<std::string> after(const Files& from, const std::function<int(Table&)>& change) {
    restore(from);
    Context ctx = quietContext();
    auto t = open(ctx);
    EXPECT_EQ(change(*t), 0) << ctx.errorText;
    return contents(*t);
  }

  std::vector<std::string> contentsOf(const Files& f) {
    restore(f);
    Context ctx = quietContext();
    auto t = open(ctx);
    return contents(*t);
  }

  // What the next opener finds: one of the two tables, every tag verified, every record found
  // by a seek in every tag it belongs to, and nothing but the table and its index.
  // Returns true when it is the table of after.
  bool expectBeforeOrAfter(const std::vector<std::string>& before, const std::vector<std::string>& afterChange,
                           const std::string& where) {
    Context ctx = quietContext();
    auto t = open(ctx);
    EXPECT_TRUE(t && t->index()) << where << ": " << ctx.errorText;
    if (!t || !t->index()) return false;
    const auto now = contents(*t);
    const bool isAfter = now == afterChange;
    EXPECT_TRUE(isAfter || now == before) << where << ": neither the table of before nor that of after";
    expectVerified(*t);
    for (const auto& tag : t->index()->tags()) {
      d4tagSelect(*t, tag.get());
      for (long r = 1; r <= d4recCount(*t); ++r) {
        std::vector<char> rec(static_cast<size_t>(t->recordLength()));
        EXPECT_EQ(t->readRecord(r, rec.data()), 0) << where;
        const RecordView view{rec.data(), r};
        if (!tag->passes(view)) continue;
        const std::string key = tag->keyOf(view);
        bool found = false;
        int rc = d4seek(*t, key);
        for (int guard = 0; rc == r4success && guard < 1000 && !found; ++guard) {
          found = d4recno(*t) == r;
          if (!found) rc = d4skip(*t, 1);
          if (rc == 0 && std::string(tag->keyOf(RecordView{t->record(), d4recno(*t)})) != key) break;
        }
        EXPECT_TRUE(found) << where << ": record " << r << " not found by a seek in tag " << tag->name;
      }
    }
    d4close(t);
    EXPECT_EQ(dir_.names(), (std::vector<std::string>{"T.dbf", "T.mdx"})) << where;
    return isAfter;
  }

  // The table as the independent reader, python3-dbf, reads it: its record lines.
  std::string pythonRead() {
    const std::string command =
        std::string(VYR_PYTHON) + " " + VYR_SOURCE_DIR + "/tests/db/xbase/read_with_python_dbf.py " + path_ + " 2>&1";
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
      char buf[4096];
      size_t n;
      while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
      pclose(p);
    }
    return out;
  }

  // Runs `change` on the table `from` killed at every step, then failing at every step as an
  // input/output error and as a full disk, once and for good.
  void everyFault(const std::string& what, const Files& from, const std::function<int(Table&)>& change) {
    const auto before = contentsOf(from);
    const auto afterChange = after(from, change);
    ASSERT_NE(before, afterChange) << what;
    std::string pythonAfter, pythonBefore;
    {
      restore(from);
      pythonBefore = pythonRead();
      Context ctx = quietContext();
      auto t = open(ctx);
      change(*t);
      d4close(t);
      pythonAfter = pythonRead();
      ASSERT_EQ(pythonAfter.find("Traceback"), std::string::npos) << pythonAfter;
    }
    constexpr long kReadAt = 5;  // a kill among the writes to the files, after the journal
    const long steps = crashpoint::atEveryStep(
        [&] { restore(from); },
        [&] {
          Context ctx = quietContext();
          auto t = open(ctx);
          _exit(t && change(*t) == 0 && d4close(t) == 0 ? 0 : 1);
        },
        [&](long n, bool finished) {
          const bool isAfter = expectBeforeOrAfter(before, afterChange, what + ", killed at step " + std::to_string(n));
          if (finished) {
            EXPECT_TRUE(isAfter) << what;
          }
          // The independent reader reads what the next opener leaves, half way through.
          if (n == kReadAt) {
            EXPECT_EQ(pythonRead(), isAfter ? pythonAfter : pythonBefore) << what << ", killed at step " << n;
          }
        });
    ASSERT_GT(steps, kReadAt) << what;
    struct Fault {
      const char* name;
      WriteFault mode;
      long failures;
    } faults[] = {{"EIO once", WriteFault::Fail, 1},
                  {"EIO", WriteFault::Fail, 1L << 60},
                  {"ENOSPC once", WriteFault::FullDisk, 1},
                  {"ENOSPC", WriteFault::FullDisk, 1L << 60}};
    for (const auto& f : faults) {
      for (long n = 0; n <= steps; ++n) {
        const std::string where = what + ", " + f.name + " at step " + std::to_string(n);
        restore(from);
        int rc;
        {
          Context ctx = quietContext();
          auto t = open(ctx);
          ASSERT_TRUE(t && t->index()) << where;
          setWriteFault(f.mode, n, f.failures);
          rc = change(*t);
          if (rc < 0 && f.mode == WriteFault::FullDisk) {
            EXPECT_NE(ctx.errorText.find("the disk is full"), std::string::npos) << where << ": " << ctx.errorText;
          }
          // What the process reads now is what it reported, and closing writes nothing more.
          if (t->index()) {
            const auto now = contents(*t);
            EXPECT_EQ(now, rc == 0 ? afterChange : before) << where << ": " << ctx.errorText;
          }
          d4close(t);
          setWriteFault(WriteFault::None, 0);
        }
        const bool isAfter = expectBeforeOrAfter(before, afterChange, where);
        EXPECT_EQ(isAfter, rc == 0) << where << ": reported " << rc;
        if (rc == 0) break;
      }
    }
  }

  ScratchDir dir_;
  std::string path_, mdx_;
  Files base_;
};

int setTexts(Table& t, const std::vector<std::string>& texts) {
  for (size_t i = 0; i < texts.size(); ++i) f4assign(*d4fieldJ(t, static_cast<int>(i) + 1), texts[i]);
  return 0;
}

int rename(Table& t, long recno, const std::vector<std::string>& texts) {
  int rc = d4go(t, recno);
  if (rc != 0) return rc;
  setTexts(t, texts);
  return d4write(t, recno);
}

int mark(Table& t, long recno, bool deleted) {
  int rc = d4go(t, recno);
  if (rc != 0) return rc;
  if (deleted) d4delete(t);
  else d4recall(t);
  return d4write(t, recno);
}

TEST_F(AtomicChange, AppendSplitsAFullLeafInEveryTag) {
  everyFault("append", base_, [](Table& t) { return appendRecord(t, kMiddle); });
}

TEST_F(AtomicChange, RenameFreesTheLastLeafAndSplitsAnother) {
  everyFault("rename", base_, [](Table& t) { return rename(t, kLast, kMiddle); });
}

TEST_F(AtomicChange, DeleteFreesTheLastLeafOfEveryTag) {
  everyFault("delete", base_, [](Table& t) { return mark(t, kLast, true); });
}

TEST_F(AtomicChange, RecallAndAnAppendTakePagesFromTheFreeList) {
  const auto deleted = [&] {
    Context ctx = quietContext();
    auto t = open(ctx);
    EXPECT_EQ(mark(*t, kLast, true), 0);
    EXPECT_GT(le32At(readBytes(mdx_), 40), 0u);  // freed pages wait in the free list
    d4close(t);
    return save();
  }();
  everyFault("recall", deleted, [](Table& t) { return mark(t, kLast, false); });
  everyFault("append onto the free list", deleted, [](Table& t) { return appendRecord(t, kMiddle); });
}

// Records 100 to 109 marked deleted in one change: all of them or none, the leaves they
// empty freed.
TEST_F(AtomicChange, ARangeIsDeletedAllOrNothing) {
  everyFault("range delete", base_, [](Table& t) {
    int rc = d4changeStart(t);
    for (long r = 100; r <= kRecords && rc == 0; ++r) rc = mark(t, r, true);
    return rc == 0 ? d4changeCommit(t) : (d4changeAbandon(t), rc);
  });
}

}  // namespace
