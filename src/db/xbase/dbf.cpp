/*
 * Reads and writes dBASE tables through a single record buffer, keeping the index in step with the
 * records. Opening takes the lock, undoes any change that was cut off, and then checks the header
 * before a record is read. Edits mark the buffer as changed, and moving to another record or
 * closing flushes it. Changes to an open table are staged between beginChange() and endChange(),
 * which commits table and index together or puts the memory state back. Reads go through staged
 * bytes first, then a window for forward scans, then a block cache, and a commit has to keep these
 * current. Packing, bulk appends and index builds prepare whole file images in memory before they
 * begin a change.
 */
#include "db/xbase/dbf.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "db/xbase/bytes.h"
#include "db/xbase/errors.h"
#include "db/xbase/journal.h"
#include "db/xbase/mdx.h"
#include "db/xbase/names.h"

namespace vyr::xbase {

namespace {

constexpr size_t kHeaderFixed = 32;
constexpr size_t kDescriptor = 32;
constexpr uint8_t kLanguageDriver = 0x1B;  // U.S. code page 437
constexpr size_t kProductionFlagAt = 28;
constexpr size_t kKeyFieldMarkAt = 31;  // in a field descriptor

}  // namespace

// beginChange() raises the lock only when this returns Shared: under Exclusive the table is
// already held alone, and under None no locks are used. A read-only context gets Shared even if
// holdExclusive is set.
File::Lock Context::lockMode() const {
  if (!accessExclusive) return File::Lock::None;
  return holdExclusive && !readOnly ? File::Lock::Exclusive : File::Lock::Shared;
}

void Context::note(const std::string& text) {
  notice += (notice.empty() ? "" : "; ") + text;
  if (reportToStdout) std::printf("xbase: %s\n", text.c_str());
}

// Returns the code so that a caller can record a failure and return it in one statement. A later
// failure overwrites an earlier one, and nothing here clears the code.
int Context::fail(int code, const std::string& text) {
  errorCode = code;
  errorText = text;
  if (reportToStdout) std::printf("xbase %s (%d): %s\n", errorName(code), code, text.c_str());
  return code;
}

// Assigning a fresh Context also wipes the error code, its text, the notice and the missing-record
// count, so read those before calling this.
void code4init(Context& ctx) {
  ctx = Context{};
  ctx.autoOpen = false;
  ctx.accessExclusive = true;
  ctx.replaceIndex = true;
}

const char* errorName(int code) {
  switch (code) {
    case r4success: return "r4success";
    case r4after: return "r4after";
    case r4eof: return "r4eof";
    case r4bof: return "r4bof";
    case r4entry: return "r4entry";
    case r4unique: return "r4unique";
    case e4create: return "e4create";
    case e4lock: return "e4lock";
    case e4open: return "e4open";
    case e4read: return "e4read";
    case e4write: return "e4write";
    case e4data: return "e4data";
    case e4index: return "e4index";
    case e4indexFull: return "e4indexFull";
    case e4expr: return "e4expr";
    case e4field: return "e4field";
    case e4tag: return "e4tag";
    case e4record: return "e4record";
    case e4append: return "e4append";
    case e4param: return "e4param";
    case e4memory: return "e4memory";
    default: return "unknown";
  }
}

// The result of close() is lost here, so a caller that must know whether the last edit was written
// calls close() itself. The context must outlive the table, because closing may still report
// through it.
Table::~Table() { close(); }

std::vector<FieldInfo> Table::fieldInfos() const {
  std::vector<FieldInfo> v;
  v.reserve(fields_.size());
  for (const auto& f : fields_) v.push_back(f->info);
  return v;
}

// Marks the buffer as changed even if the caller writes nothing; writeRecord() compares it with
// the stored record and skips the write when they are equal. Do not keep the pointer across
// append(), which grows the buffer by a byte and may move it.
char* Table::recordForWrite() {
  changed_ = true;
  return record_.data();
}

// Fills the header copy, the field list, the lengths and the record count from the file. The
// lengths and the count are set only after every check has passed, while header_ and fields_ may
// already be altered when it fails, so openFile() closes the file then.
int Table::parseHeader(int64_t fileSize) {
  const std::string& p = path_;
  if (fileSize < static_cast<int64_t>(kHeaderFixed + 1))
    return ctx_->fail(e4data, p + ": too short for a dBASE header");
  std::vector<uint8_t> fixed(kHeaderFixed);
  if (file_.readAt(fixed.data(), fixed.size(), 0) != static_cast<int64_t>(fixed.size()))
    return ctx_->fail(e4read, p + ": header cannot be read");
  const uint8_t version = fixed[0];
  // Only the low three bits count: 0x83 gives 3 and passes, 0x02 gives 2 and is refused.
  if ((version & 0x07) < 3 || (version & 0x07) > 5)
    return ctx_->fail(e4data, p + ": not a dBASE III/IV data file (version byte " + std::to_string(version) + ")");
  const uint32_t count = le32(fixed, 4);
  const int headerLen = le16(fixed, 8);
  const int recordLen = le16(fixed, 10);
  if (headerLen < static_cast<int>(kHeaderFixed + 1) || headerLen > fileSize)
    return ctx_->fail(e4data, p + ": header length " + std::to_string(headerLen) + " does not fit the file");
  // A record is at least its deletion mark and one byte of a field. This also keeps the one-byte
  // end mark from counting as a whole record when the room in the file is worked out below.
  if (recordLen < 2) return ctx_->fail(e4data, p + ": record length " + std::to_string(recordLen) + " is too small");
  header_.assign(static_cast<size_t>(headerLen), 0);
  if (file_.readAt(header_.data(), header_.size(), 0) != headerLen)
    return ctx_->fail(e4read, p + ": header cannot be read");

  fields_.clear();
  // Byte 0 of a record is the deletion mark, so fields start at 1. Widths of 10 and 5 give offsets
  // 1 and 11 and end at 16, which must equal the record length.
  int offset = 1;
  size_t at = kHeaderFixed;
  bool terminated = false;
  while (at < header_.size()) {
    if (header_[at] == 0x0D) {
      terminated = true;
      break;
    }
    if (at + kDescriptor > header_.size())
      return ctx_->fail(e4data, p + ": field descriptors run past the header");
    const uint8_t* d = header_.data() + at;
    const std::string name = upperCase(std::string_view(reinterpret_cast<const char*>(d), strnlen(reinterpret_cast<const char*>(d), 11)));
    const char type = static_cast<char>(d[11]);
    int width = d[16];
    int decimals = d[17];
    // Character fields wider than 255 keep the high byte in the decimals byte.
    if (type == 'C' && decimals > 0) {
      // A width byte of 44 with a decimals byte of 1 gives 44 + 256 = 300 characters.
      width += decimals * 256;
      decimals = 0;
    }
    if (name.empty()) return ctx_->fail(e4data, p + ": field " + std::to_string(fields_.size() + 1) + " has no name");
    if (width <= 0) return ctx_->fail(e4data, p + ": field " + name + " has width 0");
    // Checked before the field is kept, so each accepted field lies inside the record buffer.
    if (offset + width > recordLen)
      return ctx_->fail(e4data, p + ": fields are longer than the record length " + std::to_string(recordLen));
    auto f = std::make_unique<Field>();
    f->table = this;
    f->number = static_cast<int>(fields_.size());
    f->info = FieldInfo{name, type, width, decimals, offset};
    fields_.push_back(std::move(f));
    offset += width;
    at += kDescriptor;
    // A 16-bit header length leaves room for (65535 - 33) / 32 = 2046 whole descriptors.
    if (fields_.size() > 2046) return ctx_->fail(e4data, p + ": too many fields");
  }
  if (!terminated) return ctx_->fail(e4data, p + ": field descriptors are not terminated");
  if (fields_.empty()) return ctx_->fail(e4data, p + ": no fields");
  if (offset != recordLen)
    return ctx_->fail(e4data, p + ": field widths (" + std::to_string(offset) + ") and record length (" +
                                  std::to_string(recordLen) + ") disagree");
  headerLen_ = headerLen;
  recordLen_ = recordLen;
  // Trust the header's count only as far as the file really holds whole records.
  const int64_t room = (fileSize - headerLen) / recordLen;
  // The division drops the end mark and any partial record. A file of 630 bytes with a 129-byte
  // header and 50-byte records has room for 501 / 50 = 10; a header count of 12 then opens with 10
  // and reports 2 missing.
  recCount_ = static_cast<long>(count);
  if (static_cast<int64_t>(count) > room) {
    recCount_ = static_cast<long>(room);
    ctx_->missingRecords = static_cast<long>(static_cast<int64_t>(count) - room);
    ctx_->note(p + ": header says " + std::to_string(count) + " records, the file holds " + std::to_string(room) +
               "; opened with " + std::to_string(room));
  } else if (room > static_cast<int64_t>(count)) {
    // Whole records past the count: an append that stopped before its count was written.
    // The count is what was committed; the next append writes over them.
    ctx_->note(p + ": " + std::to_string(room - static_cast<int64_t>(count)) + " unfinished record(s) after the " +
               std::to_string(count) + " the header counts are ignored");
  }
  return 0;
}

// Returns with the file open and locked, and no journal beside it. The journal is looked for after
// the open has taken its lock, because writers that share the table hold it exclusively while they
// change it.
int Table::openLocked(const std::string& path) {
  const std::string indexPath = productionIndexPath(path);
  const auto refused = [&](const File& f, const std::string& what) {
    return ctx_->fail(e4open, path + ": " + what + failureText(f.failure()));
  };
  for (int attempt = 0;; ++attempt) {
    if (file_.open(path, ctx_->lockMode(), !ctx_->readOnly, ctx_->lockWaitMs) != 0) return refused(file_, "");
    if (!journalLeft(path)) return 0;
    // A change was cut off: it is undone before anything is read, with the table to
    // ourselves; then the table is opened afresh.
    file_.close();
    // Attempts 0 and 1 may each undo a change, since another program can leave a new journal
    // between the undo and the next open. A journal found a third time ends the loop.
    if (attempt > 1) return ctx_->fail(e4open, path + ": a journal of a change that was cut off comes back");
    File alone;
    // Opened for writing even when the context only reads, because undoing the change has to write
    // to the table.
    if (alone.open(path, File::Lock::Exclusive, true, ctx_->lockWaitMs) != 0)
      return refused(alone, "a change that was cut off waits to be undone, and the table is ");
    std::string what;
    const int rc = rollBack(path, indexPath, what);
    alone.close();
    if (rc != 0) return ctx_->fail(rc, what);
    ctx_->note(path + ": " + what);
  }
}

// A fresh open stands on no record: recno_ is 0 and the buffer is blank, so flush() has nothing to
// write until go() or load() reads a record. The index is not opened here.
int Table::openFile(const std::string& path) {
  path_ = path;
  alias_ = upperCase(baseName(path));
  if (const int rc = openLocked(path); rc != 0) return rc;
  const int rc = parseHeader(file_.size());
  if (rc != 0) {
    file_.close();
    return rc;
  }
  record_.assign(static_cast<size_t>(recordLen_), ' ');
  recno_ = 0;
  return 0;
}

int Table::createFile(const std::string& path, const std::vector<FieldDef>& defs) {
  path_ = path;
  alias_ = upperCase(baseName(path));
  if (ctx_->readOnly) return ctx_->fail(e4create, path + ": cannot be created by a context that only reads");
  if (defs.empty() || defs.size() > 255) return ctx_->fail(e4param, path + ": a table needs 1 to 255 fields");
  int recordLen = 1;
  // The last byte is for the terminator: three fields make 32 + 96 + 1 = 129 bytes. Zero filling
  // also sets the record count to 0 and ends each name with a NUL.
  std::vector<uint8_t> header(kHeaderFixed + kDescriptor * defs.size() + 1, 0);
  header[0] = 0x03;
  stampDate(&header[1]);
  for (size_t i = 0; i < defs.size(); ++i) {
    const FieldDef& d = defs[i];
    const std::string name = upperCase(d.name);
    // strchr also finds the string's own terminator, so a type of '\0' has to be refused
    // separately.
    const bool typeOk = std::strchr("CNFDL", d.type) != nullptr && d.type != '\0';
    // Tighter than what parseHeader() accepts: a new character field stops at 254, so its decimals
    // byte never has to carry a high byte of the width.
    int maxWidth = d.type == 'C' ? 254 : d.type == 'D' ? 8 : d.type == 'L' ? 1 : 20;
    // Ten characters leave room for a NUL in the 11-byte name slot.
    if (name.empty() || name.size() > 10 || !typeOk || d.width < 1 || d.width > maxWidth ||
        (d.type == 'D' && d.width != 8) || d.decimals < 0 || d.decimals > 18 ||
        (d.type == 'C' && d.decimals != 0))
      return ctx_->fail(e4param, path + ": field " + d.name + " cannot be created as " + d.type + "(" +
                                     std::to_string(d.width) + ")");
    for (size_t j = 0; j < i; ++j)
      if (upperCase(defs[j].name) == name) return ctx_->fail(e4param, path + ": field " + name + " appears twice");
    uint8_t* p = &header[kHeaderFixed + kDescriptor * i];
    std::memcpy(p, name.data(), name.size());
    p[11] = static_cast<uint8_t>(d.type);
    p[16] = static_cast<uint8_t>(d.width);
    p[17] = static_cast<uint8_t>(d.decimals);
    recordLen += d.width;
  }
  if (recordLen > 65535) return ctx_->fail(e4param, path + ": record too long");
  header.back() = 0x0D;
  // With at most 255 fields this is no more than 33 + 32 * 255 = 8193, well within 16 bits.
  put16(header, 8, static_cast<uint32_t>(header.size()));
  put16(header, 10, static_cast<uint32_t>(recordLen));
  header[29] = kLanguageDriver;

  // A journal left beside an old table of that name belongs to it: it must not later write
  // its bytes into the new one.
  if (removeFile(journalName(path)) != 0) return ctx_->fail(e4create, journalName(path) + ": cannot be removed");
  const std::string temp = replacementName(path);
  {
    File out;
    if (out.create(temp) != 0) return ctx_->fail(e4create, temp + ": cannot create");
    const uint8_t eof = 0x1A;
    // The header and the end mark are synced under the temporary name first, so the table's own
    // name never stands for a half-written header.
    if (out.writeAt(header.data(), header.size(), 0) != 0 || out.writeAt(&eof, 1, static_cast<int64_t>(header.size())) != 0 ||
        out.sync() != 0) {
      const std::string why = writeErrorText();
      out.close();
      std::remove(temp.c_str());
      return ctx_->fail(e4write, temp + ": cannot write (" + why + ")");
    }
  }
  if (replaceFile(temp, path) != 0) {
    std::remove(temp.c_str());
    return ctx_->fail(e4create, path + ": cannot replace");
  }
  // The new table goes through the same lock, journal and header checks as any other open.
  return openFile(path);
}

int Table::close() {
  int rc = 0;
  if (file_.isOpen()) rc = flush();
  // A change begun and never ended is undone.
  if (changeDepth_ > 0) {
    // One endChange() has to reach the outermost level whatever the nesting: from a depth of 3 it
    // would only go down to 2 and undo nothing. The index is released after this because
    // endChange() still uses it.
    changeDepth_ = 1;
    endChange(ctx_->fail(e4param, path_ + ": closed in the middle of a change, which is undone"));
  }
  index_.reset();
  selected_ = nullptr;
  file_.close();
  // Nothing read from this file may answer for the next one opened in this object.
  blocks_.clear();
  streamLen_ = 0;
  lastRead_ = 0;
  return rc;
}

namespace {
constexpr int64_t kBlock = 32 * 1024;
constexpr size_t kMaxCachedBlocks = 2048;  // 64 MB
}  // namespace

// The pointer holds only until the next call, which may empty the whole cache, or until
// updateCache() drops the block. The last block of a file may be shorter than kBlock; null means a
// failed read or a block past the end.
const std::vector<char>* Table::cachedBlock(int64_t block) const {
  auto it = blocks_.find(block);
  if (it != blocks_.end()) return &it->second;
  if (blocks_.size() >= kMaxCachedBlocks) blocks_.clear();
  std::vector<char> b(static_cast<size_t>(kBlock));
  const int64_t got = file_.readAt(b.data(), b.size(), block * kBlock);
  if (got <= 0) return nullptr;
  b.resize(static_cast<size_t>(got));
  return &(blocks_[block] = std::move(b));
}

// Copies committed bytes into whatever is already held in memory, so that later reads do not see
// the old ones. Blocks that are not cached are skipped and read from the file when needed.
void Table::updateCache(int64_t offset, const char* data, size_t len) {
  const int64_t end = offset + static_cast<int64_t>(len);
  const int64_t streamEnd = streamStart_ + streamLen_;
  if (streamLen_ > 0 && end > streamStart_ && offset < streamEnd) {
    const int64_t from = std::max(offset, streamStart_), to = std::min(end, streamEnd);
    std::memcpy(stream_.data() + (from - streamStart_), data + (from - offset), static_cast<size_t>(to - from));
  }
  // A write may cross blocks: 100 bytes at offset 32700 put 68 into block 0 and 32 into block 1.
  for (int64_t block = offset / kBlock; block * kBlock < end; ++block) {
    auto it = blocks_.find(block);
    if (it == blocks_.end()) continue;
    const int64_t start = block * kBlock;
    const int64_t have = start + static_cast<int64_t>(it->second.size());
    const int64_t from = std::max(offset, start), to = std::min(end, start + kBlock);
    if (to > have) {
      blocks_.erase(it);  // the write goes past what the block holds: read it again
      continue;
    }
    std::memcpy(it->second.data() + (from - start), data + (from - offset), static_cast<size_t>(to - from));
  }
}

namespace {
constexpr int64_t kStreamBytes = 64 * 1024;
}  // namespace

// Serves forward scans from one large read. A false result is not an error; readRecord() then goes
// through the block cache. With 100-byte records a 65536-byte window holds 655 whole ones, and
// record 656, which would be cut, starts the next window.
bool Table::readStreamed(long recno, char* out) const {
  const int64_t offset = recordOffset(recno);
  const int64_t len = recordLen_;
  const bool inWindow = offset >= streamStart_ && offset + len <= streamStart_ + streamLen_;
  if (!inWindow) {
    // A new window is read only when the record follows the last one read and its first block is
    // not cached. As lastRead_ starts at 0, a scan from record 1 qualifies at once.
    if (recno != lastRead_ + 1 || blocks_.count(offset / kBlock) != 0) return false;
    // The window stops at the end of the last counted record, leaving out the end mark and any
    // unfinished records.
    const int64_t want = std::min(std::max(kStreamBytes, len), recordOffset(recCount_ + 1) - offset);
    if (stream_.size() < static_cast<size_t>(want)) stream_.resize(static_cast<size_t>(want));
    const int64_t got = file_.readAt(stream_.data(), static_cast<size_t>(want), offset);
    // The buffer has been overwritten by now, so the old window must not be used again.
    if (got < len) {
      streamLen_ = 0;
      return false;
    }
    streamStart_ = offset;
    streamLen_ = got;
  }
  std::memcpy(out, stream_.data() + (offset - streamStart_), static_cast<size_t>(len));
  return true;
}

// Reads a record into the caller's buffer without moving the table or touching record_. It returns
// a code but records nothing in the context; the callers word the failure.
int Table::readRecord(long recno, char* out) const {
  if (recno < 1 || recno > recCount_) return e4record;
  if (changeDepth_ > 0 && !change_.writes.empty()) {
    // What the change under way wrote is read as it will be.
    const auto it = change_.writes.find(recordOffset(recno));
    // An appended record is staged together with the end mark, so its piece is one byte longer
    // than the record.
    if (it != change_.writes.end() && it->second.size() >= static_cast<size_t>(recordLen_)) {
      std::memcpy(out, it->second.data(), static_cast<size_t>(recordLen_));
      return 0;
    }
  }
  const bool streamed = readStreamed(recno, out);
  // Set after readStreamed(), which compares the record number with the previous read.
  lastRead_ = recno;
  if (streamed) return 0;
  int64_t offset = recordOffset(recno);
  size_t left = static_cast<size_t>(recordLen_);
  // A record may straddle two or more blocks, so it is gathered piece by piece.
  while (left > 0) {
    const int64_t block = offset / kBlock;
    const std::vector<char>* b = cachedBlock(block);
    const int64_t at = offset - block * kBlock;
    if (!b || static_cast<int64_t>(b->size()) <= at) return e4read;
    const size_t n = std::min(left, b->size() - static_cast<size_t>(at));
    std::memcpy(out, b->data() + at, n);
    out += n;
    offset += static_cast<int64_t>(n);
    left -= n;
  }
  return 0;
}

// Replaces the buffer without flushing, so unsaved edits are lost; go() flushes first. A number
// out of range gives r4entry and records no failure, unlike a record that cannot be read.
int Table::load(long recno) {
  const int rc = readRecord(recno, record_.data());
  if (rc != 0) {
    if (rc == e4record) return r4entry;
    return ctx_->fail(rc, path_ + ": record " + std::to_string(recno) + " cannot be read");
  }
  recno_ = recno;
  changed_ = false;
  appending_ = false;
  bof_ = eof_ = false;
  return 0;
}

// go(), appendStart(), rewrite(), rebuildIndex() and close() call this before they go on, so that
// an edited buffer reaches the file first.
int Table::flush() {
  // An append in progress keeps its buffer for d4append; off any record there is nothing to write.
  if (appending_) return 0;
  if (!changed_ || recno_ < 1 || recno_ > recCount_) {
    changed_ = false;
    return 0;
  }
  const int rc = writeRecord(recno_, record_.data(), true);
  if (rc == 0) changed_ = false;
  return rc;
}

// An append that was started but not finished is given up here, since flush() leaves it alone and
// the flag is then cleared. A number outside the table moves to the end and returns r4entry.
int Table::go(long recno) {
  const int rc = flush();
  if (rc < 0) return rc;
  appending_ = false;
  if (recno < 1 || recno > recCount_) {
    goEof();
    return r4entry;
  }
  return load(recno);
}

// The pointer is into the table's own buffer and its contents last until the next move. Null
// stands both for the end of the table and for a failure, which the context's error code tells
// apart.
const char* Table::scanByGo(long recno) { return go(recno) == 0 ? record_.data() : nullptr; }

// The end is one past the last record, with a blank buffer. In an empty table both bof_ and eof_
// are set.
void Table::goEof() {
  std::fill(record_.begin(), record_.end(), ' ');
  recno_ = recCount_ + 1;
  changed_ = false;
  appending_ = false;
  eof_ = true;
  bof_ = recCount_ == 0;
}

// Stages just the first 8 bytes of the header, with the date stamp and the count. It must run
// inside a change: header_ is updated at once, and the copy saved by beginChange() is what
// restores it if the change fails.
int Table::writeHeaderCount(long count) {
  uint8_t fixed[8];
  std::memcpy(fixed, header_.data(), 8);
  stampDate(fixed + 1);
  put32(MutableBytes(fixed, 8), 4, static_cast<uint32_t>(count));
  change_.stage(0, fixed, sizeof fixed);
  std::memcpy(header_.data(), fixed, 8);
  return 0;
}

int Table::writeRecord(long recno, const char* rec, bool updateTags) {
  if (recno < 1 || recno > recCount_)
    return ctx_->fail(e4record, path_ + ": no record " + std::to_string(recno) + " to write");
  if (file_.readOnly()) return ctx_->fail(e4write, path_ + ": opened read-only");
  std::vector<char> before(static_cast<size_t>(recordLen_));
  // The old bytes serve twice: to skip a write that changes nothing, and to give the index the
  // record as it was.
  if (readRecord(recno, before.data()) != 0)
    return ctx_->fail(e4read, path_ + ": record " + std::to_string(recno) + " cannot be read");
  if (std::memcmp(before.data(), rec, before.size()) == 0) return 0;  // nothing to change
  int rc = beginChange();
  if (rc < 0) {
    // When the change cannot begin, for example because the lock is refused, the stored record is
    // read back so that a later flush does not write the refused edit.
    if (changeDepth_ == 0) dropBuffer();
    return rc;
  }
  change_.stage(recordOffset(recno), rec, static_cast<size_t>(recordLen_));
  if (updateTags && index_) rc = index_->update(recno, before.data(), rec);
  // A negative result from the index undoes the record as well; any other result counts as
  // success.
  return endChange(rc < 0 ? rc : 0);
}

// The buffer keeps the current record as the start of the new one; call blank() for an empty
// record. Edits stay in memory until append().
int Table::appendStart() {
  const int rc = flush();
  if (rc < 0) return rc;
  appending_ = true;
  changed_ = false;
  return 0;
}

int Table::append() {
  if (!appending_) return ctx_->fail(e4append, path_ + ": d4append without d4append_start");
  if (file_.readOnly()) return ctx_->fail(e4write, path_ + ": opened read-only");
  // Keeps recCount_ + 1, the position goEof() takes, within a signed 32-bit number.
  if (recCount_ >= 0x7FFFFFFE) return ctx_->fail(e4write, path_ + ": table is full");
  // A deletion mark set before the append is kept; any other first byte becomes a blank.
  if (record_[0] != '*') record_[0] = ' ';
  int rc = beginChange();
  if (rc < 0) {
    dropBuffer();
    return rc;
  }
  const long recno = recCount_ + 1;
  // The record with the end mark after it, the header's count, and every tag.
  record_.push_back(0x1A);
  change_.stage(recordOffset(recno), record_.data(), record_.size());
  record_.pop_back();
  // The count and the header rise before the commit; if it fails, endChange() puts back the values
  // saved by beginChange().
  recCount_ = recno;
  rc = writeHeaderCount(recno);
  if (rc == 0 && index_) rc = index_->update(recno, nullptr, record_.data());
  rc = endChange(rc < 0 ? rc : 0);
  if (rc < 0) return rc;
  appending_ = false;
  changed_ = false;
  recno_ = recno;
  bof_ = eof_ = false;
  return 0;
}

// Changes nest, and only the outermost call takes the lock and saves the count and header for an
// undo. Each call that returns 0 needs one endChange(); a failed call needs none.
int Table::beginChange() {
  if (changeDepth_ > 0) {
    ++changeDepth_;
    return 0;
  }
  if (!file_.isOpen()) return ctx_->fail(e4param, path_ + ": not open");
  if (file_.readOnly()) return ctx_->fail(e4write, path_ + ": opened read-only");
  lockRaised_ = false;
  if (ctx_->lockMode() == File::Lock::Shared) {
    // Readers finish what they read before the change begins.
    if (!file_.lockExclusive(ctx_->lockWaitMs)) return ctx_->fail(e4lock, path_ + ": in use by another program");
    lockRaised_ = true;
  }
  changeDepth_ = 1;
  changeFailed_ = false;
  change_ = FileChange{};
  change_.file = &file_;
  change_.path = path_;
  change_.originalSize = file_.size();
  savedCount_ = recCount_;
  savedHeader_ = header_;
  // The index collects its own writes, which endChange() commits together with the table's.
  if (index_) index_->beginChange();
  return 0;
}

// Only the outermost call commits. A failure at any level marks the whole change: if the inner of
// two levels ends with an error, the outer one undoes everything even when it passes 0 itself.
int Table::endChange(int rc) {
  if (changeDepth_ == 0) return rc;
  if (rc < 0) changeFailed_ = true;
  if (--changeDepth_ > 0) return rc;
  int result = rc;
  bool written = false, lost = false;
  if (!changeFailed_) {
    std::string what;
    bool undone = true;
    const int code = commitChange(path_, change_, index_ ? &index_->change() : nullptr, what, undone);
    written = code == 0;
    if (!written) {
      result = ctx_->fail(code, what);
      lost = !undone;
    }
  } else if (result >= 0) {
    // The outermost caller passed success although an inner step failed, so it gets the recorded
    // error, or e4write if there is none.
    result = ctx_->errorCode < 0 ? ctx_->errorCode : e4write;
  }
  FileChange done = std::move(change_);
  change_ = FileChange{};
  // A file written whole has newSize set and is not patched into the caches piece by piece;
  // adoptImage() empties them instead.
  if (written && done.newSize < 0)
    for (const auto& [offset, bytes] : done.writes) updateCache(offset, reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (index_) index_->endChange(written);
  // changeDepth_ is 0 by now, so the buffer is read again from the file and not from staged bytes.
  if (!written) undoInMemory();
  // The lock is lowered only after the commit or the undo has finished with the file.
  if (lockRaised_ && file_.isOpen()) file_.lockShared();
  lockRaised_ = false;
  // Comes last because the steps above still use the file and the index. Callers must test index_
  // again after endChange(), since it may be gone.
  if (lost) loseFiles();
  return result;
}

// The count goes back first, as dropBuffer() checks the position against it. After a failed append
// the table stands on the record it had before.
void Table::undoInMemory() {
  recCount_ = savedCount_;
  header_ = savedHeader_;
  dropBuffer();
}

// Gives up unsaved edits by reading the current record again, or goes to the end when there is
// none or it cannot be read.
void Table::dropBuffer() {
  changed_ = false;
  appending_ = false;
  if (recno_ >= 1 && recno_ <= recCount_ && readRecord(recno_, record_.data()) == 0) return;
  goEof();
}

// The files could not be put back as they were: the journal beside them does that at the next
// open. Until then nothing more is read or written through this object.
void Table::loseFiles() {
  index_.reset();
  selected_ = nullptr;
  file_.close();
  blocks_.clear();
  streamLen_ = 0;
  lastRead_ = 0;
}

// Also blanks byte 0, so a deletion mark in the buffer is cleared.
void Table::blank() {
  std::fill(record_.begin(), record_.end(), ' ');
  changed_ = true;
}

// Changes only the buffer; the mark reaches the file with the next flush or append, and the record
// stays until pack(). Without a current record or an append under way the call does nothing.
void Table::setDeleted(bool deleted) {
  if (!appending_ && (recno_ < 1 || recno_ > recCount_)) return;
  const char mark = deleted ? '*' : ' ';
  if (record_[0] != mark) {
    record_[0] = mark;
    changed_ = true;
  }
}

// selected_ is cleared along with the index it was chosen from, so that it cannot refer to one
// that is gone.
void Table::setIndex(std::unique_ptr<Index> index) {
  selected_ = nullptr;
  index_ = std::move(index);
}

std::unique_ptr<Index> Table::takeIndex() {
  selected_ = nullptr;
  return std::move(index_);
}

// Sets the production flag and marks each field as a key field or not, in the header copy passed
// in. The mark of field number 2 lies at 32 + 64 + 31 = 127. Without a key list the header stays
// as it is.
void Table::markKeyFields(std::vector<uint8_t>& header, const std::vector<std::string>* keyFields) const {
  if (!keyFields || header.size() <= kProductionFlagAt) return;
  header[kProductionFlagAt] = 1;
  for (const auto& f : fields_) {
    const size_t at = kHeaderFixed + kDescriptor * static_cast<size_t>(f->number) + kKeyFieldMarkAt;
    if (at >= header.size()) break;
    header[at] = std::find(keyFields->begin(), keyFields->end(), f->info.name) != keyFields->end() ? 1 : 0;
  }
}

int Table::pack() { return rewrite(true, {}); }

// All lengths are checked before anything is written, so one wrong record refuses the whole batch.
// Records marked as deleted are kept.
int Table::appendAll(std::span<const std::string> records) {
  for (const auto& r : records)
    if (r.size() != static_cast<size_t>(recordLen_))
      return ctx_->fail(e4param, path_ + ": a record to append is not " + std::to_string(recordLen_) + " bytes long");
  return rewrite(false, records);
}

// Serves pack() and appendAll(). The records and both images are made in memory first, so a
// failure up to that point leaves the files as they were.
int Table::rewrite(bool dropDeleted, std::span<const std::string> extra) {
  // A whole file written anew cannot share a change with pieces written before it.
  if (changeDepth_ > 0) return ctx_->fail(e4param, path_ + ": cannot be written anew in the middle of a change");
  int rc = flush();
  if (rc < 0) return rc;
  if (file_.readOnly()) return ctx_->fail(e4write, path_ + ": opened read-only");
  rc = refuseMiscounted(dropDeleted ? "a pack" : "adding records");
  if (rc < 0) return rc;
  if (static_cast<uint64_t>(recCount_) + extra.size() > 0x7FFFFFFEu) return ctx_->fail(e4write, path_ + ": table is full");
  std::vector<char> records;
  long kept = 0;
  rc = collectRecords(dropDeleted, extra, records, kept);
  if (rc < 0) return rc;
  std::vector<uint8_t> indexImage;
  std::vector<std::string> keyFields;
  if (index_) {
    const auto record = [&](long r) { return records.data() + static_cast<size_t>(r - 1) * static_cast<size_t>(recordLen_); };
    // The index is built anew because a pack renumbers records: with record 2 of 4 dropped, the
    // old 3 becomes 2 and former index entries would lead to the wrong records.
    rc = Index::buildImage(*ctx_, index_->path(), baseName(path_), fieldInfos(), index_->tagDefs(), index_->blockSize(),
                           kept, record, indexImage, keyFields);
    if (rc < 0) return rc;
  }
  const std::vector<uint8_t> image = tableImage(records, kept, index_ ? &keyFields : nullptr);
  rc = writeImages(image, index_ ? &indexImage : nullptr);
  if (rc < 0) return rc;
  adoptImage(image, kept);
  return 0;
}

// A header whose count disagrees with the records the file holds is a fault to look at: a
// rewrite from it would keep the count and drop the rest, or invent records.
int Table::refuseMiscounted(const char* what) {
  // The header's own count is compared, as parseHeader() has already lowered recCount_ for a file
  // cut short.
  const int64_t room = (file_.size() - headerLen_) / recordLen_;
  const int64_t count = headerRecordCount();
  if (room == count) return 0;
  return ctx_->fail(e4data, path_ + ": the header counts " + std::to_string(count) + " records, the file holds " +
                                std::to_string(room) + "; " + what + " would lose or invent records (vyrlume-db verify " +
                                "shows the table's faults)");
}

int Table::collectRecords(bool dropDeleted, std::span<const std::string> extra, std::vector<char>& records, long& kept) {
  records.reserve((static_cast<size_t>(recCount_) + extra.size()) * static_cast<size_t>(recordLen_));
  std::vector<char> rec(static_cast<size_t>(recordLen_));
  kept = 0;
  for (long r = 1; r <= recCount_; ++r) {
    if (readRecord(r, rec.data()) != 0) return ctx_->fail(e4read, path_ + ": record " + std::to_string(r) + " cannot be read");
    if (dropDeleted && rec[0] == '*') continue;
    records.insert(records.end(), rec.begin(), rec.end());
    ++kept;
  }
  for (const auto& record : extra) {
    records.insert(records.end(), record.begin(), record.end());
    ++kept;
  }
  return 0;
}

// Starts from the current header, so the field descriptors carry over unchanged apart from the key
// marks. Ten 50-byte records after a 129-byte header give 129 + 500 + 1 = 630 bytes.
std::vector<uint8_t> Table::tableImage(const std::vector<char>& records, long kept,
                                       const std::vector<std::string>* keyFields) const {
  std::vector<uint8_t> image = header_;
  stampDate(&image[1]);
  put32(image, 4, static_cast<uint32_t>(kept));
  markKeyFields(image, keyFields);
  image.reserve(image.size() + records.size() + 1);
  image.insert(image.end(), records.begin(), records.end());
  image.push_back(0x1A);
  return image;
}

// The table's file (and the index's, when `index` is given) written whole in one change; the
// index is read again after it, whichever way the change went.
int Table::writeImages(const std::vector<uint8_t>& table, const std::vector<uint8_t>* index) {
  int rc = beginChange();
  if (rc < 0) return rc;
  change_.stage(0, table.data(), table.size());
  // The file's new length, which a pack may make smaller than the old one.
  change_.newSize = static_cast<int64_t>(table.size());
  if (index) index_->stageWhole(*index);
  rc = endChange(0);
  // index_ is tested again because endChange() drops it when the files could not be put back.
  if (index && index_) {
    selected_ = nullptr;
    const int loaded = index_->reload();
    if (loaded < 0) {
      index_.reset();
      if (rc == 0) rc = loaded;
    }
  }
  return rc;
}

// Brings memory in line with the file just written. Record numbers and offsets may have shifted,
// so both caches are emptied and the table stands on no record.
void Table::adoptImage(const std::vector<uint8_t>& table, long count) {
  header_.assign(table.begin(), table.begin() + headerLen_);
  recCount_ = count;
  blocks_.clear();
  streamLen_ = 0;
  lastRead_ = 0;
  goEof();
  recno_ = 0;
  eof_ = false;
}

// Builds the tags from the stored records, after a flush so that the current edit is included. It
// replaces the index in use, or makes the production index when there is none.
int Table::rebuildIndex(std::span<const TagDef> tags, int blockSize) {
  if (changeDepth_ > 0) return ctx_->fail(e4param, path_ + ": its index cannot be made in the middle of a change");
  int rc = flush();
  if (rc < 0) return rc;
  if (file_.readOnly()) return ctx_->fail(e4write, path_ + ": opened read-only, its index cannot be created");
  const std::string path = index_ ? index_->path() : productionIndexPath(path_);
  std::vector<char> buf(static_cast<size_t>(recordLen_));
  // Each call reuses the same buffer, so a record lasts until the next one is asked for. Null
  // tells the builder that the read failed, with the error already recorded.
  const auto record = [&](long r) -> const char* {
    if (readRecord(r, buf.data()) == 0) return buf.data();
    ctx_->fail(e4read, path_ + ": record " + std::to_string(r) + " cannot be read");
    return nullptr;
  };
  std::vector<uint8_t> image;
  std::vector<std::string> keyFields;
  rc = Index::buildImage(*ctx_, path, baseName(path_), fieldInfos(), tags, blockSize, recCount_, record, image, keyFields);
  if (rc < 0) return rc;
  if (!index_) {
    // Until the change is written there is no index to use: the new one takes its place.
    std::unique_ptr<Index> fresh;
    rc = Index::forRewrite(*this, path, fresh);
    if (rc < 0) return rc;
    index_ = std::move(fresh);
  }
  selected_ = nullptr;
  std::vector<uint8_t> header = header_;
  markKeyFields(header, &keyFields);
  rc = beginChange();
  if (rc < 0) {
    if (index_->tags().empty()) index_.reset();
    return rc;
  }
  // The header is staged only if the key marks differ. header_ may change only after beginChange()
  // has saved the old one for an undo.
  if (header != header_) {
    change_.stage(0, header.data(), header.size());
    header_ = header;
  }
  index_->stageWhole(image);
  rc = endChange(0);
  if (!index_) return rc;  // the files are lost to this object until the next open
  // Runs whichever way the change went, so the index in memory matches the file. If it cannot be
  // read the index is dropped, and an earlier error takes precedence over this one.
  const int loaded = index_->reload();
  if (loaded < 0) {
    index_.reset();
    if (rc == 0) rc = loaded;
  }
  return rc;
}

}  // namespace vyr::xbase
