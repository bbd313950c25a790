/*
 * Reads and writes dBASE table files through a one-record buffer. Opening or creating a table ends
 * in parseHeader, which checks the header and builds the fields; moving to a record first writes
 * back the changed one, then fills the buffer through a streaming window or a block cache. Writes
 * go to the file first and then patch both caches, so later reads agree with the disk. An append
 * writes its record before the header count that makes it valid. Packing and bulk appending build
 * a whole new file beside the old one and swap it in, together with a rebuilt index when one is
 * open.
 */
#include "db/xbase/dbf.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <sys/mman.h>

#include "db/xbase/bytes.h"
#include "db/xbase/errors.h"
#include "db/xbase/journal.h"
#include "db/xbase/mdx.h"

namespace vyr::xbase {

namespace {

constexpr size_t kHeaderFixed = 32;
constexpr size_t kDescriptor = 32;
constexpr size_t kWindowBytes = 64 * 1024;  // pack copies in pieces of this size
constexpr uint8_t kLanguageDriver = 0x1B;  // U.S. code page 437

// Today's date as the header holds it: years since 1900, month, day. The local time is
// looked up at most once a minute, since every append stamps the header.
void stampDate(uint8_t* p) {
  // Each thread keeps its own cached time, so no locking is needed. Whole minutes are compared:
  // seconds 119 and 120 fall in minutes 1 and 2 and cause a new lookup, while 120 and 179 share
  // one.
  thread_local std::time_t last = 0;
  thread_local std::tm tm {};
  const std::time_t now = std::time(nullptr);
  if (now / 60 != last / 60 || last == 0) {
    localtime_r(&now, &tm);
    last = now;
  }
  // tm_year already counts from 1900, so 2024 is stored as 124; tm_mon counts from 0 and needs the
  // added 1.
  p[0] = static_cast<uint8_t>(tm.tm_year);
  p[1] = static_cast<uint8_t>(tm.tm_mon + 1);
  p[2] = static_cast<uint8_t>(tm.tm_mday);
}

// Takes the part after the last slash, cuts the last extension and uppercases the rest:
// "/data/vyrdata.dbf" gives "VYRDATA". A name whose only dot is its first character is kept whole,
// so the alias does not become empty.
std::string baseAlias(const std::string& path) {
  std::string base = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
  const auto dot = base.rfind('.');
  if (dot != std::string::npos && dot > 0) base.resize(dot);
  for (auto& c : base) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return base;
}

}  // namespace

// readOnly matters here only while accessExclusive is on; with that off, writers take no lock
// either.
File::Lock Context::lockMode() const {
  if (!accessExclusive) return File::Lock::None;
  return readOnly ? File::Lock::Shared : File::Lock::Exclusive;
}

// Notes are joined with "; " because one open can produce two, a finished pack from openFile and a
// record count mismatch from parseHeader.
void Context::note(const std::string& text) {
  notice += (notice.empty() ? "" : "; ") + text;
  if (reportToStdout) std::printf("xbase: %s\n", text.c_str());
}

// Only the last failure is kept, so an outer call that fails again replaces the inner text. The
// code is handed back so that callers can record and return in one statement.
int Context::fail(int code, const std::string& text) {
  errorCode = code;
  errorText = text;
  if (reportToStdout) std::printf("xbase %s (%d): %s\n", errorName(code), code, text.c_str());
  return code;
}

// The whole context is replaced, which also clears the error, the notice and readOnly and turns
// reporting back on. Settings of the caller's own must therefore be made after this call.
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

// A write error from the last flush is lost here; a caller who needs to know calls close itself
// first.
Table::~Table() { close(); }

constexpr size_t kMappedHeader = 32;

// Maps the start of the file so that writeHeaderCount can store the count by a memory copy. A
// read-only file is not mapped, as a shared writable mapping needs a writable descriptor. If
// mapping fails, headerMap_ stays null and the count is written with writeAt instead.
void Table::mapHeader() {
  unmapHeader();
  if (!file_.isOpen() || file_.readOnly()) return;
  void* p = mmap(nullptr, kMappedHeader, PROT_READ | PROT_WRITE, MAP_SHARED, file_.descriptor(), 0);
  if (p != MAP_FAILED) headerMap_ = static_cast<uint8_t*>(p);
}

// A mapping stays bound to the file it was made from even after the descriptor closes, so it has
// to go before file_ is given another file. Clearing the pointer makes a second call harmless.
void Table::unmapHeader() {
  if (headerMap_) munmap(headerMap_, kMappedHeader);
  headerMap_ = nullptr;
}

std::vector<FieldInfo> Table::fieldInfos() const {
  std::vector<FieldInfo> v;
  v.reserve(fields_.size());
  for (const auto& f : fields_) v.push_back(f->info);
  return v;
}

// The record counts as changed from this call on, whether or not the caller alters a byte; the
// next flush, go or close writes it. During an append the buffer waits for append instead.
char* Table::recordForWrite() {
  changed_ = true;
  return record_.data();
}

// Checks the header before use and builds fields_ from its descriptors. On success the deletion
// mark and the field widths add up exactly to the record length, so every field lies inside
// record_. A failure can leave fields_ partly filled.
int Table::parseHeader(int64_t fileSize) {
  const std::string& p = path_;
  if (fileSize < static_cast<int64_t>(kHeaderFixed + 1))
    return ctx_->fail(e4data, p + ": too short for a dBASE header");
  std::vector<uint8_t> fixed(kHeaderFixed);
  if (file_.readAt(fixed.data(), fixed.size(), 0) != static_cast<int64_t>(fixed.size()))
    return ctx_->fail(e4read, p + ": header cannot be read");
  const uint8_t version = fixed[0];
  // Only the low three bits are compared, so 0x83 passes as 3 whatever its upper bits say.
  if ((version & 0x07) < 3 || (version & 0x07) > 5)
    return ctx_->fail(e4data, p + ": not a dBASE III/IV data file (version byte " + std::to_string(version) + ")");
  const uint32_t count = le32(fixed, 4);
  const int headerLen = le16(fixed, 8);
  const int recordLen = le16(fixed, 10);
  if (headerLen < static_cast<int>(kHeaderFixed + 1) || headerLen > fileSize)
    return ctx_->fail(e4data, p + ": header length " + std::to_string(headerLen) + " does not fit the file");
  // The smallest record is the deletion mark plus one byte of field data.
  if (recordLen < 2) return ctx_->fail(e4data, p + ": record length " + std::to_string(recordLen) + " is too small");
  header_.assign(static_cast<size_t>(headerLen), 0);
  if (file_.readAt(header_.data(), header_.size(), 0) != headerLen)
    return ctx_->fail(e4read, p + ": header cannot be read");

  fields_.clear();
  // Byte 0 of a record is the deletion mark, so the first field starts at offset 1.
  int offset = 1;
  size_t at = kHeaderFixed;
  bool terminated = false;
  while (at < header_.size()) {
    // The end mark is looked for only where a descriptor could start, at 32, 64, 96 and so on.
    // Bytes after it stay in header_ unparsed, and are written back with it.
    if (header_[at] == 0x0D) {
      terminated = true;
      break;
    }
    if (at + kDescriptor > header_.size())
      return ctx_->fail(e4data, p + ": field descriptors run past the header");
    const uint8_t* d = header_.data() + at;
    // The name slot is 11 bytes and may lack a NUL in a damaged file; strnlen keeps the read
    // inside the slot.
    std::string name(reinterpret_cast<const char*>(d), strnlen(reinterpret_cast<const char*>(d), 11));
    for (auto& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const char type = static_cast<char>(d[11]);
    int width = d[16];
    int decimals = d[17];
    // Character fields wider than 255 keep the high byte in the decimals byte.
    if (type == 'C' && decimals > 0) {
      // A width byte of 44 with a decimals byte of 1 means 44 + 256 = 300 characters.
      width += decimals * 256;
      decimals = 0;
    }
    if (name.empty()) return ctx_->fail(e4data, p + ": field " + std::to_string(fields_.size() + 1) + " has no name");
    if (width <= 0) return ctx_->fail(e4data, p + ": field " + name + " has width 0");
    if (offset + width > recordLen)
      return ctx_->fail(e4data, p + ": fields are longer than the record length " + std::to_string(recordLen));
    auto f = std::make_unique<Field>();
    f->table = this;
    f->number = static_cast<int>(fields_.size());
    f->info = FieldInfo{name, type, width, decimals, offset};
    fields_.push_back(std::move(f));
    offset += width;
    at += kDescriptor;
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
  recCount_ = static_cast<long>(count);
  // Dividing by the record length ignores the end mark and any partial record. With a 481-byte
  // header, 166-byte records and a count of 3, a file of 980 bytes has room for 499 / 166 = 3; cut
  // to 900 bytes it has room for 2, so recCount_ becomes 2 and missingRecords 1.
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

// Opens the file, settles interrupted work and parses the header. On success the table stands on
// no record: recno_ is 0 and the buffer is blank until the first go.
int Table::openFile(const std::string& path) {
  path_ = path;
  alias_ = baseAlias(path);
  const std::string indexPath = productionIndexPath(path);
  // Finishing the work may rename another file over the path, and the handle opened before would
  // still show the old one, hence the loop. Work found again on a third round makes the open fail.
  for (int attempt = 0;; ++attempt) {
    if (file_.open(path, ctx_->lockMode(), !ctx_->readOnly) != 0)
      return ctx_->fail(e4open, path + ": cannot open (missing, no access, or in use)");
    if (!workLeft(path, indexPath)) break;
    // A pack or reindex was cut off: it is finished or undone before anything is read, with
    // the table to ourselves; then the table is opened afresh.
    const bool alone = file_.lockExclusive();
    std::string what;
    // Without the exclusive lock nothing is touched, because other readers may still be using the
    // files. A context that only reads can get here too and finish the work.
    const int rc = alone ? finishOrUndo(path, indexPath, what) : e4open;
    file_.close();
    if (!alone || attempt > 1)
      return ctx_->fail(e4open, path + ": in use, and a pack or reindex that was cut off waits to be finished");
    if (rc != 0) return ctx_->fail(rc, what);
    ctx_->note(path + ": " + what);
  }
  const int rc = parseHeader(file_.size());
  if (rc != 0) {
    file_.close();
    return rc;
  }
  record_.assign(static_cast<size_t>(recordLen_), ' ');
  recno_ = 0;
  mapHeader();
  return 0;
}

// Builds the header in memory, writes it to a replacement file and renames that over the path, so
// an existing table stays whole until the new one is complete on disk.
int Table::createFile(const std::string& path, const std::vector<FieldDef>& defs) {
  path_ = path;
  alias_ = baseAlias(path);
  if (ctx_->readOnly) return ctx_->fail(e4create, path + ": cannot be created by a context that only reads");
  if (defs.empty() || defs.size() > 255) return ctx_->fail(e4param, path + ": a table needs 1 to 255 fields");
  int recordLen = 1;
  // Zero filling also sets the record count to 0. For the 14 fields of VyrData the header is 32 +
  // 14 * 32 + 1 = 481 bytes, and the record comes to 1 + 165 = 166.
  std::vector<uint8_t> header(kHeaderFixed + kDescriptor * defs.size() + 1, 0);
  header[0] = 0x03;
  stampDate(&header[1]);
  for (size_t i = 0; i < defs.size(); ++i) {
    const FieldDef& d = defs[i];
    std::string name = d.name;
    for (auto& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // strchr also finds the terminating NUL of its string, so a type of '\0' needs its own test.
    const bool typeOk = std::strchr("CNFDL", d.type) != nullptr && d.type != '\0';
    int maxWidth = d.type == 'C' ? 254 : d.type == 'D' ? 8 : d.type == 'L' ? 1 : 20;
    if (name.empty() || name.size() > 10 || !typeOk || d.width < 1 || d.width > maxWidth ||
        (d.type == 'D' && d.width != 8) || d.decimals < 0 || d.decimals > 18 ||
        (d.type == 'C' && d.decimals != 0))
      return ctx_->fail(e4param, path + ": field " + d.name + " cannot be created as " + d.type + "(" +
                                     std::to_string(d.width) + ")");
    // Names are compared in upper case because parseHeader uppercases them: "Dra" and "DRA" would
    // end up as the same field.
    for (size_t j = 0; j < i; ++j) {
      std::string other = defs[j].name;
      for (auto& c : other) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      if (other == name) return ctx_->fail(e4param, path + ": field " + name + " appears twice");
    }
    uint8_t* p = &header[kHeaderFixed + kDescriptor * i];
    // At most 10 bytes go into the 11-byte slot, so a zero from the filling always ends the name.
    std::memcpy(p, name.data(), name.size());
    p[11] = static_cast<uint8_t>(d.type);
    p[16] = static_cast<uint8_t>(d.width);
    p[17] = static_cast<uint8_t>(d.decimals);
    recordLen += d.width;
  }
  if (recordLen > 65535) return ctx_->fail(e4param, path + ": record too long");
  header.back() = 0x0D;
  put16(header, 8, static_cast<uint32_t>(header.size()));
  put16(header, 10, static_cast<uint32_t>(recordLen));
  header[29] = kLanguageDriver;

  // Work on a table of that name that was cut off is settled first: its journal must not
  // later move an old replacement over the new table.
  std::string what;
  if (finishOrUndo(path, productionIndexPath(path), what) != 0) return ctx_->fail(e4create, what);
  const std::string temp = replacementName(path);
  File out;
  if (out.create(temp) != 0) return ctx_->fail(e4create, temp + ": cannot create");
  const uint8_t eof = 0x1A;
  // The file must be synced before the rename; otherwise a crash could leave the table's name on a
  // file whose contents never reached the disk.
  if (out.writeAt(header.data(), header.size(), 0) != 0 || out.writeAt(&eof, 1, static_cast<int64_t>(header.size())) != 0 ||
      out.sync() != 0) {
    out.close();
    std::remove(temp.c_str());
    return ctx_->fail(e4write, temp + ": cannot write");
  }
  if (replaceFile(temp, path) != 0) {
    out.close();
    std::remove(temp.c_str());
    return ctx_->fail(e4create, path + ": cannot replace");
  }
  // The rename does not disturb the open handle, which now refers to the file under its final
  // name.
  file_ = std::move(out);
  // Reading the header back builds the fields and the count by the same path as an ordinary open.
  const int rc = parseHeader(file_.size());
  if (rc != 0) return rc;
  path_ = path;
  record_.assign(static_cast<size_t>(recordLen_), ' ');
  recno_ = 0;
  mapHeader();
  return 0;
}

// The flush comes first since it still needs the file and the index. Its result is returned, but
// the table is closed either way, and an append not yet completed is dropped.
int Table::close() {
  int rc = 0;
  if (file_.isOpen()) rc = flush();
  index_.reset();
  selected_ = nullptr;
  unmapHeader();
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

// Returns the block holding these file bytes, or null at the end of the file or on a read error,
// when nothing is cached. The last block is as short as the file leaves it. A full cache is
// emptied in one go, so a returned pointer must not be kept across another call.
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

// Carries a finished write into both caches; any write to the file that skips this leaves later
// reads with old bytes. Parts not cached are passed over, as the next read fetches them.
void Table::updateCache(int64_t offset, const char* data, size_t len) {
  const int64_t end = offset + static_cast<int64_t>(len);
  const int64_t streamEnd = streamStart_ + streamLen_;
  // Only the overlap is copied: with a window over bytes 1000 to 1500, a write from 1400 to 1566
  // replaces the window's last 100 bytes.
  if (streamLen_ > 0 && end > streamStart_ && offset < streamEnd) {
    const int64_t from = std::max(offset, streamStart_), to = std::min(end, streamEnd);
    std::memcpy(stream_.data() + (from - streamStart_), data + (from - offset), static_cast<size_t>(to - from));
  }
  // A write can touch several blocks: 166 bytes at offset 32700 put 68 into block 0 and 98 into
  // block 1.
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

// Serves records read in ascending order from one large read. A window is opened only when the
// record follows the last one read and its first block is not cached; otherwise false sends the
// caller to the blocks, so scattered reads do not each pull in 64 KB.
bool Table::readStreamed(long recno, char* out) const {
  const int64_t offset = recordOffset(recno);
  const int64_t len = recordLen_;
  const bool inWindow = offset >= streamStart_ && offset + len <= streamStart_ + streamLen_;
  if (!inWindow) {
    if (recno != lastRead_ + 1 || blocks_.count(offset / kBlock) != 0) return false;
    // The read stops at the end of the last counted record. With 166-byte records a full window
    // holds 394 whole ones; the next record starts a new window, since a partly held record does
    // not count as inside.
    const int64_t want = std::min(std::max(kStreamBytes, len), recordOffset(recCount_ + 1) - offset);
    if (stream_.size() < static_cast<size_t>(want)) stream_.resize(static_cast<size_t>(want));
    const int64_t got = file_.readAt(stream_.data(), static_cast<size_t>(want), offset);
    // The buffer has been overwritten by now, so the old window must be given up as well.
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

// Copies a record without moving the current position or reporting an error, which lets
// writeRecord and rewrite use it beside the buffer. A number outside 1 to recCount_ gives
// e4record.
int Table::readRecord(long recno, char* out) const {
  if (recno < 1 || recno > recCount_) return e4record;
  const bool streamed = readStreamed(recno, out);
  // Set only after readStreamed, which compares against the previous number, and also when the
  // blocks serve the record, so that a run can begin streaming at its second record.
  lastRead_ = recno;
  if (streamed) return 0;
  int64_t offset = recordOffset(recno);
  size_t left = static_cast<size_t>(recordLen_);
  // A record may cross a block boundary, so it is put together piece by piece.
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

// Overwrites the buffer and clears changed_, so pending changes must be flushed first, as go does.
// A missing record is an ordinary r4entry; only a failed read is recorded as an error.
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

int Table::flush() {
  // An append in progress keeps its buffer for d4append; off any record there is nothing to write.
  if (appending_) return 0;
  // Changes made to the blank buffer past the last record are discarded here.
  if (!changed_ || recno_ < 1 || recno_ > recCount_) {
    changed_ = false;
    return 0;
  }
  const int rc = writeRecord(recno_, record_.data(), true);
  // After a failure the mark stays set, so the next flush tries the write again.
  if (rc == 0) changed_ = false;
  return rc;
}

// Writes the current record back, then moves; if that write fails, the position stays. Moving
// abandons an append in progress. A number out of range, such as 0, leaves the table at its end
// and returns r4entry.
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

// The pointer is to the table's own buffer and its contents last only until the next move.
const char* Table::scanByGo(long recno) { return go(recno) == 0 ? record_.data() : nullptr; }

// Drops unsaved changes, so callers flush first. In an empty table both bof_ and eof_ are set.
void Table::goEof() {
  std::fill(record_.begin(), record_.end(), ' ');
  recno_ = recCount_ + 1;
  changed_ = false;
  appending_ = false;
  eof_ = true;
  bof_ = recCount_ == 0;
}

// Updates the first 8 bytes of the header: version, date and, at 4 to 7, the count. It works on a
// copy, so header_ keeps the old count if the write fails. recCount_ is left to the caller.
int Table::writeHeaderCount(long count) {
  uint8_t fixed[8];
  std::memcpy(fixed, header_.data(), 8);
  stampDate(fixed + 1);
  put32(MutableBytes(fixed, 8), 4, static_cast<uint32_t>(count));
  if (headerMap_) {
    if (writeFaultNow()) return e4write;
    std::memcpy(headerMap_, fixed, 8);
  } else if (file_.writeAt(fixed, 8, 0) != 0) {
    return e4write;
  }
  std::memcpy(header_.data(), fixed, 8);
  updateCache(0, reinterpret_cast<const char*>(fixed), 8);
  return 0;
}

// Writes recordLen_ bytes over an existing record; only append extends the table. With updateTags
// false the index is left alone.
int Table::writeRecord(long recno, const char* rec, bool updateTags) {
  if (recno < 1 || recno > recCount_)
    return ctx_->fail(e4record, path_ + ": no record " + std::to_string(recno) + " to write");
  if (file_.readOnly()) return ctx_->fail(e4write, path_ + ": opened read-only");
  std::vector<char> before;
  // The old contents must be read before the write, because the index needs both versions to move
  // the record's keys.
  if (updateTags && index_) {
    before.resize(static_cast<size_t>(recordLen_));
    if (readRecord(recno, before.data()) != 0)
      return ctx_->fail(e4read, path_ + ": record " + std::to_string(recno) + " cannot be read");
  }
  const int64_t offset = recordOffset(recno);
  if (file_.writeAt(rec, static_cast<size_t>(recordLen_), offset) != 0)
    return ctx_->fail(e4write, path_ + ": record " + std::to_string(recno) + " cannot be written");
  updateCache(offset, rec, static_cast<size_t>(recordLen_));
  if (updateTags && index_) {
    const int rc = index_->update(recno, before.data(), rec);
    if (rc < 0) return rc;
  }
  return 0;
}

// The buffer is kept, so the new record starts as a copy of the current one unless blank is
// called.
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
  // The limit leaves room for recCount_ + 1, the position goEof uses, within a signed 32-bit
  // number.
  if (recCount_ >= 0x7FFFFFFE) return ctx_->fail(e4write, path_ + ": table is full");
  if (record_[0] != '*') record_[0] = ' ';
  const long recno = recCount_ + 1;
  const int64_t offset = recordOffset(recno);
  // The record and the end mark go first; the header's count, written last, makes the
  // record part of the table. A crash in between leaves the old count, and the next open
  // sees only the records the header promises.
  record_.push_back(0x1A);
  const int wrc = file_.writeAt(record_.data(), record_.size(), offset);
  // The buffer returns to recordLen_ bytes before the result is tested, so the failure path leaves
  // it at the right size too.
  record_.pop_back();
  if (wrc != 0)
    return ctx_->fail(e4write, path_ + ": record " + std::to_string(recno) + " cannot be written");
  if (writeHeaderCount(recno) != 0) {
    // Put the end mark back where it was, so the file still ends where the header says.
    const char eof = 0x1A;
    file_.writeAt(&eof, 1, offset);
    file_.truncate(offset + 1);
    blocks_.clear();
    streamLen_ = 0;
    return ctx_->fail(e4write, path_ + ": header cannot be written");
  }
  recCount_ = recno;
  updateCache(offset, record_.data(), static_cast<size_t>(recordLen_));
  appending_ = false;
  changed_ = false;
  recno_ = recno;
  bof_ = eof_ = false;
  // There is no old record, hence the null. If the index update fails, the record is already
  // counted in the header and stays in the table.
  if (index_) {
    const int rc = index_->update(recno, nullptr, record_.data());
    if (rc < 0) return rc;
  }
  return 0;
}

void Table::blank() {
  std::fill(record_.begin(), record_.end(), ' ');
  changed_ = true;
}

// Does nothing when off any record, unless an append is in progress. The record only gets its
// mark, written at the next flush; pack is what removes it from the file.
void Table::setDeleted(bool deleted) {
  if (!appending_ && (recno_ < 1 || recno_ > recCount_)) return;
  const char mark = deleted ? '*' : ' ';
  if (record_[0] != mark) {
    record_[0] = mark;
    changed_ = true;
  }
}

void Table::setIndex(std::unique_ptr<Index> index) {
  selected_ = nullptr;
  index_ = std::move(index);
}

std::unique_ptr<Index> Table::takeIndex() {
  selected_ = nullptr;
  return std::move(index_);
}

// Sets header byte 28 and, in each descriptor, byte 31 for fields used in keys; for DCOMON, field
// number 2, that is 32 + 64 + 31 = 127. keyFields must be in upper case to match the parsed names.
void Table::setProductionFlag(bool on, const std::vector<std::string>& keyFields) {
  if (file_.readOnly() || header_.size() < 29) return;
  const uint8_t flag = on ? 1 : 0;
  bool dirty = header_[28] != flag;
  header_[28] = flag;
  for (const auto& f : fields_) {
    const size_t at = kHeaderFixed + kDescriptor * static_cast<size_t>(f->number) + 31;
    if (at >= header_.size()) break;
    const uint8_t mark = on && std::find(keyFields.begin(), keyFields.end(), f->info.name) != keyFields.end() ? 1 : 0;
    if (header_[at] != mark) dirty = true;
    header_[at] = mark;
  }
  // The whole header goes out, count included. This relies on writeHeaderCount keeping header_
  // current; a stale copy would put an old count back.
  if (dirty && file_.writeAt(header_.data(), header_.size(), 0) == 0)
    updateCache(0, reinterpret_cast<const char*>(header_.data()), header_.size());
}

int Table::pack() { return rewrite(true, {}); }

// All lengths are checked before any work, as rewrite copies recordLen_ bytes from each string.
int Table::appendAll(std::span<const std::string> records) {
  for (const auto& r : records)
    if (r.size() != static_cast<size_t>(recordLen_))
      return ctx_->fail(e4param, path_ + ": a record to append is not " + std::to_string(recordLen_) + " bytes long");
  return rewrite(false, records);
}

// Copies the kept records and then the extra ones into a replacement file, rebuilds an open index
// for it and swaps both in. Until the swap the old files are untouched, so a failure simply
// deletes the replacements.
int Table::rewrite(bool dropDeleted, std::span<const std::string> extra) {
  int rc = flush();
  if (rc < 0) return rc;
  if (file_.readOnly()) return ctx_->fail(e4write, path_ + ": opened read-only");
  if (static_cast<uint64_t>(recCount_) + extra.size() > 0x7FFFFFFEu) return ctx_->fail(e4write, path_ + ": table is full");
  const std::string temp = replacementName(path_);
  File out;
  if (out.create(temp) != 0) return ctx_->fail(e4create, temp + ": cannot create");
  std::vector<uint8_t> header = header_;
  stampDate(&header[1]);
  // Copy the kept records in large pieces.
  std::vector<char> buf;
  buf.reserve(kWindowBytes + static_cast<size_t>(recordLen_));
  int64_t outAt = headerLen_;
  long kept = 0;
  std::vector<char> rec(static_cast<size_t>(recordLen_));
  const bool hadIndex = index_ != nullptr;
  const std::string indexPath = hadIndex ? index_->path() : std::string();
  auto failOut = [&](int code, const std::string& what) {
    out.close();
    std::remove(temp.c_str());
    if (hadIndex) std::remove(replacementName(indexPath).c_str());
    return ctx_->fail(code, what);
  };
  // Header with a zero count first; the real count is written when all records are in.
  put32(header, 4, 0);
  if (out.writeAt(header.data(), header.size(), 0) != 0) return failOut(e4write, temp + ": cannot write");
  auto put = [&](const char* record) {
    buf.insert(buf.end(), record, record + recordLen_);
    ++kept;
    // Before each insert the buffer holds less than one window, so the reserved window plus one
    // record is never outgrown.
    if (buf.size() >= kWindowBytes) {
      if (out.writeAt(buf.data(), buf.size(), outAt) != 0) return false;
      outAt += static_cast<int64_t>(buf.size());
      buf.clear();
    }
    return true;
  };
  for (long r = 1; r <= recCount_; ++r) {
    if (readRecord(r, rec.data()) != 0) return failOut(e4read, path_ + ": record " + std::to_string(r) + " cannot be read");
    if (dropDeleted && rec[0] == '*') continue;
    if (!put(rec.data())) return failOut(e4write, temp + ": cannot write");
  }
  for (const auto& record : extra)
    if (!put(record.data())) return failOut(e4write, temp + ": cannot write");
  buf.push_back(0x1A);
  if (out.writeAt(buf.data(), buf.size(), outAt) != 0) return failOut(e4write, temp + ": cannot write");
  put32(header, 4, static_cast<uint32_t>(kept));
  if (out.writeAt(header.data(), 8, 0) != 0) return failOut(e4write, temp + ": cannot write");
  // An open index is rebuilt for the new records beside the old one.
  std::unique_ptr<Index> rebuilt;
  if (hadIndex) {
    const std::vector<TagDef> tags = index_->tagDefs();
    const int blockSize = index_->blockSize();
    Table packed(*ctx_);
    packed.path_ = path_;
    packed.alias_ = alias_;
    packed.file_ = std::move(out);
    rc = packed.parseHeader(packed.file_.size());
    if (rc == 0) rc = Index::build(packed, indexPath, tags, rebuilt, blockSize);
    // The file is taken back before the result is tested, since failOut has to close it through
    // out.
    out = std::move(packed.file_);
    if (rc == 0) header = packed.header_;  // with the index flags the build set
    if (rc != 0) return failOut(rc, path_ + ": index for the rewritten table cannot be built");
    // The index was built against packed, which ends with this block, so it has to be pointed at
    // this table.
    rebuilt->setTable(*this);
  }
  if (out.sync() != 0) return failOut(e4write, temp + ": cannot write");
  if (!hadIndex) {
    // One rename replaces the table: no crash can leave half of it.
    if (replaceFile(temp, path_) != 0) return failOut(e4create, path_ + ": cannot replace");
  } else {
    // Two renames replace the table and its index: the journal decides them first, and
    // whatever a crash leaves, the next open finishes them (journal.h).
    if (writeJournal(path_, indexPath, true) != 0 && !fileExists(journalName(path_)))
      return failOut(e4write, journalName(path_) + ": cannot write");
    // From here the journal stands, even if writeJournal reported a failure but left its file, so
    // there is no turning back. The replacements must not be deleted as failOut does, because
    // finishing the work needs them.
    std::string what;
    if (finishOrUndo(path_, indexPath, what) != 0) {
      // Decided but not finished: neither the old files nor the new ones may be written
      // through this table any more; the next open finishes the pack.
      rebuilt.reset();
      close();
      out.close();
      return ctx_->fail(e4create, what + "; the next open of the table finishes the work");
    }
    rebuilt->committed();
  }
  index_.reset();
  selected_ = nullptr;
  // The mapping still belongs to the replaced file; a count stored through it would miss the new
  // one.
  unmapHeader();
  file_ = std::move(out);
  mapHeader();
  // fields_ is not rebuilt, as the layout is unchanged, so Field pointers held by callers stay
  // valid.
  header_ = header;
  recCount_ = kept;
  // Dropping records shifts the ones after them, so cached bytes no longer match their offsets.
  blocks_.clear();
  streamLen_ = 0;
  lastRead_ = 0;
  goEof();
  // After goEof has blanked the buffer, the table is put on no record, as after opening; callers
  // must go to a record again.
  recno_ = 0;
  eof_ = false;
  index_ = std::move(rebuilt);
  return 0;
}

}  // namespace vyr::xbase
