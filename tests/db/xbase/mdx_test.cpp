// Production indexes: the file layout byte by byte, seek and skip results, tag maintenance
// under every record change, damaged index files, and interrupted rebuilds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>

#include "support/crashpoint.h"
#include "db/xbase/fileio.h"
#include "support/crashpoint.h"
#include "testutil.h"

namespace {

using namespace xbtest;

struct ObjectRow {
  const char *name1, *name2, *common, *display, *con, *ra, *dec;
};

// Record 4 has a second name with a blank first character, record 3 none at all.
const ObjectRow kObjects[] = {
    {"M 31", "NGC 224", "Andromeda Galaxy", "G", "AND", "00:42:44.3", "+41:16:09"},
    {"M 42", "NGC 1976", "Orion Nebula", "B", "ORI", "05:35:17.3", "-05:23:28"},
    {"Sun", "", "", "*", "", "00:00:00.0", "+00:00:00"},
    {"M 1", " X", "Crab Nebula", "B", "TAU", "05:34:31.9", "+22:00:52"},
};

std::unique_ptr<Table> objectTable(Context& ctx, const std::string& path, size_t rows = 4) {
  auto t = d4create(ctx, path, objectFieldDefs());
  EXPECT_TRUE(t) << ctx.errorText;
  for (size_t i = 0; i < rows; ++i) {
    const auto& o = kObjects[i];
    EXPECT_EQ(appendRecord(*t, {o.name1, o.name2, o.common, o.display, "", o.con, o.ra, o.dec}), 0);
  }
  return t;
}

std::string field(Table& t, const char* name) { return std::string(f4str(*d4field(t, name))); }
std::string pad(const std::string& s, size_t n) { return s + std::string(n - s.size(), ' '); }

TEST(Index, LayoutByteByByte) {
  ScratchDir dir;
  Context ctx = quietContext();
  auto t = objectTable(ctx, dir.path("VyrData.dbf"), 3);
  const auto tags = objectTagDefs();
  ASSERT_NE(i4create(*t, tags), nullptr) << ctx.errorText;
  d4close(t);
  const auto b = readBytes(dir.path("VyrData.mdx"));

  // File header: six tags, header in pages 0-3, one 1024-byte block per tag header, one leaf each.
  ASSERT_EQ(b.size(), 28u * 512);
  EXPECT_EQ(b[0], 2);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[4])), "VyrData");
  EXPECT_EQ(le16At(b, 20), 2);
  EXPECT_EQ(le16At(b, 22), 1024);
  EXPECT_EQ(b[24], 1);
  EXPECT_EQ(b[25], 48);
  EXPECT_EQ(b[26], 32);
  EXPECT_EQ(le16At(b, 28), 6);
  EXPECT_EQ(le32At(b, 32), 28u);
  EXPECT_EQ(le32At(b, 36), 0u);
  EXPECT_EQ(le32At(b, 40), 0u);
  EXPECT_EQ(b[44], b[1]);

  // Tag table: entry i at 512 + 32 i, with the name tree (left, right, parent).
  EXPECT_EQ(b[512 + 17], 1);
  struct Entry {
    const char* name;
    uint32_t page;
    int left, right, parent;
  } entries[] = {{"DNAME1", 4, 3, 2, 0}, {"DNAME2", 6, 0, 6, 1}, {"DCOMON", 8, 0, 4, 1},
                 {"DDSPLY", 10, 5, 0, 3}, {"DCON", 12, 0, 0, 4}, {"DRA", 14, 0, 0, 2}};
  for (size_t i = 0; i < 6; ++i) {
    const size_t e = 512 + 32 * (i + 1);
    EXPECT_EQ(le32At(b, e), entries[i].page) << entries[i].name;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[e + 4])), entries[i].name);
    EXPECT_EQ(b[e + 15], 0x10);
    EXPECT_EQ(b[e + 16], entries[i].left) << entries[i].name;
    EXPECT_EQ(b[e + 17], entries[i].right) << entries[i].name;
    EXPECT_EQ(b[e + 18], entries[i].parent) << entries[i].name;
    EXPECT_EQ(b[e + 19], 0x02);
    EXPECT_EQ(b[e + 20], 'C');
  }

  // Tag headers.
  struct Header {
    size_t tag;
    uint32_t root;
    int keyLen;
    const char* key;
    const char* filter;
    int plainField;
  } headers[] = {{0, 16, 18, "DNAME1", ".NOT. DELETED()", 1},
                 {1, 18, 18, "DNAME2", ".NOT. DELETED() .AND. (SUBSTR(DNAME2,1,1)<>\" \")", 1},
                 {5, 26, 19, "DRA+DDEC", ".NOT. DELETED()", 0}};
  for (const auto& h : headers) {
    const size_t at = 512 * entries[h.tag].page;
    EXPECT_EQ(le32At(b, at), h.root) << h.key;
    EXPECT_EQ(le32At(b, at + 4), 2u);
    EXPECT_EQ(b[at + 8], 0x10);
    EXPECT_EQ(b[at + 9], 'C');
    EXPECT_EQ(le16At(b, at + 12), h.keyLen);
    EXPECT_EQ(le16At(b, at + 14), 42);
    EXPECT_EQ(le16At(b, at + 16), 0);
    EXPECT_EQ(le16At(b, at + 18), 24);
    EXPECT_EQ(b[at + 23], 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[at + 24])), h.key);
    EXPECT_EQ(b[at + 245], 1);
    EXPECT_EQ(b[at + 246], 1);
    EXPECT_EQ(le32At(b, at + 248), h.root);
    EXPECT_EQ(le32At(b, at + 252), h.root);
    EXPECT_EQ(b[at + 480], h.plainField);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[at + 762])), h.filter);
  }

  // DNAME1's leaf: three keys in order with their record numbers, zero after the last.
  const size_t leaf = 512 * 16;
  EXPECT_EQ(le32At(b, leaf), 3u);
  const std::pair<uint32_t, const char*> keys[] = {{1, "M 31"}, {2, "M 42"}, {3, "Sun"}};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(le32At(b, leaf + 8 + 24 * i), keys[i].first);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[leaf + 12 + 24 * i]), 18), pad(keys[i].second, 18));
  }
  EXPECT_EQ(le32At(b, leaf + 8 + 24 * 3), 0u);
  // DNAME2 holds only the records with a second name.
  EXPECT_EQ(le32At(b, 512 * 18), 2u);
  // DRA: the key is the two fields side by side.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[512 * 26 + 12]), 19), "00:00:00.0+00:00:00");

  // The data file now names its production index, and the fields that are whole keys.
  const auto d = readBytes(dir.path("VyrData.dbf"));
  EXPECT_EQ(d[28], 1);
  const int keyField[] = {1, 1, 1, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0};
  for (size_t i = 0; i < 14; ++i) EXPECT_EQ(d[32 + 32 * i + 31], keyField[i]) << i;
}

TEST(Index, SeekResults) {
  ScratchDir dir;
  Context ctx = quietContext();
  auto t = objectTable(ctx, dir.path("VyrData.dbf"));
  ASSERT_NE(i4create(*t, objectTagDefs()), nullptr);
  EXPECT_EQ(d4seek(*t, "M 31"), e4tag);  // no tag selected
  d4tagSelect(*t, d4tag(*t, "DNAME1"));
  struct Case {
    const char* text;
    int result;
    long recno;
  } cases[] = {
      {"M 31", r4success, 1},
      {"M 31              ", r4success, 1},  // all 18 characters
      {"M", r4success, 4},                     // partial: the first "M..." in order is "M 1"
      {"M 3", r4success, 1},
      {"M 5", r4after, 3},                     // next above is "Sun"
      {"A", r4after, 4},
      {"", r4success, 4},
      {"Zeta", r4eof, 5},
      {"M 31 and more text that is longer than the key", r4after, 2},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(d4seek(*t, c.text), c.result) << c.text;
    EXPECT_EQ(d4recno(*t), c.recno) << c.text;
    EXPECT_EQ(d4eof(*t), c.result == r4eof) << c.text;
  }
  // A filter on a blank first character: record 4's " X" is not in DNAME2.
  d4tagSelect(*t, d4tag(*t, "DNAME2"));
  EXPECT_EQ(d4seek(*t, " X"), r4after);
  EXPECT_EQ(d4recno(*t), 2);  // "NGC 1976" is the lowest key there
  EXPECT_EQ(walkRecnos(*t, "DNAME2"), (std::vector<long>{2, 1}));
  EXPECT_EQ(walkRecnos(*t, "DCON"), (std::vector<long>{1, 2, 4}));
  EXPECT_EQ(walkRecnos(*t, "DDSPLY"), (std::vector<long>{3, 2, 4, 1}));
  EXPECT_EQ(walkRecnos(*t, "DRA"), (std::vector<long>{3, 1, 4, 2}));
  EXPECT_EQ(d4tag(*t, "NOSUCH"), nullptr);
  EXPECT_EQ(ctx.errorCode, e4tag);
}

TEST(Index, SkipAtBothEnds) {
  ScratchDir dir;
  Context ctx = quietContext();
  auto t = objectTable(ctx, dir.path("VyrData.dbf"));
  ASSERT_NE(i4create(*t, objectTagDefs()), nullptr);
  d4tagSelect(*t, d4tag(*t, "DNAME1"));  // order: 4 "M 1", 1 "M 31", 2 "M 42", 3 "Sun"
  ASSERT_EQ(d4top(*t), 0);
  EXPECT_EQ(d4recno(*t), 4);
  EXPECT_EQ(d4skip(*t, -1), r4bof);
  EXPECT_EQ(d4recno(*t), 4);  // stays on the first
  EXPECT_TRUE(d4bof(*t));
  EXPECT_EQ(d4skip(*t, 2), 0);
  EXPECT_EQ(d4recno(*t), 2);
  EXPECT_EQ(d4skip(*t, 0), 0);
  EXPECT_EQ(d4recno(*t), 2);
  EXPECT_EQ(d4skip(*t, 1), 0);
  EXPECT_EQ(d4recno(*t), 3);
  EXPECT_EQ(d4skip(*t, 1), r4eof);
  EXPECT_TRUE(d4eof(*t));
  EXPECT_EQ(d4recno(*t), 5);
  EXPECT_EQ(d4skip(*t, 1), r4eof);
  EXPECT_EQ(d4skip(*t, -1), 0);  // from end of file back to the last entry
  EXPECT_EQ(d4recno(*t), 3);
  EXPECT_EQ(d4skip(*t, -10), r4bof);
  EXPECT_EQ(d4recno(*t), 4);
  ASSERT_EQ(d4bottom(*t), 0);
  EXPECT_EQ(d4recno(*t), 3);
  // Skips follow the tag from a record read by number, too.
  ASSERT_EQ(d4go(*t, 1), 0);
  EXPECT_EQ(d4skip(*t, 1), 0);
  EXPECT_EQ(d4recno(*t), 2);
  // Without a tag: record order.
  d4tagSelect(*t, nullptr);
  ASSERT_EQ(d4top(*t), 0);
  EXPECT_EQ(d4skip(*t, -1), r4bof);
  EXPECT_EQ(d4recno(*t), 1);
  EXPECT_EQ(d4skip(*t, 3), 0);
  EXPECT_EQ(d4recno(*t), 4);
  EXPECT_EQ(d4skip(*t, 1), r4eof);
  // An empty tag: seek and top report end of file.
  d4tagSelect(*t, d4tag(*t, "DNAME1"));
  for (long r = 1; r <= 4; ++r) {
    ASSERT_EQ(d4go(*t, r), 0);
    d4delete(*t);
  }
  ASSERT_EQ(d4flush(*t), 0);
  EXPECT_EQ(d4top(*t), r4eof);
  EXPECT_EQ(d4seek(*t, "M"), r4eof);
  EXPECT_EQ(d4skip(*t, -1), r4bof);
}

TEST(Index, DeletedRecordsAreInNoTag) {
  ScratchDir dir;
  Context ctx = quietContext();
  auto t = objectTable(ctx, dir.path("VyrData.dbf"));
  ASSERT_NE(i4create(*t, objectTagDefs()), nullptr);
  ASSERT_EQ(d4go(*t, 2), 0);
  d4delete(*t);
  ASSERT_EQ(d4go(*t, 1), 0);  // written, with the tags, before the move
  for (const auto& tag : t->index()->tags()) {
    const auto r = walkRecnos(*t, tag->name);
    EXPECT_EQ(std::count(r.begin(), r.end(), 2L), 0) << tag->name;
  }
  d4tagSelect(*t, d4tag(*t, "DNAME1"));
  EXPECT_EQ(d4seek(*t, "M 42"), r4after);
  EXPECT_EQ(d4recno(*t), 3);
  // Only a read by number reaches it.
  ASSERT_EQ(d4go(*t, 2), 0);
  EXPECT_TRUE(d4deleted(*t));
  d4recall(*t);
  ASSERT_EQ(d4write(*t, 2), 0);
  EXPECT_EQ(d4seek(*t, "M 42"), r4success);
  EXPECT_EQ(d4recno(*t), 2);
  expectVerified(*t);
}

TEST(Index, LogTagsAndTheLinkToObjects) {
  ScratchDir dir;
  Context ctx = quietContext();
  auto t = d4create(ctx, dir.path("VyrLogf.dbf"), logFieldDefs());
  ASSERT_TRUE(t);
  ASSERT_NE(i4create(*t, logTagDefs()), nullptr);
  // OBINDX OBDATE OBTIME ... OBMES(12) OBG(13) OBHER(14) OBT(15)
  auto add = [&](const char* obj, const char* date, const char* time, const char* mes, const char* g) {
    std::vector<std::string> f(15);
    f[0] = obj;
    f[1] = date;
    f[2] = time;
    f[11] = mes;
    f[12] = g;
    f[13] = "123";
    f[14] = "a";
    return appendRecord(*t, f);
  };
  ASSERT_EQ(add("M 31", "240105", "21:00 CST", "031", "H"), 0);
  ASSERT_EQ(add("M 42", "231201", "20:00 CST", "   ", " "), 0);
  ASSERT_EQ(add("M 31", "231115", "22:30 CST", " 31", "N"), 0);
  ASSERT_EQ(add("M 31", "231115", "19:05 CST", "", ""), 0);
  EXPECT_EQ(walkRecnos(*t, "OBINDX1"), (std::vector<long>{4, 3, 1, 2}));
  EXPECT_EQ(walkRecnos(*t, "OBINDX2"), (std::vector<long>{4, 3, 2, 1}));
  EXPECT_EQ(walkRecnos(*t, "OBMES"), (std::vector<long>{3, 1}));  // "   " and blank stay out
  EXPECT_EQ(walkRecnos(*t, "OBHER"), (std::vector<long>{1, 3}));
  // An object's entries: seek its 18-character DNAME1, oldest first, while OBINDX matches.
  d4tagSelect(*t, d4tag(*t, "OBINDX1"));
  const std::string key = pad("M 31", 18);
  ASSERT_EQ(d4seek(*t, key), r4success);
  std::vector<long> entries;
  do {
    if (field(*t, "OBINDX") != key) break;
    entries.push_back(d4recno(*t));
  } while (d4skip(*t, 1) == 0);
  EXPECT_EQ(entries, (std::vector<long>{4, 3, 1}));
  EXPECT_EQ(d4seek(*t, pad("M 1", 18)), r4after);
  expectVerified(*t);
}

// Many random appends, key changes, deletions and recalls, so that leaves split and empty
// out and the trees grow and shrink (a tag with long keys gets several levels); every tag
// must stay exact and walking by skips must agree with the tree.
TEST(Index, MaintenanceUnderRandomChanges) {
  ScratchDir dir;
  Context ctx = quietContext();
  auto t = objectTable(ctx, dir.path("VyrData.dbf"));
  auto tags = objectTagDefs();
  tags.push_back({"LONG", "DDESCR+DNAME1+DNAME2", ".NOT. DELETED()", false, false});
  tags.push_back({"DESC", "DCON+DRA", "", false, true});
  ASSERT_NE(i4create(*t, tags), nullptr) << ctx.errorText;
  std::mt19937 rng(42);
  auto word = [&](bool mayBeBlank) {
    static const char* parts[] = {"M ", "NGC ", "IC ", "Alpha ", " ", "Zeta "};
    if (mayBeBlank && rng() % 5 == 0) return std::string();
    std::string s = parts[rng() % 6];
    s += std::to_string(rng() % 60);
    return s;
  };
  auto fill = [&] {
    f4assign(*d4field(*t, "DNAME1"), word(false));
    f4assign(*d4field(*t, "DNAME2"), word(true));
    f4assign(*d4field(*t, "DCOMON"), word(true));
    f4assign(*d4field(*t, "DDSPLY"), std::string(1, "0GBO*"[rng() % 5]));
    f4assign(*d4field(*t, "DCON"), rng() % 4 ? "ORI" : "");
    f4assign(*d4field(*t, "DRA"), std::to_string(rng() % 24));
    f4assign(*d4field(*t, "DDESCR"), word(true) + word(true));
  };
  for (int step = 1; step <= 3000; ++step) {
    const unsigned op = rng() % 10;
    if (op < 4 || d4recCount(*t) < 10) {
      ASSERT_EQ(d4append_start(*t, 1), 0);
      d4blank(*t);
      fill();
      ASSERT_EQ(d4append(*t), 0);
    } else {
      ASSERT_EQ(d4go(*t, 1 + static_cast<long>(rng() % static_cast<unsigned>(d4recCount(*t)))), 0);
      if (op < 7) {
        fill();
        ASSERT_EQ(d4write(*t, d4recno(*t)), 0);
      } else if (op < 9) {
        d4delete(*t);
      } else {
        d4recall(*t);
      }
    }
    if (step % 500 == 0) {
      ASSERT_EQ(d4flush(*t), 0);
      expectVerified(*t);
      if (HasFailure()) return;
    }
  }
  ASSERT_EQ(d4flush(*t), 0);
  for (const auto& tag : t->index()->tags()) {
    const auto tree = walkRecnos(*t, tag->name);
    d4tagSelect(*t, tag.get());
    std::vector<long> forward, backward;
    for (int rc = d4top(*t); rc == 0; rc = d4skip(*t, 1)) forward.push_back(d4recno(*t));
    for (int rc = d4bottom(*t); rc == 0; rc = d4skip(*t, -1)) {
      backward.push_back(d4recno(*t));
      if (d4bof(*t)) break;
    }
    std::reverse(backward.begin(), backward.end());
    EXPECT_EQ(forward, tree) << tag->name;
    EXPECT_EQ(backward, tree) << tag->name;
  }
  // The file reopens with the same tags and contents; a pack then renumbers and rebuilds.
  d4close(t);
  t = d4open(ctx, dir.path("VyrData.dbf"));
  ASSERT_NE(i4open(*t), nullptr);
  expectVerified(*t);
  ASSERT_EQ(d4pack(*t), 0);
  expectVerified(*t);
  ASSERT_EQ(t->index()->tags().size(), 8u);
}

std::string hex(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// The coding that drops the zeros before the decimal point (628750 as "62875" and an
// exponent), which earlier versions of this engine wrote: the same value.
std::string withoutTrailingZeros(std::string key) {
  int n = (static_cast<uint8_t>(key[1]) >> 2) & 0x1F;
  auto digit = [&](int i) { return i % 2 == 0 ? static_cast<uint8_t>(key[2 + i / 2]) >> 4 : key[2 + i / 2] & 15; };
  while (n > 1 && digit(n - 1) == 0) --n;
  key[1] = static_cast<char>((n << 2) | (static_cast<uint8_t>(key[1]) & 0x83));
  return key;
}

TEST(Index, NumericKeysAsDBaseWritesThem) {
  struct Case {
    double value;
    const char* key;  // the leading bytes; the rest of the 12 are zero
  } cases[] = {
      {628750.00, "3a19628750"},     // every digit up to the units place
      {20.5, "360d2050"},           // 20.50: the zero after the point is not counted
      {-48700, "39954870"},
      {-48701.91, "399d48701910"},
      {466, "370d4660"},
      {100, "370d10"},
      {1, "350510"},
      {0.05, "330550"},            // below 0x34: one zero after the point first
      {-0.5, "348550"},
      {123456789012.5, "40351234567890125"},
      {0, "3401"},
  };
  for (const auto& c : cases) {
    const std::string key = numericKey(c.value);
    ASSERT_EQ(key.size(), 12u);
    const std::string want = c.key + std::string(24 - std::strlen(c.key), '0');
    EXPECT_EQ(hex(key), want) << c.value;
    EXPECT_EQ(numericKeyValue(reinterpret_cast<const uint8_t*>(key.data())), c.value) << c.value;
    // The shorter coding reads as the same value.
    const std::string other = withoutTrailingZeros(key);
    EXPECT_EQ(numericKeyValue(reinterpret_cast<const uint8_t*>(other.data())), c.value) << c.value;
    EXPECT_EQ(compareNumericKeys(reinterpret_cast<const uint8_t*>(key.data()), reinterpret_cast<const uint8_t*>(other.data())), 0);
  }
}

// A numeric tag whose keys are in the shorter coding: seeks find them, changes keep them in
// order, and verify counts another coding as a note, not a problem, until a reindex.
TEST(Index, NumericKeysInTheShorterCodingAreRead) {
  ScratchDir dir;
  Context ctx = quietContext();
  const std::string path = dir.path("AMOUNTS.DBF");
  {
    auto t = d4create(ctx, path, std::vector<FieldDef>{{"AMOUNT", 'N', 10, 2}});
    ASSERT_TRUE(t);
    for (int i = 0; i < 300; ++i) {
      char buf[16];
      std::snprintf(buf, sizeof buf, "%10.2f", (i - 150) * 100.0);
      ASSERT_EQ(appendRecord(*t, {buf}), 0);
    }
    ASSERT_NE(i4create(*t, std::vector<TagDef>{{"AMOUNT", "AMOUNT", "", false, false}}), nullptr);
  }
  auto mdx = readBytes(dir.path("AMOUNTS.MDX"));
  long rewritten = 0;
  for (int i = 0; i < 300; ++i) {
    const std::string k = numericKey((i - 150) * 100.0), o = withoutTrailingZeros(k);
    if (o == k) continue;
    const std::vector<uint8_t> key(k.begin(), k.end()), other(o.begin(), o.end());
    for (auto at = std::search(mdx.begin(), mdx.end(), key.begin(), key.end()); at != mdx.end();
         at = std::search(at + 12, mdx.end(), key.begin(), key.end())) {
      std::copy(other.begin(), other.end(), at);
      ++rewritten;
    }
  }
  ASSERT_GT(rewritten, 250);
  writeBytes(dir.path("AMOUNTS.MDX"), mdx);

  auto t = d4open(ctx, path);
  ASSERT_NE(i4open(*t), nullptr);
  d4tagSelect(*t, d4tag(*t, "AMOUNT"));
  EXPECT_EQ(d4seek(*t, "-4800"), r4success);
  EXPECT_EQ(d4recno(*t), 103);
  EXPECT_EQ(d4seek(*t, "-4801.91"), r4after);
  EXPECT_EQ(d4recno(*t), 103);
  auto checks = verifyIndex(*t);
  EXPECT_EQ(checks[0].problems, 0) << checks[0].details.front();
  EXPECT_GT(checks[0].noteCount, 250);
  ASSERT_FALSE(checks[0].notes.empty());
  // Both keys read "-15000": the note shows their bytes.
  EXPECT_EQ(checks[0].notes[0], "record 1 has key \"-15000\" (398915000000000000000000), the same value as this engine "
                                "writes, \"-15000\" (399515000000000000000000), in another coding");
  // A record changed through the engine leaves its old key and takes the new coding.
  ASSERT_EQ(d4go(*t, 103), 0);
  f4assign(*d4field(*t, "AMOUNT"), "   4850.00");
  ASSERT_EQ(d4write(*t, 103), 0);
  expectVerified(*t);
  EXPECT_EQ(d4seek(*t, "4850"), r4success);
  EXPECT_EQ(d4recno(*t), 103);
  ASSERT_EQ(i4reindex(*t), 0);
  checks = verifyIndex(*t);
  EXPECT_EQ(checks[0].problems + checks[0].noteCount, 0);
}

// Another writer's key for a blank date is a note, not a problem.
TEST(Index, AnotherWritersBlankDateKeyIsANote) {
  ScratchDir dir;
  Context ctx = quietContext();
  const std::string path = dir.path("DATES.DBF");
  {
    auto t = d4create(ctx, path, std::vector<FieldDef>{{"NAME", 'C', 5, 0}, {"WHEN", 'D', 8, 0}});
    for (const auto& [name, when] : {std::pair{"a", "20240105"}, {"b", ""}, {"c", "19991231"}, {"d", ""}})
      ASSERT_EQ(appendRecord(*t, {name, when}), 0);
    ASSERT_NE(i4create(*t, std::vector<TagDef>{{"WHEN", "WHEN", "", false, false}}), nullptr);
  }
  auto mdx = readBytes(dir.path("DATES.MDX"));
  const size_t header = 512 * static_cast<size_t>(le32At(mdx, 544));
  const size_t leaf = 512 * static_cast<size_t>(le32At(mdx, header)), item = le16At(mdx, header + 18);
  const std::string other = dateKey(-1e100);
  for (size_t i = 0; i < 2; ++i) {  // the two blank dates sort first
    ASSERT_EQ(dateKey(0), std::string(reinterpret_cast<const char*>(&mdx[leaf + 12 + i * item]), 8));
    std::copy(other.begin(), other.end(), mdx.begin() + static_cast<long>(leaf + 12 + i * item));
  }
  writeBytes(dir.path("DATES.MDX"), mdx);
  auto t = d4open(ctx, path);
  ASSERT_NE(i4open(*t), nullptr);
  const auto checks = verifyIndex(*t);
  EXPECT_EQ(checks[0].problems, 0) << checks[0].details.front();
  ASSERT_EQ(checks[0].noteCount, 2);
  EXPECT_EQ(checks[0].notes[0].rfind("record 2 has a blank date, stored as \"        \" (", 0), 0u) << checks[0].notes[0];
}

// Builds a table big enough for interior pages.
std::string bigIndexedTable(const ScratchDir& dir) {
  Context ctx = quietContext();
  const std::string path = dir.path("VyrData.dbf");
  auto t = d4create(ctx, path, objectFieldDefs());
  for (int i = 0; i < 200; ++i) appendRecord(*t, {std::string("Obj ").append(std::to_string(1000 + i)), std::string("N").append(std::to_string(i))});
  EXPECT_NE(i4create(*t, objectTagDefs()), nullptr);
  d4close(t);
  return path;
}

TEST(Index, DamagedIndexLeavesTableUsable) {
  ScratchDir dir;
  const std::string path = bigIndexedTable(dir);
  const std::string mdx = dir.path("VyrData.mdx");
  const auto good = readBytes(mdx);
  const uint32_t tagHeader = le32At(good, 544);  // DNAME1
  const size_t th = 512 * static_cast<size_t>(tagHeader);
  const uint32_t root = le32At(good, th);
  const size_t rt = 512 * static_cast<size_t>(root);
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> damage;
    int openCode;  // 0: opens, and the damage shows when the tag is used
  } cases[] = {
      {"truncated header", [](auto& b) { b.resize(1000); }, e4index},
      {"block size", [](auto& b) { b[22] = 0x33; }, e4index},
      {"tag count", [](auto& b) { b[28] = 200; }, e4index},
      {"tag header outside the file", [](auto& b) { put32At(b, 544, 0x00FFFFFF); }, e4index},
      {"root outside the file", [&](auto& b) { put32At(b, th, 0x7FFFFFFF); }, e4index},
      {"key longer than its item", [&](auto& b) { b[th + 12] = 30; }, e4index},
      {"too many keys per block", [&](auto& b) { b[th + 14] = 200; }, e4index},
      {"key type", [&](auto& b) { b[th + 9] = 'Q'; }, e4index},
      {"key expression", [&](auto& b) { std::memcpy(&b[th + 24], "DNAME1+\0", 8); }, e4expr},
      {"filter expression", [&](auto& b) { std::memcpy(&b[th + 762], "FOO()\0", 6); }, e4expr},
      {"child points to its parent", [&](auto& b) { put32At(b, rt + 8, root); }, 0},
      {"child outside the file", [&](auto& b) { put32At(b, rt + 8, 0x00FFFFF0); }, 0},
      {"key count above the block", [&](auto& b) { put32At(b, rt, 5000); }, 0},
      {"record number not in the table", [&](auto& b) {
         const uint32_t leaf = le32At(b, rt + 8);
         put32At(b, 512 * static_cast<size_t>(leaf) + 8, 9999);
       }, 0},
  };
  for (const auto& c : cases) {
    auto b = good;
    c.damage(b);
    writeBytes(mdx, b);
    Context ctx = quietContext();
    auto t = d4open(ctx, path);
    ASSERT_TRUE(t) << c.what;
    Index* index = i4open(*t);
    if (c.openCode != 0) {
      EXPECT_EQ(index, nullptr) << c.what;
      EXPECT_EQ(ctx.errorCode, c.openCode) << c.what << ": " << ctx.errorText;
    } else {
      ASSERT_NE(index, nullptr) << c.what;
      d4tagSelect(*t, d4tag(*t, "DNAME1"));
      EXPECT_EQ(d4seek(*t, "Obj 1000"), e4index) << c.what;
      EXPECT_EQ(d4top(*t), e4index) << c.what;
      const auto checks = verifyIndex(*t);
      EXPECT_GT(checks.front().problems, 0) << c.what;
      EXPECT_EQ(checks[1].problems, 0) << c.what;  // the other tags are fine
    }
    // The table itself goes on.
    EXPECT_EQ(d4go(*t, 200), 0) << c.what;
    EXPECT_EQ(field(*t, "DNAME1"), pad("Obj 1199", 18));
  }
  // A reindex repairs it.
  Context ctx = quietContext();
  auto t = d4open(ctx, path);
  ASSERT_NE(i4create(*t, objectTagDefs()), nullptr);
  expectVerified(*t);
}

// A separator left behind by a key that is gone misleads readers that trust it: verify says
// which page and which keys. The engine's own seek gets past it.
TEST(Index, VerifyReportsAStaleSeparator) {
  ScratchDir dir;
  const std::string path = bigIndexedTable(dir);
  const std::string mdx = dir.path("VyrData.mdx");
  auto b = readBytes(mdx);
  const size_t root = 512 * static_cast<size_t>(le32At(b, 512 * static_cast<size_t>(le32At(b, 544))));
  ASSERT_GT(le32At(b, root), 1u);  // an interior root with separators
  const std::string highest(reinterpret_cast<const char*>(&b[root + 12]), 18);
  std::memcpy(&b[root + 12], "Obj 1041 (gone)   ", 18);
  writeBytes(mdx, b);
  Context ctx = quietContext();
  auto t = d4open(ctx, path);
  ASSERT_NE(i4open(*t), nullptr);
  const auto checks = verifyIndex(*t);
  ASSERT_EQ(checks[0].problems, 1);
  EXPECT_EQ(checks[0].details[0], "tag DNAME1: page " + std::to_string(root / 512) +
                                      ": separator \"Obj 1041 (gone)   \" is not the highest key below it, \"" + highest + "\"");
  d4tagSelect(*t, d4tag(*t, "DNAME1"));
  EXPECT_EQ(d4seek(*t, "Obj 1041 ("), r4after);
  EXPECT_EQ(d4recno(*t), 43);
}

// Faults that a walk of each tag alone does not show: a free list that leads into a live tree
// (the next split would hand the page out twice), a tag whose definition could not be made
// again (a name longer than ten characters reads, but a reindex refuses it), and tags that
// hold record numbers past the header's count.
TEST(Index, VerifyFindsWhatAWalkAloneDoesNotShow) {
  ScratchDir dir;
  const std::string path = bigIndexedTable(dir);
  const std::string mdx = dir.path("VyrData.mdx");
  const auto good = readBytes(mdx), table = readBytes(path);
  const uint32_t root = le32At(good, 512 * static_cast<size_t>(le32At(good, 544)));  // DNAME1's root
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>& dbf, std::vector<uint8_t>& index)> damage;
    std::string says;
  } cases[] = {
      {"free list into a tree", [&](auto&, auto& b) { put32At(b, 36, root); put32At(b, 40, 1); },
       "page " + std::to_string(root) + " is in the free list and in the tag"},
      {"free list outside the file", [&](auto&, auto& b) { put32At(b, 36, 1u << 30); put32At(b, 40, 1); },
       "the free list leads to page " + std::to_string(1u << 30) + ", outside the file"},
      {"a name too long to be made again", [&](auto&, auto& b) { std::memcpy(&b[544 + 4], "DNAME1XXXXX", 11); },
       "the tag reads, but could not be made again"},
      {"records past the count", [&](auto& d, auto&) { put32At(d, 4, 150); }, "the tag holds record numbers up to 200, the header counts 150"},
  };
  for (const auto& c : cases) {
    auto d = table, b = good;
    c.damage(d, b);
    writeBytes(path, d);
    writeBytes(mdx, b);
    Context ctx = quietContext();
    auto t = d4open(ctx, path);
    ASSERT_NE(i4open(*t), nullptr) << c.what << ": " << ctx.errorText;
    const auto checks = verifyIndex(*t);
    std::string all;
    for (const auto& check : checks)
      for (const auto& detail : check.details) all += detail + "\n";
    EXPECT_NE(all.find(c.says), std::string::npos) << c.what << ": " << all;
  }
}

TEST(Index, CreateReplacesAndAnInterruptedRebuildKeepsTheOldFile) {
  ScratchDir dir;
  const std::string path = bigIndexedTable(dir);
  const std::string mdx = dir.path("VyrData.mdx");
  const auto dbfBefore = readBytes(path), before = readBytes(mdx);
  const std::vector<TagDef> only = {{"ONLY", "DNAME2", "", false, true}};
  const long steps = crashpoint::atEveryStep(
      [&] {
        dir.empty();
        writeBytes(path, dbfBefore);
        writeBytes(mdx, before);
      },
      [&] {
        Context ctx = quietContext();
        auto t = d4open(ctx, path);
        i4create(*t, only);
        _exit(t->index() ? 0 : 1);
      },
      [&](long n, bool finished) {
        // Either the old file, byte for byte, or a complete new one, once the next open has
        // undone what was cut off; nothing else is left.
        Context ctx = quietContext();
        auto t = d4open(ctx, path);
        const bool rebuilt = readBytes(mdx) != before;
        ASSERT_NE(i4open(*t), nullptr) << n;
        EXPECT_EQ(t->index()->tags().size(), rebuilt ? 1u : 6u) << n;
        expectVerified(*t);
        if (finished) {
          EXPECT_TRUE(rebuilt);
        }
        d4close(t);
        EXPECT_EQ(dir.names(), (std::vector<std::string>{"VyrData.dbf", "VyrData.mdx"})) << n;
      });
  EXPECT_GE(steps, 3);
  dir.empty();
  writeBytes(path, dbfBefore);
  writeBytes(mdx, before);
  // A step that fails in the process at any point reports the error, puts the old file back
  // and keeps the open index.
  Context ctx = quietContext();
  auto t = d4open(ctx, path);
  ASSERT_NE(i4open(*t), nullptr);
  for (long n = 0;; ++n) {
    ASSERT_LT(n, steps);
    setWriteFault(WriteFault::Fail, n, 1);
    Index* rebuilt = i4create(*t, only);
    setWriteFault(WriteFault::None, 0);
    if (rebuilt) {
      EXPECT_EQ(rebuilt->tags().size(), 1u);
      ASSERT_NE(i4create(*t, objectTagDefs()), nullptr);
      break;
    }
    EXPECT_LT(ctx.errorCode, 0) << n;
    EXPECT_EQ(readBytes(mdx), before) << n;
    EXPECT_FALSE(fileExists(replacementName(mdx))) << n;
    ASSERT_NE(t->index(), nullptr) << n;
    EXPECT_EQ(t->index()->tags().size(), 6u) << n;
  }
  // A successful create replaces the file: one descending tag now.
  ASSERT_NE(i4create(*t, std::vector<TagDef>{{"ONLY", "DNAME2", "", false, true}}), nullptr);
  ASSERT_EQ(t->index()->tags().size(), 1u);
  const auto order = walkRecnos(*t, "ONLY");
  ASSERT_EQ(order.size(), 200u);
  EXPECT_EQ(order.front(), 100);  // "N99" is the highest second name
  expectVerified(*t);
  // Tag lists that cannot be created are refused, naming the problem.
  const std::vector<std::vector<TagDef>> bad = {
      {},
      {{"A", "NOFIELD", "", false, false}},
      {{"A", "DNAME1", "DNAME1", false, false}},
      {{"A", "DELETED()", "", false, false}},
      {{"ALONGERNAME1", "DNAME1", "", false, false}},
      {{"A", "DNAME1", "", false, false}, {"a", "DNAME2", "", false, false}},
      {{"A", "DDESCR+DDESCR+DDESCR", "", false, false}},
  };
  for (const auto& tags : bad) {
    ctx.errorCode = 0;
    EXPECT_EQ(i4create(*t, tags), nullptr);
    EXPECT_LT(ctx.errorCode, 0);
    EXPECT_FALSE(ctx.errorText.empty());
  }
  EXPECT_EQ(readBytes(mdx).size() > 0, true);
}

// A pack with an open index replaces two files. Cut off at any step, the next open finishes or
// undoes it: the table holds exactly the records of before or of after, every tag describes
// them, and a seek reaches the record that has the key. The same when a step fails in the
// packing process itself.
TEST(Index, PackCutOffAtAnyStepIsFinishedOrUndoneByTheNextOpen) {
  ScratchDir dir;
  const std::string path = bigIndexedTable(dir);
  {
    Context ctx = quietContext();
    auto t = d4open(ctx, path);
    ASSERT_NE(i4open(*t), nullptr);
    for (long r = 1; r <= 200; r += 3) {
      ASSERT_EQ(d4go(*t, r), 0);
      d4delete(*t);
    }
    ASSERT_EQ(d4close(t), 0);
  }
  const auto dbf = readBytes(path), mdx = readBytes(dir.path("VyrData.mdx"));
  auto restore = [&] {
    dir.empty();
    writeBytes(path, dbf);
    writeBytes(dir.path("VyrData.mdx"), mdx);
  };
  // The next open sees the records of before (200, 67 of them deleted) or of after (133).
  auto expectBeforeOrAfter = [&](long n, bool mustBePacked) {
    Context ctx = quietContext();
    auto t = d4open(ctx, path);
    ASSERT_TRUE(t) << n << ": " << ctx.errorText;
    ASSERT_NE(i4open(*t), nullptr) << n << ": " << ctx.errorText;
    const long count = d4recCount(*t);
    ASSERT_TRUE(count == 200 || count == 133) << n << ": " << count;
    if (mustBePacked) {
      EXPECT_EQ(count, 133) << n;
    }
    expectVerified(*t);
    d4tagSelect(*t, d4tag(*t, "DNAME1"));
    for (int i = 0; i < 200; ++i) {
      const std::string name = "Obj " + std::to_string(1000 + i);
      const int rc = d4seek(*t, name);
      if (i % 3 == 0) {
        EXPECT_NE(rc, r4success) << n << " " << name;  // deleted, in no tag
      } else {
        ASSERT_EQ(rc, r4success) << n << " " << name;
        EXPECT_EQ(field(*t, "DNAME1"), pad(name, 18)) << n;
        EXPECT_EQ(d4recno(*t), count == 200 ? i + 1 : i - i / 3) << n;
      }
    }
    d4close(t);
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"VyrData.dbf", "VyrData.mdx"})) << n;
  };
  const long steps = crashpoint::atEveryStep(
      restore,
      [&] {
        Context ctx = quietContext();
        auto t = d4open(ctx, path);
        i4open(*t);
        d4pack(*t);
        d4close(t);
      },
      [&](long n, bool finished) { expectBeforeOrAfter(n, finished); });
  EXPECT_GE(steps, 10);
  // A failing step (a full disk) reports the error, or, where it only flushes a folder after a
  // rename, is passed over.
  for (long n = 0; n < steps; ++n) {
    restore();
    int rc;
    {
      Context ctx = quietContext();
      auto t = d4open(ctx, path);
      ASSERT_NE(i4open(*t), nullptr);
      setWriteFault(WriteFault::Fail, n);
      rc = d4pack(*t);
      setWriteFault(WriteFault::None, 0);
      if (rc == 0) {
        EXPECT_EQ(d4recCount(*t), 133) << n;
        expectVerified(*t);
      }
      d4close(t);
    }
    expectBeforeOrAfter(n, rc == 0);
    if (HasFailure()) return;
  }
}

// Records added in one step are all there, with their keys, or none, whatever step a crash
// cuts off.
TEST(Index, RecordsAddedInOneStepAreAllThereOrNone) {
  ScratchDir dir;
  const std::string path = bigIndexedTable(dir);
  const auto dbf = readBytes(path), mdx = readBytes(dir.path("VyrData.mdx"));
  std::vector<std::string> added;
  {
    Context ctx = quietContext();
    auto t = d4open(ctx, path);
    for (const char* name : {"New 1", "New 2", "New 3"}) {
      d4blank(*t);
      f4assign(*d4field(*t, "DNAME1"), name);
      added.emplace_back(t->record(), static_cast<size_t>(t->recordLength()));
    }
    d4close(t);
  }
  const long steps = crashpoint::atEveryStep(
      [&] {
        dir.empty();
        writeBytes(path, dbf);
        writeBytes(dir.path("VyrData.mdx"), mdx);
      },
      [&] {
        Context ctx = quietContext();
        auto t = d4open(ctx, path);
        i4open(*t);
        d4appendAll(*t, added);
        d4close(t);
      },
      [&](long n, bool finished) {
        Context ctx = quietContext();
        auto t = d4open(ctx, path);
        ASSERT_NE(i4open(*t), nullptr) << n;
        const long count = d4recCount(*t);
        EXPECT_TRUE(count == 200 || count == 203) << n << ": " << count;
        if (finished) {
          EXPECT_EQ(count, 203) << n;
        }
        expectVerified(*t);
        d4tagSelect(*t, d4tag(*t, "DNAME1"));
        EXPECT_EQ(d4seek(*t, "New 2"), count == 203 ? r4success : r4after) << n;
        if (count == 203) {
          EXPECT_EQ(d4recno(*t), 202) << n;
        }
      });
  EXPECT_GE(steps, 10);
  // A record of another length is refused before anything is written.
  Context ctx = quietContext();
  auto t = d4open(ctx, path);
  EXPECT_EQ(d4appendAll(*t, std::vector<std::string>{"short"}), e4param);
  EXPECT_EQ(d4recCount(*t), 203);
}

}  // namespace
