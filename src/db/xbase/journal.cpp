#include "db/xbase/journal.h"

#include <algorithm>
#include <cstring>
#include <sys/stat.h>
#include <thread>

#include "db/xbase/bytes.h"
#include "db/xbase/errors.h"

namespace vyr::xbase {

namespace {

constexpr char kMagic[] = "VYRJRNL2";
constexpr size_t kHead = 40;
constexpr size_t kPieceHead = 16;
constexpr size_t kHashBytes = 8;
constexpr uint8_t kIndexUntouched = 0, kIndexWasThere = 1, kIndexCreated = 2;

uint64_t fnv1a64(const uint8_t* p, size_t n) {
  uint64_t h = 14695981039346656037ull;
  for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
  return h;
}

void put64(std::vector<uint8_t>& b, size_t at, uint64_t v) {
  put32(b, at, static_cast<uint32_t>(v));
  put32(b, at + 4, static_cast<uint32_t>(v >> 32));
}
uint64_t le64(Bytes b, size_t at) { return le32(b, at) | (static_cast<uint64_t>(le32(b, at + 4)) << 32); }

struct Piece {
  int file;  // 0 table, 1 index
  int64_t offset;
  std::vector<uint8_t> bytes;
};

// The original bytes of everything the change overwrites or cuts off, read before any write.
bool originalPieces(int which, const FileChange& c, std::vector<Piece>& out) {
  if (c.originalSize <= 0) return true;
  auto save = [&](int64_t offset, int64_t end) {
    end = std::min(end, c.originalSize);
    if (offset >= end) return true;
    Piece p{which, offset, std::vector<uint8_t>(static_cast<size_t>(end - offset))};
    if (c.file->readAt(p.bytes.data(), p.bytes.size(), offset) != static_cast<int64_t>(p.bytes.size())) return false;
    out.push_back(std::move(p));
    return true;
  };
  for (const auto& [offset, bytes] : c.writes)
    if (!save(offset, offset + static_cast<int64_t>(bytes.size()))) return false;
  return c.newSize < 0 || save(c.newSize, c.originalSize);
}

// Writes the new bytes of one file, and cuts it where the change says.
int apply(FileChange& c, unsigned mode) {
  if (!c.file->isOpen() && c.file->create(c.path, mode) != 0) return e4write;
  for (const auto& [offset, bytes] : c.writes)
    if (c.file->writeAt(bytes.data(), bytes.size(), offset) != 0) return e4write;
  if (c.newSize >= 0 && c.file->truncate(c.newSize) != 0) return e4write;
  return 0;
}

// Puts the original bytes and size of one file back (a file the change created is removed).
int restore(FileChange& c, const std::vector<Piece>& pieces, int which) {
  if (c.originalSize < 0) {
    c.file->close();
    return unlinkFile(c.path);
  }
  if (!c.file->isOpen()) return e4write;
  for (const auto& p : pieces)
    if (p.file == which && c.file->writeAt(p.bytes.data(), p.bytes.size(), p.offset) != 0) return e4write;
  if (c.file->truncate(c.originalSize) != 0) return e4write;
  return c.file->sync();
}

// Flushes the files the change wrote; the two at once, for a change of both: each flush waits
// for the disk, and the disk takes them together. Both steps are counted for the fault switch
// here, before the second thread starts, so that a crash it makes ends this thread alone.
int syncBoth(FileChange& table, FileChange* index) {
  if (!index) return table.empty() ? 0 : table.file->sync();
  if (table.empty()) return index->file->sync();
  if (writeFaultNow() || writeFaultNow()) return e4write;
  int indexRc = 0, indexError = 0;
  std::thread other([&] {
    indexRc = index->file->sync(false);
    indexError = lastWriteError();
  });
  const int tableRc = table.file->sync(false);
  other.join();
  if (tableRc != 0) return tableRc;
  if (indexRc != 0) setLastWriteError(indexError);  // the reason, for this thread's message
  return indexRc;
}

unsigned modeOf(const File& f) {
  struct stat st {};
  return fstat(f.descriptor(), &st) == 0 ? static_cast<unsigned>(st.st_mode & 07777) : 0644u;
}

}  // namespace

std::string journalName(const std::string& tablePath) { return tablePath + ".jnl"; }

bool journalLeft(const std::string& tablePath) { return fileExists(journalName(tablePath)); }

void FileChange::stage(int64_t offset, const void* data, size_t len) {
  auto& piece = writes[offset];
  if (piece.size() < len) piece.resize(len);
  std::memcpy(piece.data(), data, len);
}

int commitChange(const std::string& tablePath, FileChange& table, FileChange* index, std::string& what, bool& undone) {
  undone = true;
  if (index && index->empty()) index = nullptr;
  if (table.empty() && !index) return 0;
  std::vector<Piece> pieces;
  if (!originalPieces(0, table, pieces) || (index && !originalPieces(1, *index, pieces))) {
    what = tablePath + ": the bytes the change would overwrite cannot be read; nothing was changed";
    return e4read;
  }
  size_t total = kHead + kHashBytes;
  for (const auto& p : pieces) total += kPieceHead + p.bytes.size();
  std::vector<uint8_t> j(kHead, 0);
  j.reserve(total);
  std::memcpy(j.data(), kMagic, 8);
  put32(j, 8, static_cast<uint32_t>(pieces.size()));
  put64(j, 16, static_cast<uint64_t>(table.originalSize));
  put64(j, 24, index ? static_cast<uint64_t>(std::max<int64_t>(index->originalSize, 0)) : 0);
  j[32] = !index ? kIndexUntouched : index->originalSize < 0 ? kIndexCreated : kIndexWasThere;
  for (const auto& p : pieces) {
    const size_t at = j.size();
    j.resize(at + kPieceHead, 0);
    j[at] = static_cast<uint8_t>(p.file);
    put32(j, at + 4, static_cast<uint32_t>(p.bytes.size()));
    put64(j, at + 8, static_cast<uint64_t>(p.offset));
    j.insert(j.end(), p.bytes.begin(), p.bytes.end());
  }
  const uint64_t hash = fnv1a64(j.data(), j.size());
  j.resize(j.size() + kHashBytes);
  put64(j, j.size() - kHashBytes, hash);

  // The journal, flushed with its folder, before the first byte of the files is overwritten.
  // It holds the table's bytes, so it is no more readable than the table.
  const std::string name = journalName(tablePath);
  const unsigned mode = modeOf(*table.file);
  {
    File jf;
    int rc = jf.create(name, mode & 0666);
    if (rc == 0) rc = jf.writeAt(j.data(), j.size(), 0);
    if (rc == 0) rc = jf.sync();
    jf.close();
    if (rc == 0) rc = syncFolderOf(name);
    if (rc != 0) {
      what = name + ": the journal cannot be written (" + writeErrorText() + "); nothing was changed";
      unlinkFile(name);
      return e4write;
    }
  }
  int rc = apply(table, mode);
  if (rc == 0 && index) rc = apply(*index, mode);
  if (rc == 0) rc = syncBoth(table, index);
  if (rc != 0) {
    what = tablePath + ": the change cannot be written (" + writeErrorText() + ")";
  } else if (unlinkFile(name) != 0) {
    // Still there, the journal would undo the change at the next open: undo it now as well,
    // so that what this program reads is what the next one will.
    what = name + ": the journal cannot be removed (" + writeErrorText() + ")";
    rc = e4write;
  } else {
    // A folder that cannot be flushed only leaves the removal less sure to survive a power
    // cut, which would undo the change: the table stays whole either way.
    syncFolderOf(name);
    return 0;
  }
  bool back = restore(table, pieces, 0) == 0;
  if (back && index) back = restore(*index, pieces, 1) == 0;
  if (back && unlinkFile(name) == 0) syncFolderOf(name);
  undone = back;
  what += back ? "; nothing was changed" : "; the next open of the table puts back what was there before";
  return e4write;
}

int rollBack(const std::string& tablePath, const std::string& indexPath, std::string& what) {
  const std::string name = journalName(tablePath);
  std::vector<uint8_t> j;
  {
    File jf;
    if (jf.open(name, File::Lock::None, false) != 0) {
      if (jf.failure() == File::Failure::Missing) return 0;
      what = name + ": a journal that is " + failureText(jf.failure());
      return e4open;
    }
    const int64_t size = jf.size();
    if (size > 0) {
      j.resize(static_cast<size_t>(size));
      if (jf.readAt(j.data(), j.size(), 0) != size) {
        what = name + ": cannot be read";
        return e4read;
      }
    }
  }
  const auto removeJournal = [&](const char* done) {
    if (unlinkFile(name) != 0 || syncFolderOf(name) != 0) {
      what = name + ": cannot be removed (" + writeErrorText() + ")";
      return e4create;
    }
    what = done;
    return 0;
  };
  bool whole = j.size() >= kHead + kHashBytes && std::memcmp(j.data(), kMagic, 8) == 0 &&
               le64(j, j.size() - kHashBytes) == fnv1a64(j.data(), j.size() - kHashBytes);
  std::vector<Piece> pieces;
  if (whole) {
    size_t at = kHead;
    const uint32_t count = le32(j, 8);
    for (uint32_t i = 0; i < count && whole; ++i) {
      if (at + kPieceHead > j.size() - kHashBytes) {
        whole = false;
        break;
      }
      const size_t len = le32(j, at + 4);
      const uint64_t offset = le64(j, at + 8);
      if (j[at] > 1 || len > j.size() - kHashBytes - at - kPieceHead || offset > (1ull << 62)) whole = false;
      else pieces.push_back(Piece{j[at], static_cast<int64_t>(offset), {j.begin() + static_cast<long>(at + kPieceHead),
                                                                        j.begin() + static_cast<long>(at + kPieceHead + len)}});
      at += kPieceHead + len;
    }
  }
  // Cut off while it was written: its change had not begun.
  if (!whole) return removeJournal("removed the journal of a change that was cut off before it began");

  FileChange table, index;
  File tableFile, indexFile;
  table.file = &tableFile;
  table.path = tablePath;
  table.originalSize = static_cast<int64_t>(le64(j, 16));
  index.file = &indexFile;
  index.path = indexPath;
  const uint8_t indexState = j[32];
  index.originalSize = indexState == kIndexCreated ? -1 : static_cast<int64_t>(le64(j, 24));
  if (tableFile.open(tablePath, File::Lock::None, true) != 0 || tableFile.readOnly()) {
    what = tablePath + ": a change that was cut off cannot be undone: the table is " + failureText(tableFile.failure());
    return e4write;
  }
  if (indexState == kIndexWasThere && (indexFile.open(indexPath, File::Lock::None, true) != 0 || indexFile.readOnly())) {
    what = indexPath + ": a change that was cut off cannot be undone: the index is " + failureText(indexFile.failure());
    return e4write;
  }
  if (restore(table, pieces, 0) != 0 || (indexState != kIndexUntouched && restore(index, pieces, 1) != 0)) {
    what = tablePath + ": a change that was cut off cannot be undone (" + writeErrorText() + ")";
    return e4write;
  }
  if (indexState == kIndexCreated) syncFolderOf(indexPath);
  return removeJournal("undid a change that was cut off");
}

}  // namespace vyr::xbase
