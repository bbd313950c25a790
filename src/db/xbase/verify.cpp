/*
 * Checks a table's header against its file size and field count, and each tag against the records
 * it indexes, collecting findings rather than stopping at the first. verifyIndex runs verifyTag on
 * each tag, which walks the tree and compares every stored key it is handed with the one computed
 * from the record. A second pass over the records then looks for entries the tree lacks; it relies
 * on what the walk gathered, so it runs only after a complete walk.
 */
#include "db/xbase/verify.h"

#include <algorithm>
#include <cstring>

namespace vyr::xbase {

namespace {

constexpr size_t kMaxDetails = 10;

// The count goes on past the cap on stored texts: 25 problems give a count of 25 and 10 details.
void problem(Findings& c, const std::string& what) {
  ++c.problems;
  if (c.details.size() < kMaxDetails) c.details.push_back(what);
}

// A problem that explains the ones found before it: said first.
void leadingProblem(Findings& c, const std::string& what) {
  ++c.problems;
  c.details.insert(c.details.begin(), what);
  if (c.details.size() > kMaxDetails) c.details.pop_back();
}

void note(Findings& c, const std::string& what) {
  ++c.noteCount;
  if (c.notes.size() < kMaxDetails) c.notes.push_back(what);
}

}  // namespace

Findings verifyTable(const Table& table) {
  Findings f;
  // Integer division drops a partial record or a trailing byte: 1194 bytes with a 193-byte header
  // and 50-byte records give 1001 / 50 = 20.
  const int64_t room = (table.fileSize() - table.headerLength()) / table.recordLength();
  const int64_t count = table.headerRecordCount();
  if (count != room)
    problem(f, "the header counts " + std::to_string(count) + " records, the file holds " + std::to_string(room) +
                   (count < room ? " (the records past the count are not read)" : ""));
  const int64_t fieldsEnd = 32 + 32 * static_cast<int64_t>(table.fields().size()) + 1;
  if (table.headerLength() != fieldsEnd)
    problem(f, "the header length is " + std::to_string(table.headerLength()) + ", its " +
                   std::to_string(table.fields().size()) + " fields take 32 + 32 x " + std::to_string(table.fields().size()) +
                   " + 1 = " + std::to_string(fieldsEnd) + " bytes");
  return f;
}

TagCheck verifyTag(Table& table, Tag& tag) {
  TagCheck c;
  c.tag = tag.name;
  const long count = table.recordCount();
  const size_t kl = static_cast<size_t>(tag.keyLen);
  // Indexed by record number, which starts at 1, so slot 0 stays unused; the walk hands over no
  // number outside the table.
  std::vector<int> seen(static_cast<size_t>(count) + 1, 0);
  std::vector<std::string> keys;
  std::vector<char> rec(static_cast<size_t>(table.recordLength()));
  const std::string blankDate = tag.keyType == 'D' ? dateKey(0) : std::string();
  int readError = 0;
  Index::WalkStats stats;
  const int rc = tag.index->forEach(
      tag,
      [&](const uint8_t* key, long recno) {
        ++c.keys;
        std::string k(reinterpret_cast<const char*>(key), kl);
        // The old value is tested, so a record met three times is reported once, at its second
        // entry.
        if (seen[static_cast<size_t>(recno)]++ == 1)
          problem(c, "record " + std::to_string(recno) + " is in the tag more than once");
        if (table.readRecord(recno, rec.data()) != 0) {
          readError = e4read;
          return false;
        }
        const RecordView view{rec.data(), recno};
        const std::string expected = tag.passes(view) ? tag.keyOf(view) : std::string();
        const auto* want = reinterpret_cast<const uint8_t*>(expected.data());
        // An empty string marks a record the filter rejects. This test must come before the next
        // one, because blankDate is empty too when the tag is not a date tag.
        if (expected.empty()) {
          problem(c, "record " + std::to_string(recno) + " is in the tag but its filter does not hold");
        } else if (expected == blankDate && k != blankDate) {
          // Other writers have their own key for an empty date; it sorts consistently.
          note(c, "record " + std::to_string(recno) + " has a blank date, stored as " + tag.keyQuoted(key, want) +
                      " by another writer");
        } else if (expected != k && tag.compare(key, want) == 0) {
          note(c, "record " + std::to_string(recno) + " has key " + tag.keyQuoted(key, want) +
                      ", the same value as this engine writes, " + tag.keyQuoted(want, key) + ", in another coding");
        } else if (expected != k) {
          problem(c, "record " + std::to_string(recno) + " has key " + tag.keyQuoted(key, want) + ", its expression gives " +
                         tag.keyQuoted(want, key));
        }
        keys.push_back(std::move(k));
        return true;
      },
      [&](const std::string& what) { problem(c, what); }, &stats);
  if (stats.highestRecno > table.headerRecordCount())
    leadingProblem(c, "the tag holds record numbers up to " + std::to_string(stats.highestRecno) + ", the header counts " +
                   std::to_string(table.headerRecordCount()) + " records");
  // The tag must be one that could be made again from its definition (a reindex does that).
  {
    // The trial build gets a copy of the context, so its error text does not replace the table's.
    Context probe = table.context();
    probe.reportToStdout = false;
    std::vector<uint8_t> image;
    std::vector<std::string> keyFields;
    const TagDef def{tag.name, tag.keyExpr, tag.filterExpr, tag.unique, tag.descending};
    // With zero records and no record source, only the definition is tried; the image is thrown
    // away.
    if (Index::buildImage(probe, tag.index->path(), "", table.fieldInfos(), std::span<const TagDef>(&def, 1),
                          tag.index->blockSize(), 0, nullptr, image, keyFields) < 0)
      problem(c, "the tag reads, but could not be made again: " + probe.errorText);
  }
  if (!tag.index->freeList(c.freePages, c.freeListDamage)) {
    // A page in both places could be handed out for reuse while the tag still needs it. If the
    // walk stopped early, the pages reached so far are compared.
    for (const uint32_t page : c.freePages)
      if (page == tag.headerPage || stats.pages.count(page))
        problem(c, "page " + std::to_string(page) + " is in the free list and in the tag");
  }
  // After an incomplete walk, seen and keys are only partly filled, and going on would report
  // unvisited records as missing.
  if (rc < 0 || readError) {
    c.error = rc < 0 ? rc : readError;
    problem(c, "the tag cannot be walked: " + (rc < 0 ? table.context().errorText : std::string(errorName(readError))));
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
    // A unique tag holds one entry per key, whichever record it points to: records 3 and 7 with
    // the same key make one expected key.
    distinct.push_back(tag.keyOf(view));
  }
  if (tag.unique) {
    std::sort(distinct.begin(), distinct.end(), less);
    distinct.erase(std::unique(distinct.begin(), distinct.end(),
                               [&](const std::string& a, const std::string& b) { return !less(a, b) && !less(b, a); }),
                   distinct.end());
    c.expected = static_cast<long>(distinct.size());
    for (const auto& k : distinct) {
      // Binary search needs the keys in tag order; a damaged tree may not deliver them so, and
      // then the list is searched from end to end.
      const bool present = sorted ? std::binary_search(keys.begin(), keys.end(), k, less)
                                  : std::find(keys.begin(), keys.end(), k) != keys.end();
      if (!present) problem(c, "key " + tag.keyQuoted(reinterpret_cast<const uint8_t*>(k.data())) + " is missing from the tag");
    }
  }
  return c;
}

std::vector<TagCheck> verifyIndex(Table& table) {
  std::vector<TagCheck> all;
  if (!table.index()) return all;
  for (const auto& t : table.index()->tags()) all.push_back(verifyTag(table, *t));
  // The free list belongs to the index file, not to one tag, so verifyTag only stores its damage
  // and it is reported once, under the first tag.
  if (!all.empty() && !all.front().freeListDamage.empty()) problem(all.front(), all.front().freeListDamage);
  return all;
}

}  // namespace vyr::xbase
