// The rollback journal that makes every change of a table one step: whatever a crash, a full
// disk or an input/output error leaves, the table and its production index hold the records
// of before the change or of after it, never a mixture.
//
// A change (one record written or appended, records marked, a pack, an import, a reindex) is
// gathered in memory first. At its commit the original bytes of every piece of the table
// (.dbf) and of its index (.mdx) that it will overwrite, and both files' original sizes, are
// written to the journal NAME.dbf.jnl beside the table, which is flushed, and its folder too;
// only then are the files written and flushed. Removing the journal, with the folder flushed,
// is the commit. A write or flush that fails puts the original bytes back at once and removes
// the journal; where even that fails, the journal stays, and every open of the table puts the
// original bytes back before it reads anything.
//
// Journal layout (integers little-endian):
//    0  8  "VYRJRNL2"
//    8  4  number of pieces               12  4  zero
//   16  8  original size of the table     24  8  original size of the index
//   32  1  the index: 0 untouched, 1 was there, 2 was not there (the change creates it)
//   33  7  zero
//   40  .  pieces: 1 byte the file (0 table, 1 index), 3 zero, 4 length n, 8 offset, n bytes
//  end  8  FNV-1a (64 bits) of every byte before it
// A journal that is short or whose hash does not match was cut off while it was written,
// before anything of its change reached the files: it is removed.
//
// The journal names no file: the files are the table's own and its production index, so a
// damaged or planted journal cannot write anything else.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "db/xbase/fileio.h"

namespace vyr::xbase {

std::string journalName(const std::string& tablePath);

// What a change does to one file, gathered before anything is written.
struct FileChange {
  File* file = nullptr;          // open for writing; closed when the change creates the file
  std::string path;              // the file's name (to create it, and for messages)
  int64_t originalSize = 0;      // before the change; -1 when the file is not there
  std::map<int64_t, std::vector<uint8_t>> writes;  // new bytes by offset
  int64_t newSize = -1;          // the size after the change when it cuts the file, else -1

  bool empty() const { return writes.empty() && newSize < 0; }
  // Adds bytes at `offset`; over a piece that starts there, they replace its bytes (and
  // lengthen it).
  void stage(int64_t offset, const void* data, size_t len);
};

// Makes the change of the table (and of its index, when `index` is not null) as one step,
// as above. The caller holds the table exclusively. Returns 0, or e4write with the reason in
// `what`; `undone` then tells whether the files were put back at once (else the journal is
// left for the next open to do it).
int commitChange(const std::string& tablePath, FileChange& table, FileChange* index, std::string& what, bool& undone);

// True when a journal lies beside the table.
bool journalLeft(const std::string& tablePath);

// Puts back what the journal beside the table holds and removes it; the caller holds the table
// exclusively. Returns 0 with what was done in `what`, or e4write / e4create with the reason
// there (the journal is then kept for the next try).
int rollBack(const std::string& tablePath, const std::string& indexPath, std::string& what);

}  // namespace vyr::xbase
