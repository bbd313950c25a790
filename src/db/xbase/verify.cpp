#include "db/xbase/verify.h"

#include <algorithm>
#include <cstring>

namespace vyr::xbase {

namespace {

constexpr size_t kMaxDetails = 10;

void problem(TagCheck& c, const std::string& what) {
  ++c.problems;
  if (c.details.size() < kMaxDetails) c.details.push_back(what);
}

}  // namespace

TagCheck verifyTag(Table& table, Tag& tag) {
  TagCheck c;
  c.tag = tag.name;
  const long count = table.recordCount();
  const size_t kl = static_cast<size_t>(tag.keyLen);
  std::vector<int> seen(static_cast<size_t>(count) + 1, 0);
  std::vector<std::string> keys;
  std::string previous;
  std::vector<char> rec(static_cast<size_t>(table.recordLength()));
  int readError = 0;
  const int rc = tag.index->forEach(tag, [&](const uint8_t* key, long recno) {
    ++c.keys;
    std::string k(reinterpret_cast<const char*>(key), kl);
    if (!previous.empty()) {
      const int order = tag.compare(reinterpret_cast<const uint8_t*>(previous.data()), key);
      if (order > 0 || (tag.unique && order == 0))
        problem(c, "key \"" + tag.keyText(key) + "\" (record " + std::to_string(recno) + ") is out of order");
    }
    previous = k;
    if (seen[static_cast<size_t>(recno)]++ == 1)
      problem(c, "record " + std::to_string(recno) + " is in the tag more than once");
    if (table.readRecord(recno, rec.data()) != 0) {
      readError = e4read;
      return false;
    }
    const RecordView view{rec.data(), recno};
    if (!tag.passes(view)) {
      problem(c, "record " + std::to_string(recno) + " is in the tag but its filter does not hold");
    } else if (tag.keyOf(view) != k) {
      problem(c, "record " + std::to_string(recno) + " has key \"" + tag.keyText(key) + "\", its expression gives \"" +
                     tag.keyText(reinterpret_cast<const uint8_t*>(tag.keyOf(view).data())) + "\"");
    }
    keys.push_back(std::move(k));
    return true;
  });
  if (rc < 0 || readError) {
    c.error = rc < 0 ? rc : readError;
    problem(c, std::string("the tag cannot be walked: ") + errorName(c.error));
    return c;
  }
  auto less = [&](const std::string& a, const std::string& b) {
    return tag.compare(reinterpret_cast<const uint8_t*>(a.data()), reinterpret_cast<const uint8_t*>(b.data())) < 0;
  };
  const bool sorted = std::is_sorted(keys.begin(), keys.end(), less);
  std::vector<std::string> distinct;
  for (long r = 1; r <= count; ++r) {
    if (table.readRecord(r, rec.data()) != 0) {
      c.error = e4read;
      problem(c, "record " + std::to_string(r) + " cannot be read");
      return c;
    }
    const RecordView view{rec.data(), r};
    if (!tag.passes(view)) continue;
    if (!tag.unique) {
      ++c.expected;
      if (seen[static_cast<size_t>(r)] == 0) problem(c, "record " + std::to_string(r) + " is missing from the tag");
      continue;
    }
    distinct.push_back(tag.keyOf(view));
  }
  if (tag.unique) {
    std::sort(distinct.begin(), distinct.end(), less);
    distinct.erase(std::unique(distinct.begin(), distinct.end(),
                               [&](const std::string& a, const std::string& b) { return !less(a, b) && !less(b, a); }),
                   distinct.end());
    c.expected = static_cast<long>(distinct.size());
    for (const auto& k : distinct) {
      const bool present = sorted ? std::binary_search(keys.begin(), keys.end(), k, less)
                                  : std::find(keys.begin(), keys.end(), k) != keys.end();
      if (!present) problem(c, "key \"" + tag.keyText(reinterpret_cast<const uint8_t*>(k.data())) + "\" is missing from the tag");
    }
  }
  return c;
}

std::vector<TagCheck> verifyIndex(Table& table) {
  std::vector<TagCheck> all;
  if (!table.index()) return all;
  for (const auto& t : table.index()->tags()) all.push_back(verifyTag(table, *t));
  return all;
}

}  // namespace vyr::xbase
