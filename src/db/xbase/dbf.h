// dBASE IV data files (.dbf): header, field descriptors, records, and the current-record
// buffer of an open table. Use the operations in xbase.h; this header holds the types.
//
// File layout (all integers little-endian):
//   header   0  1  version: 0x03 dBASE IV without memo (0x83/0x8B with a memo file)
//            1  3  date of last update: year - 1900, month, day
//            4  4  number of records
//            8  2  header length: 32 + 32 * fields + 1
//           10  2  record length: 1 (deletion mark) + sum of field widths
//           14  1  incomplete-transaction flag      15  1  encryption flag
//           28  1  production .mdx flag: 1 when a .mdx of the same name belongs to the table
//           29  1  language driver (0x1B: U.S. code page 437)
//   field   0 11  name, zero-padded              11  1  type C N F D L M
//   (x n)  16  1  width                          17  1  decimals
//          31  1  1 when the field is the key of a production index tag
//   0x0D ends the descriptors; records follow at the header length, each a deletion mark
//   (' ' or '*') and the blank-padded field texts; 0x1A ends the file.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "db/xbase/bytes.h"
#include "db/xbase/context.h"
#include "db/xbase/fileio.h"
#include "db/xbase/journal.h"
#include "db/xbase/record.h"

namespace vyr::xbase {

class Index;
class Tag;
class Table;
struct TagDef;

// A field handle: valid while its table is open.
class Field {
 public:
  Table* table = nullptr;
  int number = 0;  // 0-based position in the record
  FieldInfo info;
};

// A field of a table to be created.
struct FieldDef {
  std::string name;
  char type = 'C';
  int width = 0;
  int decimals = 0;
};

class Table {
 public:
  Table(Context& ctx) : ctx_(&ctx) {}
  ~Table();
  Table(const Table&) = delete;
  Table& operator=(const Table&) = delete;

  Context& context() const { return *ctx_; }
  const std::string& path() const { return path_; }
  // The alias: the file's base name in upper case, as in error texts ("VYRDATA").
  const std::string& alias() const { return alias_; }
  long recordCount() const { return recCount_; }
  int recordLength() const { return recordLen_; }
  int headerLength() const { return headerLen_; }
  // The record count the header gives, which may promise more than the file holds
  // (recordCount() is what the table really has).
  uint32_t headerRecordCount() const { return header_.size() >= 8 ? le32(header_, 4) : 0; }
  int64_t fileSize() const { return file_.size(); }
  uint8_t version() const { return header_.empty() ? 0 : header_[0]; }
  bool productionFlag() const { return header_.size() > 28 && header_[28] != 0; }
  // The language driver byte, which names the code page of the texts.
  uint8_t languageDriver() const { return header_.size() > 29 ? header_[29] : 0; }
  bool readOnly() const { return file_.readOnly(); }
  const std::vector<std::unique_ptr<Field>>& fields() const { return fields_; }
  std::vector<FieldInfo> fieldInfos() const;
  // The current record buffer: deletion mark then the fields.
  const char* record() const { return record_.data(); }
  char* recordForWrite();
  long recno() const { return recno_; }
  Index* index() const { return index_.get(); }
  Tag* selectedTag() const { return selected_; }
  bool atEof() const { return eof_; }
  bool atBof() const { return bof_; }

  // Implementation, used by xbase.cpp and mdx.cpp.
  int openFile(const std::string& path);
  int createFile(const std::string& path, const std::vector<FieldDef>& defs);
  int close();
  int go(long recno);
  // d4scan: record `recno` straight from the read-ahead window when it lies there (nothing
  // to flush, no copy, the current record unmoved), else the whole way of go().
  const char* scanRecord(long recno) {
    if (!changed_ && !appending_ && changeDepth_ == 0 && recno >= 1 && recno <= recCount_) {
      const int64_t offset = recordOffset(recno);
      if (offset >= streamStart_ && offset + recordLen_ <= streamStart_ + streamLen_) {
        lastRead_ = recno;
        return stream_.data() + (offset - streamStart_);
      }
    }
    return scanByGo(recno);
  }
  int flush();
  int readRecord(long recno, char* out) const;
  int writeRecord(long recno, const char* rec, bool updateTags);
  int appendStart();
  int append();
  void blank();
  void setDeleted(bool deleted);
  int pack();
  int appendAll(std::span<const std::string> records);
  // Writes the index anew from the tag list, all records (journal.h), and keeps it open.
  int rebuildIndex(std::span<const TagDef> tags, int blockSize);

  // A change: every write from the outermost beginChange to its endChange reaches the files
  // as one step, or none of it does (journal.h). beginChange makes the table's lock exclusive
  // (waiting a short time for readers) and returns 0, or e4lock / e4write. endChange(rc)
  // passes rc on; the outermost one commits when neither rc nor a step inside was a failure,
  // and otherwise undoes the change, in the files and in memory (the record buffer then holds
  // the record as it is on disk: nothing of the change is written later).
  int beginChange();
  int endChange(int rc);
  bool inChange() const { return changeDepth_ > 0; }
  void goEof();
  void setIndex(std::unique_ptr<Index> index);
  std::unique_ptr<Index> takeIndex();
  void select(Tag* tag) { selected_ = tag; }
  void markChanged() { changed_ = true; }
  void setBofEof(bool bof, bool eof) { bof_ = bof; eof_ = eof; }
  void setRecno(long r) { recno_ = r; }
  // Reads record `recno` into the buffer without flushing (used after index moves).
  int load(long recno);

 private:
  Context* ctx_;
  File file_;
  std::string path_;
  std::string alias_;
  std::vector<uint8_t> header_;  // the whole header as read, so unknown bytes survive
  std::vector<std::unique_ptr<Field>> fields_;
  long recCount_ = 0;
  int headerLen_ = 0;
  int recordLen_ = 0;
  std::vector<char> record_;
  long recno_ = 0;
  bool changed_ = false;
  bool appending_ = false;
  bool bof_ = false;
  bool eof_ = false;
  std::unique_ptr<Index> index_;
  Tag* selected_ = nullptr;
  // Cache of the file in fixed blocks: reading in record order reads each block once, and
  // tag order (records all over the file) finds most of them already there.
  mutable std::unordered_map<int64_t, std::vector<char>> blocks_;
  // A scan in record order (each record the one after the last read) goes through one reused
  // read-ahead window instead, so reading the whole table once neither fills the block
  // cache nor allocates as it goes.
  mutable std::vector<char> stream_;
  mutable int64_t streamStart_ = 0;
  mutable int64_t streamLen_ = 0;
  mutable long lastRead_ = 0;
  // The change under way: its depth, what it writes to the table, and the table as it was.
  int changeDepth_ = 0;
  bool changeFailed_ = false;
  bool lockRaised_ = false;
  FileChange change_;
  long savedCount_ = 0;
  std::vector<uint8_t> savedHeader_;

  int parseHeader(int64_t fileSize);
  // Opens the file under the context's lock, after undoing a change that a journal beside it
  // says was cut off.
  int openLocked(const std::string& path);
  // The table written anew in one change (without the deleted records when `dropDeleted`,
  // with `extra` after the last one), and an open index rebuilt for it.
  int rewrite(bool dropDeleted, std::span<const std::string> extra);
  // The stages of rewrite.
  int refuseMiscounted(const char* what);
  int collectRecords(bool dropDeleted, std::span<const std::string> extra, std::vector<char>& records, long& kept);
  std::vector<uint8_t> tableImage(const std::vector<char>& records, long kept, const std::vector<std::string>* keyFields) const;
  int writeImages(const std::vector<uint8_t>& table, const std::vector<uint8_t>* index);
  void adoptImage(const std::vector<uint8_t>& table, long count);
  // The header's production flag and key-field marks for the tags' key fields.
  void markKeyFields(std::vector<uint8_t>& header, const std::vector<std::string>* keyFields) const;
  void undoInMemory();
  // The record buffer as the record is on disk (the end of file off any record).
  void dropBuffer();
  void loseFiles();
  int writeHeaderCount(long count);
  void updateCache(int64_t offset, const char* data, size_t len);
  const std::vector<char>* cachedBlock(int64_t block) const;
  bool readStreamed(long recno, char* out) const;
  const char* scanByGo(long recno);
  int64_t recordOffset(long recno) const {
    return static_cast<int64_t>(headerLen_) + static_cast<int64_t>(recno - 1) * recordLen_;
  }
};

}  // namespace vyr::xbase
