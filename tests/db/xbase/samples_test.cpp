// Tables with production indexes written by another xBase implementation: every tag's order
// against the records sorted by an independent reading of its key and filter, partial-key
// seeks, and then changes through the engine checked by verify.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <random>

#include "testutil.h"

namespace {

using namespace xbtest;

// The key of a record as a comparable value, read here without the engine's expressions.
struct Key {
  // Compared byte by byte at full width, so trailing blanks of a field are part of the key.
  std::string text;  // character keys
  double number = 0; // numeric and date keys
};

// What one tag should hold. The filter and key functions read the table's current record, so the
// caller must position the table first. The three flags default to false, and the lists below give
// them only as far as the last true one.
struct TagSpec {
  const char* name;
  std::function<bool(Table&)> filter;
  std::function<Key(Table&)> key;
  bool numeric = false;
  bool descending = false;
  bool unique = false;
};

// Returns a copy, so a key built from it stays valid after the table moves to another record.
std::string text(Table& t, const char* f) { return std::string(f4str(*d4field(t, f))); }
// A blank field gives 0, since atof finds no digits in it.
double number(Table& t, const char* f) { return std::atof(text(t, f).c_str()); }
bool notDeleted(Table& t) { return !d4deleted(t); }

// MISC and MISC2K share the first set by their common prefix; every other base name gets the
// second. The tests look tags up by name, so the order here need not match the index.
std::vector<TagSpec> specsFor(const std::string& base) {
  if (base.rfind("MISC", 0) == 0) {
    return {
        {"AMOUNT", [](Table&) { return true; }, [](Table& t) { return Key{"", number(t, "AMOUNT")}; }, true},
        {"WHEN", notDeleted, [](Table& t) { return Key{"", number(t, "WHEN")}; }, true},  // YYYYMMDD orders as dates
        {"NAMED", [](Table&) { return true; }, [](Table& t) { return Key{text(t, "NAME")}; }, false, true},
        {"CODEU", [](Table&) { return true; }, [](Table& t) { return Key{text(t, "CODE")}; }, false, false, true},
        {"MIXED", [](Table& t) { return number(t, "AMOUNT") > 100; },
         [](Table& t) { return Key{text(t, "CODE") + text(t, "WHEN")}; }},
    };
  }
  return {
      {"DNAME1", notDeleted, [](Table& t) { return Key{text(t, "DNAME1")}; }},
      {"DNAME2", [](Table& t) { return notDeleted(t) && text(t, "DNAME2")[0] != ' '; },
       [](Table& t) { return Key{text(t, "DNAME2")}; }},
      {"DRA", notDeleted, [](Table& t) { return Key{text(t, "DRA") + text(t, "DDEC")}; }},
  };
}

// The result is brought to -1, 0 or 1 before the sign is turned, since string compare may return
// any int. For a descending tag "B" against "A" gives 1, then -1, so "B" comes first.
int compareKeys(const TagSpec& s, const Key& a, const Key& b) {
  int c = s.numeric ? (a.number < b.number ? -1 : a.number > b.number ? 1 : 0) : a.text.compare(b.text);
  c = c < 0 ? -1 : c > 0 ? 1 : 0;
  return s.descending ? -c : c;
}

// Leaves the tag selected and the table moved, so callers must position again before reading a
// record.
void checkTagOrder(Table& t, const TagSpec& spec) {
  // What the tag should hold: records under the filter, by key.
  std::vector<std::pair<Key, long>> expected;
  for (long r = 1; r <= d4recCount(t); ++r) {
    ASSERT_EQ(d4go(t, r), 0);
    if (spec.filter(t)) expected.push_back({spec.key(t), r});
  }
  // Only the key decides the order; records with equal keys stay in record number order.
  std::stable_sort(expected.begin(), expected.end(),
                   [&](const auto& a, const auto& b) { return compareKeys(spec, a.first, b.first) < 0; });
  // Must follow the sort, because std::unique drops only neighbouring duplicates.
  if (spec.unique) {
    expected.erase(std::unique(expected.begin(), expected.end(),
                               [&](const auto& a, const auto& b) { return compareKeys(spec, a.first, b.first) == 0; }),
                   expected.end());
  }
  // What it holds, walked with skips.
  d4tagSelect(t, d4tag(t, spec.name));
  std::vector<std::pair<Key, long>> walked;
  // The key is computed from the record each entry leads to, so an entry pointing at the wrong
  // record shows up as a key out of place.
  for (int rc = d4top(t); rc == 0; rc = d4skip(t, 1)) walked.push_back({spec.key(t), d4recno(t)});
  // Stops here on a mismatch, because the loop below indexes both lists with the same i.
  ASSERT_EQ(walked.size(), expected.size()) << spec.name;
  std::map<long, int> want, got;
  for (size_t i = 0; i < walked.size(); ++i) {
    EXPECT_EQ(compareKeys(spec, walked[i].first, expected[i].first), 0) << spec.name << " entry " << i;
    // Record numbers are compared as counts, not by position, so equal keys may come in any order.
    // Walking 4, 4 where 4, 5 is expected gives {4:2} against {4:1, 5:1} and fails. A unique tag
    // may keep any one of the records sharing a key, so its numbers are left out and both maps
    // stay empty.
    if (!spec.unique) {
      ++want[expected[i].second];
      ++got[walked[i].second];
    }
  }
  EXPECT_EQ(got, want) << spec.name;
}

class Samples : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    base_ = GetParam();
    fs::copy_file(samplePath(base_ + ".DBF"), dir_.path(base_ + ".DBF"));
    fs::copy_file(samplePath(base_ + ".MDX"), dir_.path(base_ + ".MDX"));
    // The copy takes over the sample's permissions, and a read-only sample would otherwise give a
    // table the tests cannot change.
    fs::permissions(dir_.path(base_ + ".DBF"), fs::perms::owner_read | fs::perms::owner_write);
    fs::permissions(dir_.path(base_ + ".MDX"), fs::perms::owner_read | fs::perms::owner_write);
    table_ = d4open(ctx_, dir_.path(base_ + ".DBF"));
    ASSERT_TRUE(table_) << ctx_.errorText;
    ASSERT_NE(i4open(*table_), nullptr) << ctx_.errorText;
  }

  // Members are destroyed in reverse order: the table goes before the context it was opened with,
  // and the folder goes last.
  ScratchDir dir_;
  Context ctx_ = quietContext();
  std::string base_;
  std::unique_ptr<Table> table_;
};

TEST_P(Samples, EveryTagInKeyOrderUnderItsFilter) {
  EXPECT_TRUE(ctx_.notice.empty());
  const auto specs = specsFor(base_);
  // Equal counts, together with finding each name below, mean the index has no tag without a spec.
  ASSERT_EQ(table_->index()->tags().size(), specs.size());
  for (const auto& spec : specs) {
    Tag* tag = d4tag(*table_, spec.name);
    ASSERT_NE(tag, nullptr) << spec.name;
    EXPECT_EQ(tag->descending, spec.descending) << spec.name;
    EXPECT_EQ(tag->unique, spec.unique) << spec.name;
    checkTagOrder(*table_, spec);
  }
  expectVerified(*table_);
}

TEST_P(Samples, PartialKeySeeks) {
  for (const auto& spec : specsFor(base_)) {
    // The expected landing place, the first entry with the prefix, holds for ascending character
    // keys only.
    if (spec.numeric || spec.descending) continue;
    d4tagSelect(*table_, d4tag(*table_, spec.name));
    // Walk the tag once; for each entry, seeking the first three characters of its key
    // must reach the first entry with that beginning.
    std::vector<std::pair<std::string, long>> entries;
    for (int rc = d4top(*table_); rc == 0; rc = d4skip(*table_, 1)) entries.push_back({spec.key(*table_).text, d4recno(*table_)});
    ASSERT_FALSE(entries.empty());
    for (size_t i = 0; i < entries.size(); i += 7) {
      const std::string prefix = entries[i].first.substr(0, 3);
      // Never reaches the end, since entry i itself has this prefix.
      const auto first = std::find_if(entries.begin(), entries.end(),
                                      [&](const auto& e) { return e.first.compare(0, 3, prefix) == 0; });
      EXPECT_EQ(d4seek(*table_, prefix), r4success) << spec.name << " " << prefix;
      EXPECT_EQ(d4recno(*table_), first->second) << spec.name << " " << prefix;
    }
    // 0x7f sorts above the letters, digits and blanks of the keys, so no key is at or after it.
    EXPECT_EQ(d4seek(*table_, "\x7f"), r4eof);
    // A text longer than the key counts for the key's length only.
    EXPECT_EQ(d4seek(*table_, entries.back().first + "\x7f"), r4success);
    // A seek lands on the first of equal keys, so this expects the highest key of each tag tried
    // here to occur once.
    EXPECT_EQ(d4recno(*table_), entries.back().second);
  }
}

TEST_P(Samples, ChangesThroughTheEngineKeepEveryTagExact) {
  // The fixed seed repeats the same number sequence on each run.
  std::mt19937 gen(7);
  auto rng = [&] { return static_cast<unsigned>(gen()); };
  const bool misc = base_.rfind("MISC", 0) == 0;
  auto fill = [&](Table& t) {
    char buf[32];
    if (misc) {
      // Only 120 codes are possible, so keys repeat and the unique tag CODEU has to deal with
      // duplicates.
      std::snprintf(buf, sizeof buf, "C%04u", rng() % 120);
      f4assign(*d4field(t, "CODE"), buf);
      // The cast comes before the subtraction, which would wrap around in unsigned arithmetic.
      // Amounts run from -1000.00 to 2999.99, on both sides of the MIXED filter's 100.
      std::snprintf(buf, sizeof buf, "%9.2f", (static_cast<int>(rng() % 400000u) - 100000) / 100.0);
      f4assign(*d4field(t, "AMOUNT"), buf);
      // Days stop at 28, so the date exists in every month.
      std::snprintf(buf, sizeof buf, "%04u%02u%02u", 1990 + rng() % 30, 1 + rng() % 12, 1 + rng() % 28);
      f4assign(*d4field(t, "WHEN"), buf);
      f4assign(*d4field(t, "NAME"), "Name" + std::to_string(rng() % 500));
    } else {
      f4assign(*d4field(t, "DNAME1"), "Zz " + std::to_string(rng() % 1000));
      // About one record in three gets a leading blank, which the filter of DNAME2 keeps out of
      // that tag.
      f4assign(*d4field(t, "DNAME2"), rng() % 3 ? "Added " + std::to_string(rng() % 100) : " blank first");
      std::snprintf(buf, sizeof buf, "%02u %02u %04.1f", rng() % 24, rng() % 60, (rng() % 600) / 10.0);
      f4assign(*d4field(t, "DRA"), buf);
      f4assign(*d4field(t, "DDEC"), "+10 20 30");
    }
  };
  Table& t = *table_;
  for (int i = 0; i < 60; ++i) {
    ASSERT_EQ(d4append_start(t, 1), 0);
    d4blank(t);
    fill(t);
    ASSERT_EQ(d4append(t), 0);
  }
  for (int i = 0; i < 60; ++i) {
    // Record numbers start at 1. A record may be picked again, also when it is already deleted.
    const long r = 1 + static_cast<long>(rng() % static_cast<unsigned>(d4recCount(t)));
    ASSERT_EQ(d4go(t, r), 0);
    switch (i % 4) {
      case 0: fill(t); ASSERT_EQ(d4write(t, r), 0); break;
      case 1: d4delete(t); break;
      case 2: d4recall(t); break;
      // There is no d4write here: new field texts and the deletion mark must reach the file and
      // the tags without one. The last round, i = 59, ends in this case, so the flush below
      // follows such a change.
      default: fill(t); d4delete(t); break;
    }
  }
  ASSERT_EQ(d4flush(t), 0);
  expectVerified(t);
  for (const auto& spec : specsFor(base_)) checkTagOrder(t, spec);
  d4close(table_);
  // Opening again makes the next check use what was stored in the files, not what the closed table
  // held in memory.
  table_ = d4open(ctx_, dir_.path(base_ + ".DBF"));
  ASSERT_NE(i4open(*table_), nullptr);
  expectVerified(*table_);
  // Packing drops the deleted records and renumbers those after them, so the tags must follow to
  // the new numbers.
  ASSERT_EQ(d4pack(*table_), 0);
  expectVerified(*table_);
}

INSTANTIATE_TEST_SUITE_P(OtherImplementation, Samples,
                         ::testing::Values("INCR", "BULK", "INCR2K", "MISC", "MISC2K"));

// Numeric (BCD), date and descending tags of the MISC tables, in both block sizes.
TEST(SamplesMisc, NumericDateAndDescendingSeeks) {
  for (const std::string base : {"MISC", "MISC2K"}) {
    ScratchDir dir;
    fs::copy_file(samplePath(base + ".DBF"), dir.path(base + ".DBF"));
    fs::copy_file(samplePath(base + ".MDX"), dir.path(base + ".MDX"));
    Context ctx = quietContext();
    auto table = d4open(ctx, dir.path(base + ".DBF"));
    ASSERT_TRUE(table);
    ASSERT_NE(i4open(*table), nullptr) << ctx.errorText;
    struct Case {
      const char* tag;
      const char* text;
      int result;
      // Not checked when the result is r4eof; those cases carry 0.
      long recno;
    } cases[] = {
        {"AMOUNT", "285.71", r4success, 1},    // record 1 holds 285.71
        {"AMOUNT", "-481.86", r4success, 58},  // the lowest amount
        {"AMOUNT", "1e9", r4eof, 0},
        {"WHEN", "20011226", r4success, 1},
        {"NAMED", "Zenoja", r4success, 87},    // descending: the first key not above the text
    };
    for (const auto& c : cases) {
      d4tagSelect(*table, d4tag(*table, c.tag));
      // The text is passed the same way for each tag type: a decimal number for AMOUNT, YYYYMMDD
      // for WHEN, plain characters for NAMED.
      EXPECT_EQ(d4seek(*table, c.text), c.result) << base << " " << c.tag << " " << c.text;
      if (c.result != r4eof) {
        EXPECT_EQ(d4recno(*table), c.recno) << base << " " << c.tag << " " << c.text;
      }
    }
  }
}

}  // namespace
