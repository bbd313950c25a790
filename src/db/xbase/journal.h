// The journal that makes a pack one step: whatever a crash leaves, the next open of the table
// finishes the pack or undoes it before anything is read, so that the table and its index
// always describe the same records.
//
// A pack writes the packed table and its rebuilt index beside the old files (NAME.dbf.new,
// NAME.mdx.new) and flushes them; then it writes and flushes the journal as NAME.dbf.jnl.new
// and renames it to NAME.dbf.jnl, which decides the pack; then it renames the new files over
// the old ones, and removes the journal.
// A reindex renames one new file over the index, a step that no crash can split, and needs no
// journal; what it leaves behind when it stops earlier is removed as below.
//
// Journal layout (40 bytes, integers little-endian):
//    0  8  "VYRJRNL1"
//    8  1  1 when the table is replaced, + 2 when the index is
//   16  8  size of the new table file     24  8  size of the new index file
//   32  4  FNV-1a hash of bytes 0-31      36  4  zero
// A journal that is short or whose hash does not match is not one this engine wrote: the
// pack it would record is undone.
//
// The journal names no file: the files are the table's own (its name with .new, its
// production index), so a damaged or planted journal cannot move anything else.
#pragma once

#include <string>

namespace vyr::xbase {

std::string journalName(const std::string& tablePath);

// True when work on the table was cut off: a journal, or a replacement of the table or its
// index, lies beside it.
bool workLeft(const std::string& tablePath, const std::string& indexPath);

// Decides a pack whose replacements of the table, and of the index when `withIndex`, are
// written and flushed. Returns 0, or e4write after removing what it wrote as far as it can
// (the pack is decided even so while the journal is there).
int writeJournal(const std::string& tablePath, const std::string& indexPath, bool withIndex);

// Finishes the work that a journal decided (each replacement not yet renamed is renamed over
// its file) and removes the journal; without a complete journal, removes the replacements
// instead. The caller holds the table exclusively. Returns 0 with what was done in `what`, or
// e4create or e4data with the reason there; the files are then left for the next try.
int finishOrUndo(const std::string& tablePath, const std::string& indexPath, std::string& what);

}  // namespace vyr::xbase
