// Tables the engine writes, read back by independent readers: python3-dbf for the records,
// and for the index a reader that trusts the separators, as dBASE readers do.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <random>
#include <sstream>

#include "testutil.h"

namespace {

using namespace xbtest;

std::string run(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  char buf[512];
  while (fgets(buf, sizeof buf, p)) out += buf;
  const int status = pclose(p);
  if (status != 0) out += "[exit " + std::to_string(status) + "]";
  return out;
}

TEST(IndependentReader, ReadsWhatTheEngineWrote) {
  ScratchDir dir;
  Context ctx = quietContext();
  const std::string path = dir.path("VyrLogf.dbf");
  const std::vector<FieldDef> fields = {{"OBINDX", 'C', 18, 0}, {"OBDATE", 'C', 6, 0}, {"COUNT", 'N', 5, 0},
                                        {"SIZE", 'N', 7, 2},    {"SEEN", 'D', 8, 0},   {"OK", 'L', 1, 0}};
  auto t = d4create(ctx, path, fields);
  ASSERT_TRUE(t);
  ASSERT_NE(i4create(*t, logTagDefs().empty() ? std::vector<TagDef>{} :
                         std::vector<TagDef>{{"OBINDX", "OBINDX+OBDATE", ".NOT. DELETED()", false, false}}),
            nullptr);
  ASSERT_EQ(appendRecord(*t, {"M 31", "240105", "   12", "  -1.25", "20240105", "T"}), 0);
  ASSERT_EQ(appendRecord(*t, {"NGC 7000", "231115", "    0", "   0.00", "19991231", "F"}), 0);
  ASSERT_EQ(appendRecord(*t, {"Gone", "", "", "", "", ""}, true), 0);
  ASSERT_EQ(d4go(*t, 1), 0);
  f4assign(*d4field(*t, "OBINDX"), "M 31 Andromeda galaxy");  // cut to 18
  ASSERT_EQ(d4write(*t, 1), 0);
  ASSERT_EQ(d4close(t), 0);

  const std::string out = run(std::string(VYR_PYTHON) + " " + VYR_SOURCE_DIR +
                              "/tests/db/xbase/read_with_python_dbf.py " + path + " 2>&1");
  EXPECT_EQ(out,
            "OBINDX:C:18:0 OBDATE:C:6:0 COUNT:N:5:0 SIZE:N:7:2 SEEN:D:8:0 OK:L:1:0\n"
            "3\n"
            " M 31 Andromeda gal|240105|12|-1.25|2024-01-05|True\n"
            " NGC 7000|231115|0|0.0|1999-12-31|False\n"
            "*Gone||None|None|None|None\n");
}

// Finds keys in an .mdx the way a dBASE reader does, from the file's bytes alone: from the
// root it goes down into the first child whose separator is not below the key, and looks for
// the key in the leaf it reaches and nowhere else. `compare` orders two keys as the tag does.
class SeparatorReader {
 public:
  SeparatorReader(std::vector<uint8_t> mdx, const std::string& tagName,
                  std::function<int(const uint8_t*, const uint8_t*)> compare)
      : b_(std::move(mdx)), compare_(std::move(compare)) {
    const int tags = le16At(b_, 28);
    for (int i = 1; i <= tags; ++i) {
      const size_t e = 512 + 32 * static_cast<size_t>(i);
      if (std::string(reinterpret_cast<const char*>(&b_[e + 4])) != tagName) continue;
      const size_t h = 512 * static_cast<size_t>(le32At(b_, e));
      root_ = le32At(b_, h);
      keyLen_ = le16At(b_, h + 12);
      itemLen_ = le16At(b_, h + 18);
    }
  }

  bool find(const std::string& key) const {
    const auto* k = reinterpret_cast<const uint8_t*>(key.data());
    uint32_t page = root_;
    for (int depth = 0; depth < 40 && page != 0; ++depth) {
      const size_t at = 512 * static_cast<size_t>(page);
      if (at + 8 > b_.size()) return false;
      const uint32_t n = le32At(b_, at);
      auto item = [&](uint32_t i) { return at + 8 + i * static_cast<size_t>(itemLen_); };
      if (le32At(b_, item(n)) == 0) {  // a leaf: nothing follows its last key
        for (uint32_t i = 0; i < n; ++i)
          if (compare_(&b_[item(i) + 4], k) == 0) return true;
        return false;
      }
      uint32_t slot = 0;
      while (slot < n && compare_(&b_[item(slot) + 4], k) < 0) ++slot;
      page = le32At(b_, item(slot));
    }
    return false;
  }

 private:
  std::vector<uint8_t> b_;
  std::function<int(const uint8_t*, const uint8_t*)> compare_;
  uint32_t root_ = 0;
  int keyLen_ = 0, itemLen_ = 0;
};

// The key of every record under each tag's filter is found by the separator reader.
void expectFoundBySeparators(Table& t) {
  const auto mdx = readBytes(t.index()->path());
  std::vector<char> rec(static_cast<size_t>(t.recordLength()));
  for (const auto& tag : t.index()->tags()) {
    const SeparatorReader reader(mdx, tag->name, [&](const uint8_t* a, const uint8_t* b) { return tag->compare(a, b); });
    long missed = 0;
    std::string first;
    for (long r = 1; r <= d4recCount(t); ++r) {
      ASSERT_EQ(t.readRecord(r, rec.data()), 0);
      const RecordView view{rec.data(), r};
      if (!tag->passes(view)) continue;
      const std::string key = tag->keyOf(view);
      if (reader.find(key)) continue;
      if (missed++ == 0) first = "record " + std::to_string(r) + " key " + tag->keyQuoted(reinterpret_cast<const uint8_t*>(key.data()));
    }
    EXPECT_EQ(missed, 0) << "tag " << tag->name << ": first missed " << first;
  }
}

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// A number as python's str() writes the float of a field with two decimals.
std::string pythonNumber(std::string_view field) {
  std::string s(trimmed(field));
  if (s.empty()) return "None";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f", std::strtod(s.c_str(), nullptr));
  s = buf;
  if (s.back() == '0') s.pop_back();
  return s == "-0.0" ? "0.0" : s;
}

std::string pythonDate(std::string_view field) {
  const std::string s(trimmed(field));
  return s.empty() ? "None" : s.substr(0, 4) + "-" + s.substr(4, 2) + "-" + s.substr(6, 2);
}

// 20,000 seeded appends, updates, deletes and recalls with five tags: text, numeric
// descending, unique, date under a filter, and a compound key. Every few thousand steps and
// at the end the engine's verify finds nothing, and every key is found by the separators;
// then python3-dbf reads every field of every record as the engine does.
TEST(IndependentReader, FindsEveryKeyAfterRandomChangesByTheSeparators) {
  ScratchDir dir;
  Context ctx = quietContext();
  const std::string path = dir.path("RANDOM.DBF");
  const std::vector<FieldDef> fields = {{"NAME", 'C', 5, 0}, {"AMOUNT", 'N', 10, 2}, {"CODE", 'C', 4, 0}, {"WHEN", 'D', 8, 0}};
  auto t = d4create(ctx, path, fields);
  ASSERT_TRUE(t);
  const std::vector<TagDef> tags = {{"NAME", "NAME", ".NOT. DELETED()", false, false},
                                    {"AMOUNT", "AMOUNT", "", false, true},
                                    {"CODE", "CODE", "", true, false},
                                    {"WHEN", "WHEN", "AMOUNT > 0", false, false},
                                    {"MIXED", "CODE+NAME", ".NOT. DELETED()", false, false}};
  ASSERT_NE(i4create(*t, tags), nullptr) << ctx.errorText;
  std::mt19937 rng(20000);
  auto pick = [&](unsigned n) { return static_cast<unsigned>(rng() % n); };
  auto fill = [&] {
    std::string name;
    for (int i = 0; i < 5; ++i) name += "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"[pick(52)];
    f4assign(*d4field(*t, "NAME"), name.substr(0, 1 + pick(5)));
    // Many amounts end in zeros, before and after the decimal point.
    static const double scale[] = {0.01, 0.1, 1, 10, 100, 1000};
    char buf[32];
    std::snprintf(buf, sizeof buf, "%10.2f", (static_cast<int>(pick(20001)) - 10000) * scale[pick(6)]);
    f4assign(*d4field(*t, "AMOUNT"), buf);
    std::snprintf(buf, sizeof buf, "C%03u", pick(400));
    f4assign(*d4field(*t, "CODE"), buf);
    std::snprintf(buf, sizeof buf, "%04u%02u%02u", 1980 + pick(50), 1 + pick(12), 1 + pick(28));
    f4assign(*d4field(*t, "WHEN"), pick(10) ? buf : "");
  };
  // The changes go to the files 500 at a time (one change each, as a batch would): the tags
  // are kept exactly as with one change each, without a flush to the disk for every one.
  for (int step = 1; step <= 20000; ++step) {
    if (step % 500 == 1) {
      ASSERT_EQ(d4changeStart(*t), 0);
    }
    const unsigned op = pick(20);
    if (op < 8 || d4recCount(*t) < 20) {
      ASSERT_EQ(d4append_start(*t, 1), 0);
      d4blank(*t);
      fill();
      ASSERT_EQ(d4append(*t), 0);
    } else {
      ASSERT_EQ(d4go(*t, 1 + static_cast<long>(pick(static_cast<unsigned>(d4recCount(*t))))), 0);
      if (op < 14) {
        fill();
        ASSERT_EQ(d4write(*t, d4recno(*t)), 0);
      } else if (op < 17) {
        d4delete(*t);
      } else {
        d4recall(*t);
      }
    }
    if (step % 500 == 0) {
      ASSERT_EQ(d4changeCommit(*t), 0) << ctx.errorText;
    }
    if (step % 5000 == 0) {
      ASSERT_EQ(d4flush(*t), 0);
      expectVerified(*t);
      expectFoundBySeparators(*t);
      if (HasFailure()) return;
    }
  }
  ASSERT_EQ(d4flush(*t), 0);
  expectVerified(*t);
  expectFoundBySeparators(*t);

  std::ostringstream want;
  want << "NAME:C:5:0 AMOUNT:N:10:2 CODE:C:4:0 WHEN:D:8:0\n" << d4recCount(*t) << "\n";
  for (long r = 1; r <= d4recCount(*t); ++r) {
    ASSERT_EQ(d4go(*t, r), 0);
    want << (d4deleted(*t) ? "*" : " ") << trimmed(f4str(*d4field(*t, "NAME"))) << "|"
         << pythonNumber(f4str(*d4field(*t, "AMOUNT"))) << "|" << trimmed(f4str(*d4field(*t, "CODE"))) << "|"
         << pythonDate(f4str(*d4field(*t, "WHEN"))) << "\n";
  }
  ASSERT_EQ(d4close(t), 0);
  EXPECT_EQ(run(std::string(VYR_PYTHON) + " " + VYR_SOURCE_DIR + "/tests/db/xbase/read_with_python_dbf.py " + path + " 2>&1"),
            want.str());
}

}  // namespace
