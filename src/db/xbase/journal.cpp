/*
 * Records the sizes of finished replacement files in a small checksummed record, and later uses
 * that record to choose between renaming them into place and deleting them. The writer and the
 * recovery walk the same table-then-index list, so flags, names and size offsets agree on both
 * sides. The replacements must be complete before the record is written, since their sizes are
 * taken from disk at that moment.
 */
#include "db/xbase/journal.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "db/xbase/bytes.h"
#include "db/xbase/errors.h"
#include "db/xbase/fileio.h"

namespace vyr::xbase {

namespace {

constexpr size_t kJournalBytes = 40;
// The array holds nine bytes with its terminating zero; copies and compares use just the first 8.
constexpr char kMagic[] = "VYRJRNL1";
constexpr uint8_t kTable = 1, kIndex = 2;

uint32_t fnv1a(const uint8_t* p, size_t n) {
  uint32_t h = 2166136261u;
  for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 16777619u;
  return h;
}

void put64(MutableBytes b, size_t at, uint64_t v) {
  put32(b, at, static_cast<uint32_t>(v));
  put32(b, at + 4, static_cast<uint32_t>(v >> 32));
}
uint64_t le64(Bytes b, size_t at) { return le32(b, at) | (static_cast<uint64_t>(le32(b, at + 4)) << 32); }

struct Replacement {
  uint8_t flag;
  std::string temp, target;
  size_t sizeAt;
};

std::array<Replacement, 2> replacements(const std::string& tablePath, const std::string& indexPath) {
  return {Replacement{kTable, replacementName(tablePath), tablePath, 16},
          Replacement{kIndex, replacementName(indexPath), indexPath, 24}};
}

// The journal's bytes when it is complete; empty when it is missing, short or damaged.
std::vector<uint8_t> readJournal(const std::string& name) {
  File f;
  if (f.open(name, File::Lock::None, false) != 0) return {};
  std::vector<uint8_t> b(kJournalBytes);
  // The length test comes first, so a short file is rejected before its bytes are compared. The
  // hash covers bytes 0-31 and so leaves out its own field at 32.
  if (f.readAt(b.data(), b.size(), 0) != static_cast<int64_t>(b.size()) || std::memcmp(b.data(), kMagic, 8) != 0 ||
      le32(b, 32) != fnv1a(b.data(), 32))
    return {};
  return b;
}

}  // namespace

std::string journalName(const std::string& tablePath) { return tablePath + ".jnl"; }

bool workLeft(const std::string& tablePath, const std::string& indexPath) {
  const std::string name = journalName(tablePath);
  // A journal still under its temporary name decides nothing, but it is a leftover to clear away.
  if (fileExists(name) || fileExists(replacementName(name))) return true;
  for (const auto& r : replacements(tablePath, indexPath))
    if (fileExists(r.temp)) return true;
  return false;
}

int writeJournal(const std::string& tablePath, const std::string& indexPath, bool withIndex) {
  std::vector<uint8_t> b(kJournalBytes, 0);
  std::memcpy(b.data(), kMagic, 8);
  for (const auto& r : replacements(tablePath, indexPath)) {
    if (r.flag == kIndex && !withIndex) continue;
    const int64_t size = fileSize(r.temp);
    if (size < 0) return e4write;
    // Table and index together give 1 | 2 = 3; a table alone gives 1, and bytes 24-31 stay zero.
    b[8] |= r.flag;
    put64(b, r.sizeAt, static_cast<uint64_t>(size));
  }
  put32(b, 32, fnv1a(b.data(), 32));
  // Written and flushed under another name first, so that the rename decides the pack at once.
  const std::string name = journalName(tablePath), temp = replacementName(name);
  File f;
  int rc = f.create(temp);
  if (rc == 0) rc = f.writeAt(b.data(), b.size(), 0);
  if (rc == 0) rc = f.sync();
  f.close();
  if (rc == 0) rc = replaceFile(temp, name);
  if (rc != 0) {
    removeFile(temp);
    // A journal already under this name would otherwise still decide the pack after an error was
    // returned.
    removeFile(name);
    return e4write;
  }
  return 0;
}

int finishOrUndo(const std::string& tablePath, const std::string& indexPath, std::string& what) {
  const std::string name = journalName(tablePath);
  const std::vector<uint8_t> journal = readJournal(name);
  for (const auto& r : replacements(tablePath, indexPath)) {
    // This makes a rerun possible: after a crash between the two renames, just the index is left
    // to move.
    if (!fileExists(r.temp)) continue;  // never written, or renamed already
    // The empty test must come first, as an empty journal has no byte 8.
    if (journal.empty() || !(journal[8] & r.flag)) {
      if (removeFile(r.temp) != 0) {
        what = r.temp + ": an unfinished replacement cannot be removed";
        return e4create;
      }
      continue;
    }
    // A failed size query gives -1, which becomes the largest unsigned value and is refused unless
    // the journal holds that same value.
    if (static_cast<uint64_t>(fileSize(r.temp)) != le64(journal, r.sizeAt)) {
      what = r.temp + ": not the size the journal " + name + " gives; the pack it records cannot be finished";
      return e4data;
    }
    if (replaceFile(r.temp, r.target) != 0) {
      what = r.target + ": the pack the journal " + name + " records cannot be finished";
      return e4create;
    }
  }
  // The journal goes last, so a crash during the renames still finds it on the next try.
  if (removeFile(name) != 0 || removeFile(replacementName(name)) != 0) {
    what = name + ": cannot be removed";
    return e4create;
  }
  what = journal.empty() ? "removed what a pack or reindex left when it was cut off"
                         : "finished a pack that was cut off";
  return 0;
}

}  // namespace vyr::xbase
