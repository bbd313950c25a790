/*
 * Keeps the index of a table: one tree of keys per tag, with the keys computed from the records by
 * the tag's expressions. Reads go through block() and its cache, and navigation keeps the way from
 * root to leaf in tag.path. Between beginChange and endChange, update() removes and inserts keys,
 * and writeBlock and writeFileHeader only gather the new bytes in change_ for the commit done
 * elsewhere; endChange(false) takes the state in memory back. buildImage works apart from this and
 * lays out a complete new file in memory, which stageWhole can put in place of the old one and
 * reload() then reads.
 */
#include "db/xbase/mdx.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <numeric>
#include <unordered_set>

#include "db/xbase/bytes.h"
#include "db/xbase/dbf.h"
#include "db/xbase/errors.h"
#include "db/xbase/names.h"

namespace vyr::xbase {

namespace {

constexpr int kPage = 512;
constexpr int kHeaderBytes = 2048;
// Entry 0 of the tag table is the root of the name tree, so 47 tags need 48 entries: 512 + 48 * 32
// = 2048, exactly the end of the header.
constexpr int kMaxTags = 47;
constexpr int kEntryBase = 512;
constexpr int kEntryLen = 32;
// A limit against damaged files: both the walks that use tag.path and walkNode give up beyond this
// depth.
constexpr int kMaxDepth = 40;
constexpr int kMaxKeyLen = 100;
using namespace mdxfile;
// A threshold, not a hard cap: trimCache looks at it only between operations, so one long
// operation can go past it. With 1024-byte blocks it stands for 64 MiB.
constexpr size_t kMaxCachedBlocks = 65536;
constexpr size_t kNumericDigits = 20;  // BCD digits in a 12-byte numeric key

// Puts the little-endian bytes together one by one, so it works at an unaligned address inside a
// block and on a machine of either byte order.
double readDouble(const uint8_t* p) {
  uint64_t bits = 0;
  for (int i = 7; i >= 0; --i) bits = (bits << 8) | p[i];
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

// Stops at the first zero byte, at `max` or at the end of the block, whichever comes first; an
// offset past the end gives an empty text. A damaged text without its zero is therefore never read
// beyond the block.
std::string zstring(Bytes b, size_t at, size_t max) {
  if (at >= b.size()) return {};
  max = std::min(max, b.size() - at);
  const char* p = reinterpret_cast<const char*>(b.data() + at);
  return std::string(p, strnlen(p, max));
}

}  // namespace

// ---- Keys ----------------------------------------------------------------------------------

std::string numericKey(double value) {
  // Byte 0 holds 0x34 plus the number of digits before the decimal point, byte 1 the sign bit, the
  // digit count and a low bit of 1, and bytes 2 to 11 two digits each. For 628750 that is 0x3A,
  // 0x19, then 0x62 0x87 0x50 and zeros.
  std::string key(12, '\0');
  // Zero has no digits and takes this fixed form. Infinities and NaN have no decimal digits to
  // store and are given the same key, so they sort as zero.
  if (!std::isfinite(value) || value == 0) {
    key[0] = 0x34;
    key[1] = 0x01;
    return key;
  }
  char buf[64];
  // One digit before the point and 14 after it: 15 significant digits, which a double can hold.
  // The sign is left out here and goes into byte 1.
  std::snprintf(buf, sizeof buf, "%.14e", std::fabs(value));
  std::string digits;
  const char* p = buf;
  for (; *p && *p != 'e'; ++p)
    if (*p >= '0' && *p <= '9') digits.push_back(*p);
  const int exponent = *p == 'e' ? std::atoi(p + 1) : 0;
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  // dBASE IV counts every digit up to the units place, zeros included: 628750 is six
  // digits "628750", not "62875" with the exponent making up the rest. Both read as the
  // same value, but readers that compare the stored digits expect this count.
  const int before = exponent + 1;
  // `before` is zero or negative for small values, and then nothing is padded: 0.05 has the digit
  // "5" and before = -1, so byte 0 becomes 0x33.
  if (before > static_cast<int>(digits.size())) digits.resize(static_cast<size_t>(before), '0');
  // Only padding zeros can be lost here, as at most 15 digits are significant. 1e25 has before =
  // 26 and keeps 20 digits; numericKeyValue still multiplies by 10 to the power 26 - 20.
  if (digits.size() > kNumericDigits) digits.resize(kNumericDigits);
  key[0] = static_cast<char>(std::clamp(0x34 + before, 0, 255));
  key[1] = static_cast<char>((digits.size() << 2) | 0x01 | (value < 0 ? 0x80 : 0));
  for (size_t i = 0; i < digits.size(); ++i) {
    const int d = digits[i] - '0';
    auto& byte = key[2 + i / 2];
    // The first digit of a pair goes into the high half of the byte, the second is added to the
    // low half, which is still zero.
    byte = static_cast<char>(static_cast<uint8_t>(byte) | (i % 2 == 0 ? d << 4 : d));
  }
  return key;
}

// Reads the digits as a whole number and then moves the decimal point: six digits with an exponent
// of 6 need no move, while the digit "5" with an exponent of -1 is multiplied by 10 to the power
// -2, giving 0.05.
double numericKeyValue(const uint8_t* key) {
  const int exponent = static_cast<int>(key[0]) - 0x34;
  // The count field has five bits and could say 31, but bytes 2 to 11 hold only 20 digits; the
  // limit keeps a damaged key from being read past its end.
  const int ndigits = std::min((key[1] >> 2) & 0x1F, static_cast<int>(kNumericDigits));
  long double v = 0;
  for (int i = 0; i < ndigits; ++i) {
    const int d = i % 2 == 0 ? key[2 + i / 2] >> 4 : key[2 + i / 2] & 0x0F;
    // Half a byte can hold up to 15, so a damaged digit counts as 9 at most.
    v = v * 10 + std::min(d, 9);
  }
  v *= std::pow(10.0L, exponent - ndigits);
  return static_cast<double>((key[1] & 0x80) ? -v : v);
}

// Compares the values and not the bytes, because one number can be stored in more than one way:
// "62875" and "628750" with the same exponent byte are equal.
int compareNumericKeys(const uint8_t* a, const uint8_t* b) {
  const double x = numericKeyValue(a), y = numericKeyValue(b);
  return x < y ? -1 : x > y ? 1 : 0;
}

// Stores the day number as a double in little-endian order, the form that readDouble reads back.
std::string dateKey(double jdn) {
  uint64_t bits;
  std::memcpy(&bits, &jdn, sizeof bits);
  std::string key(8, '\0');
  for (int i = 0; i < 8; ++i) key[static_cast<size_t>(i)] = static_cast<char>(bits >> (8 * i));
  return key;
}

// The same record must give the same bytes each time: update() compares old and new keys as
// strings, and removeKey finds an entry by the key computed again from the old record.
std::string Tag::keyOf(RecordView rec) const {
  if (keyType == 'C') {
    // A key that is just a field is copied straight out of the record, without evaluating the
    // expression.
    const int off = key->plainField();
    if (off >= 0) {
      std::string k(rec.data + off, static_cast<size_t>(keyLen));
      return k;
    }
    Value v = key->evaluate(rec);
    // Each key of a tag has the same length: a shorter text is filled with spaces, a longer one
    // cut. compare() relies on it, as it looks at keyLen bytes.
    v.text.resize(static_cast<size_t>(keyLen), ' ');
    return v.text;
  }
  const Value v = key->evaluate(rec);
  if (keyType == 'N') return numericKey(v.number);
  return dateKey(v.number);
}

// A tag without a filter takes in every record. update() asks this for both the old and the new
// record, as a change can move a record into or out of the tag.
bool Tag::passes(RecordView rec) const {
  if (!filter) return true;
  return filter->evaluate(rec).logical;
}

// Gives the order in which the tree is laid out. A descending tag turns the sign round here, so
// searching, inserting and checking can treat each tree as ascending.
int Tag::compare(const uint8_t* a, const uint8_t* b) const {
  int c;
  if (keyType == 'N') c = compareNumericKeys(a, b);
  else if (keyType == 'D') {
    const double x = readDouble(a), y = readDouble(b);
    c = x < y ? -1 : x > y ? 1 : 0;
  } else {
    c = std::memcmp(a, b, static_cast<size_t>(keyLen));
  }
  return descending ? -c : c;
}

// Lets a character search match on the beginning of a key: "AB" equals a stored "ABEL", and a
// search text of length 0 equals every key. Number and date keys have no useful beginning and are
// compared whole.
int Tag::comparePrefix(const uint8_t* stored, const uint8_t* search, size_t len) const {
  if (keyType != 'C') return compare(stored, search);
  const int c = std::memcmp(stored, search, std::min(len, static_cast<size_t>(keyLen)));
  return descending ? -c : c;
}

// Text for a character tag is cut to the key length but not padded, so that seek() can use it as a
// prefix. For a numeric tag, text that does not start with a number becomes 0, as strtod gives.
std::string Tag::searchKey(std::string_view text) const {
  if (keyType == 'N') return numericKey(std::strtod(std::string(text).c_str(), nullptr));
  if (keyType == 'D') return dateKey(static_cast<double>(julianDay(text)));
  return std::string(text.substr(0, static_cast<size_t>(keyLen)));
}

std::string Tag::keyText(const uint8_t* k) const {
  if (keyType == 'N') {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15g", numericKeyValue(k));
    return buf;
  }
  if (keyType == 'D') {
    const double d = readDouble(k);
    // The range is tested before the conversion, since turning a NaN or a huge double into a long
    // is undefined; such a key is shown as day 0.
    return dateText(std::isfinite(d) && d > 0 && d < 1e8 ? static_cast<long>(d) : 0);
  }
  return std::string(reinterpret_cast<const char*>(k), static_cast<size_t>(keyLen));
}

// Two keys can print alike and still differ in their bytes, such as two stored forms of one
// number. When `other` is such a key the bytes are added in hexadecimal, so that a message naming
// both shows the difference.
std::string Tag::keyQuoted(const uint8_t* k, const uint8_t* other) const {
  std::string text = "\"" + keyText(k) + "\"";
  if (other && keyText(other) == keyText(k) && std::memcmp(k, other, static_cast<size_t>(keyLen)) != 0) {
    static const char* hex = "0123456789abcdef";
    text += " (";
    for (int i = 0; i < keyLen; ++i) {
      text += hex[k[i] >> 4];
      text += hex[k[i] & 15];
    }
    text += ")";
  }
  return text;
}

// ---- Blocks --------------------------------------------------------------------------------

int Index::damaged(const std::string& what) const {
  return table_->context().fail(e4index, file_.path() + ": " + what);
}

// Page numbers count units of 512 bytes, and the whole block must fit. With blocks of 1024 bytes
// in a file of 4096, page 6 is the last valid one (6 * 512 + 1024 = 4096). Page 0 is never valid,
// which lets 0 mean "none" in links.
bool Index::validChild(uint32_t page) const {
  return page >= firstBlockPage_ &&
         static_cast<int64_t>(page) * kPage + blockSize_ <= fileBytes_;
}

// `out` points into the cache and not at a copy. Writing the same page or clearing the cache
// changes or ends those bytes, so code that edits a block copies it first.
int Index::block(uint32_t page, const uint8_t*& out) {
  auto it = cache_.find(page);
  if (it != cache_.end()) {
    out = it->second.data();
    return 0;
  }
  if (!validChild(page)) return damaged("page " + std::to_string(page) + " lies outside the file");
  std::vector<uint8_t> b(static_cast<size_t>(blockSize_));
  if (file_.readAt(b.data(), b.size(), static_cast<int64_t>(page) * kPage) != blockSize_)
    return table_->context().fail(e4read, file_.path() + ": page " + std::to_string(page) + " cannot be read");
  // The block enters the cache only after a complete read, so a failed read leaves no entry behind
  // that a later call would take for good data.
  auto& slot = cache_[page];
  slot = std::move(b);
  out = slot.data();
  return 0;
}

// Pages are written by the change of the table under way: kept here, and in the cache that
// every read goes through, until the change is committed (journal.h).
int Index::writeBlock(uint32_t page, const std::vector<uint8_t>& data) {
  const int64_t at = static_cast<int64_t>(page) * kPage;
  change_.stage(at, data.data(), data.size());
  const int64_t end = at + static_cast<int64_t>(data.size());
  // validChild measures against fileBytes_, so it has to count a new page before the file itself
  // has grown.
  if (end > fileBytes_) fileBytes_ = end;
  cache_[page] = data;
  return 0;
}

// A node starts with its key count, and its items start at byte 8, each a 4-byte pointer followed
// by the key. An interior node has one more pointer after its last key, and a leaf has zero there:
// with 3 keys of 16-byte items that is at byte 8 + 48 = 56. Code that writes a leaf must keep that
// place zero.
int Index::nodeInfo(const uint8_t* b, const Tag& tag, uint32_t page, int& n, bool& interior) const {
  const uint32_t count = le32(Bytes(b, static_cast<size_t>(blockSize_)), 0);
  // Checked before the count is used as an offset. load() made sure that maxKeys items and one
  // more pointer fit in a block, so all later reads of the node stay inside it.
  if (count > static_cast<uint32_t>(tag.maxKeys))
    return damaged("tag " + tag.name + ": page " + std::to_string(page) + " holds " + std::to_string(count) + " keys, at most " +
                   std::to_string(tag.maxKeys) + " fit");
  n = static_cast<int>(count);
  interior = le32(Bytes(b, static_cast<size_t>(blockSize_)), 8 + static_cast<size_t>(n) * static_cast<size_t>(tag.itemLen)) != 0;
  return 0;
}

int Index::writeFileHeader() {
  put32(header_, kPages, pages_);
  put32(header_, kFreeHead, freeHead_);
  put32(header_, kFreeCount, freeCount_);
  stampDate(&header_[kUpdated]);
  // Only this range of the header is staged; the other header bytes in the file stay as they are.
  // beginChange saves the same range, so endChange can put it back.
  change_.stage(kCountsAt, header_.data() + kCountsAt, kCountsLength);
  return 0;
}

// Starts from a copy of the present header block, so that the expressions and the key layout stay
// as they were and only the fields for the tree change.
int Index::writeTagHeader(Tag& tag) {
  const uint8_t* cur = nullptr;
  int rc = block(tag.headerPage, cur);
  if (rc < 0) return rc;
  std::vector<uint8_t> b(cur, cur + blockSize_);
  put32(b, kRoot, tag.root);
  put32(b, kTreePages, tag.treePages);
  put32(b, kFirstLeaf, tag.firstLeaf);
  put32(b, kLastLeaf, tag.lastLeaf);
  stampDate(&b[kTagUpdated]);
  return writeBlock(tag.headerPage, b);
}

// Gives a page for a new node, from the free list if there is one, else at the end. The content of
// the page is not set: the caller must write the whole block, as a reused page still holds its
// free-list link.
int Index::allocate(Tag& tag, uint32_t& page) {
  if (freeHead_ != 0) {
    const uint8_t* b = nullptr;
    const int rc = block(freeHead_, b);
    if (rc < 0) return rc;
    page = freeHead_;
    freeHead_ = le32(Bytes(b, static_cast<size_t>(blockSize_)), 4);
    if (freeHead_ != 0 && !validChild(freeHead_)) freeHead_ = 0;  // a damaged free list is dropped
    if (freeCount_ > 0) --freeCount_;
  } else {
    // Tested before adding, because a 32-bit page number would wrap round to the start of the
    // file.
    if (pages_ > 0xFFFFFFFFu - static_cast<uint32_t>(adder_))
      return table_->context().fail(e4indexFull, file_.path() + ": index file full");
    page = pages_;
    // Page numbers move by whole blocks: with 1024-byte blocks (adder_ 2) the page after 8 is 10.
    pages_ += static_cast<uint32_t>(adder_);
    fileBytes_ = std::max<int64_t>(fileBytes_, static_cast<int64_t>(pages_) * kPage);
  }
  tag.treePages += static_cast<uint32_t>(adder_);
  return writeFileHeader();
}

// Puts the block at the head of the free list. Bytes 4 to 7 link to the former head, so the block
// has to be written before freeHead_ changes.
int Index::release(Tag& tag, uint32_t page) {
  std::vector<uint8_t> b(static_cast<size_t>(blockSize_), 0);
  put32(b, 4, freeHead_);
  int rc = writeBlock(page, b);
  if (rc < 0) return rc;
  freeHead_ = page;
  ++freeCount_;
  // treePages is unsigned, so a count that is too small in a damaged header is left alone instead
  // of wrapping round.
  if (tag.treePages >= static_cast<uint32_t>(adder_)) tag.treePages -= static_cast<uint32_t>(adder_);
  return writeFileHeader();
}

// ---- Opening -------------------------------------------------------------------------------

Tag* Index::find(std::string_view name) const {
  const std::string want = upperCase(name);
  for (const auto& t : tags_)
    if (t->name == want) return t.get();
  return nullptr;
}

std::vector<TagDef> Index::tagDefs() const {
  std::vector<TagDef> defs;
  for (const auto& t : tags_) defs.push_back(TagDef{t->name, t->keyExpr, t->filterExpr, t->unique, t->descending});
  return defs;
}

// The table's lock stands for its index too: every open of an index goes through its table.
int Index::open(Table& table, const std::string& path, std::unique_ptr<Index>& out) {
  auto index = std::make_unique<Index>(table);
  Context& ctx = table.context();
  index->path_ = path;
  if (index->file_.open(path, File::Lock::None, !ctx.readOnly) != 0)
    return ctx.fail(e4open, path + ": " + failureText(index->file_.failure()));
  // `out` is set only after the whole index has loaded; on a failure the half-built index is freed
  // and the caller's pointer stays as it was.
  const int rc = index->load();
  if (rc < 0) return rc;
  out = std::move(index);
  return 0;
}

// Prepares an index whose whole content will be replaced, so nothing is loaded and a damaged file
// is no obstacle. A missing file is accepted too: beginChange then notes the size -1, and the
// commit creates the file. One that exists but cannot be written is refused here.
int Index::forRewrite(Table& table, const std::string& path, std::unique_ptr<Index>& out) {
  auto index = std::make_unique<Index>(table);
  index->path_ = path;
  if (index->file_.open(path, File::Lock::None, true) != 0 && index->file_.failure() != File::Failure::Missing)
    return table.context().fail(e4create, path + ": " + failureText(index->file_.failure()));
  if (index->file_.isOpen() && index->file_.readOnly())
    return table.context().fail(e4create, path + ": no access");
  out = std::move(index);
  return 0;
}

// Call it before anything is staged: it notes the state that endChange(false) goes back to. The
// cursor paths are not saved, as endChange makes them out of date anyway.
void Index::beginChange() {
  change_ = FileChange{};
  change_.file = &file_;
  change_.path = path_;
  change_.originalSize = file_.isOpen() ? file_.size() : -1;
  saved_.pages = pages_;
  saved_.freeHead = freeHead_;
  saved_.freeCount = freeCount_;
  saved_.fileBytes = fileBytes_;
  // After forRewrite header_ is still empty; the limits then make this an empty range instead of
  // one past the end.
  saved_.counts.assign(header_.begin() + std::min(header_.size(), kCountsAt),
                       header_.begin() + std::min(header_.size(), kCountsAt + kCountsLength));
  saved_.trees.clear();
  for (const auto& t : tags_) saved_.trees.push_back({t->root, t->treePages, t->firstLeaf, t->lastLeaf});
}

void Index::endChange(bool written) {
  if (!written) {
    // The staged blocks in the cache never reached the file, so they are dropped and the next read
    // takes the file's bytes. Dividing the offset by 512 gives back the page number; the file
    // header's own piece gives page 0, which the cache does not hold.
    for (const auto& [offset, bytes] : change_.writes) cache_.erase(static_cast<uint32_t>(offset / kPage));
    pages_ = saved_.pages;
    freeHead_ = saved_.freeHead;
    freeCount_ = saved_.freeCount;
    fileBytes_ = saved_.fileBytes;
    std::copy(saved_.counts.begin(), saved_.counts.end(), header_.begin() + static_cast<long>(kCountsAt));
    for (size_t i = 0; i < tags_.size() && i < saved_.trees.size(); ++i) {
      Tag& t = *tags_[i];
      t.root = saved_.trees[i].root;
      t.treePages = saved_.trees[i].treePages;
      t.firstLeaf = saved_.trees[i].firstLeaf;
      t.lastLeaf = saved_.trees[i].lastLeaf;
    }
  }
  // Emptying the change also lets trimCache clear the cache again, which it does not do while
  // writes are staged.
  change_ = FileChange{};
  ++version_;  // every cursor finds its place again
}

// Replaces all that was staged by one write from offset 0, and newSize cuts off the rest of a
// longer old file. The tags and cached blocks still describe the old tree until reload() runs.
void Index::stageWhole(const std::vector<uint8_t>& image) {
  change_.writes.clear();
  change_.stage(0, image.data(), image.size());
  change_.newSize = static_cast<int64_t>(image.size());
}

// Destroys the Tag objects, so pointers from find() must be fetched again. The cache is emptied
// first, as its blocks may belong to the content before.
int Index::reload() {
  cache_.clear();
  tags_.clear();
  ++version_;
  if (!file_.isOpen() && file_.open(path_, File::Lock::None, !table_->context().readOnly) != 0)
    return table_->context().fail(e4open, path_ + ": " + failureText(file_.failure()));
  return load();
}

int Index::load() {
  Context& ctx = table_->context();
  fileBytes_ = file_.size();
  if (fileBytes_ < kHeaderBytes) return damaged("too short for an index header");
  header_.assign(kHeaderBytes, 0);
  if (file_.readAt(header_.data(), header_.size(), 0) != kHeaderBytes)
    return ctx.fail(e4read, file_.path() + ": header cannot be read");
  const int adder = le16(header_, kPagesPerBlock);
  const int bs = le16(header_, kBlockBytes);
  // All page arithmetic rests on these two agreeing: a block is 1 to 32 pages of 512 bytes, and
  // the byte count in the header must say the same.
  if (adder < 1 || adder > 32 || bs != adder * kPage)
    return damaged("block size " + std::to_string(bs) + " / " + std::to_string(adder) + " pages is not valid");
  adder_ = adder;
  blockSize_ = bs;
  // The first block comes after the 2048-byte header, at page 4, or at page `adder` when blocks
  // are larger than the header: with 4096-byte blocks it is page 8.
  firstBlockPage_ = static_cast<uint32_t>(std::max(kHeaderBytes / kPage, adder));
  const int ntags = le16(header_, kTagsInUse);
  if (ntags > kMaxTags) return damaged(std::to_string(ntags) + " tags is more than an index holds");
  // Takes the larger of the header's count and the file's real size, rounded up to a page, so that
  // a new block never lands on bytes already in the file. A file of 5000 bytes counts as 10 pages.
  pages_ = std::max<uint32_t>(le32(header_, kPages), static_cast<uint32_t>((fileBytes_ + kPage - 1) / kPage));
  if (pages_ < firstBlockPage_) pages_ = firstBlockPage_;
  freeHead_ = le32(header_, kFreeHead);
  freeCount_ = le32(header_, kFreeCount);
  // A free list that starts outside the file is given up: its blocks stay unused, and allocate()
  // extends the file instead.
  if (freeHead_ != 0 && !validChild(freeHead_)) {
    freeHead_ = 0;
    freeCount_ = 0;
  }
  const std::vector<FieldInfo> fields = table_->fieldInfos();
  for (int i = 1; i <= ntags; ++i) {
    // Counting from 1 skips entry 0, which only holds the link to the root of the name tree. The
    // tags are read in entry order, without following those links.
    const Bytes e(header_.data() + kEntryBase + kEntryLen * i, kEntryLen);
    auto tag = std::make_unique<Tag>();
    tag->index = this;
    tag->entry = i;
    tag->headerPage = le32(e, kEntryHeaderPage);
    tag->name = upperCase(zstring(e, kEntryName, kEntryNameLength));
    if (tag->name.empty()) return damaged("tag " + std::to_string(i) + " has no name");
    const uint8_t* h = nullptr;
    if (!validChild(tag->headerPage)) return damaged("tag " + tag->name + ": header page outside the file");
    int rc = block(tag->headerPage, h);
    if (rc < 0) return rc;
    const Bytes hb(h, static_cast<size_t>(blockSize_));
    tag->root = le32(hb, kRoot);
    tag->treePages = le32(hb, kTreePages);
    const uint8_t format = hb[kFormat];
    tag->keyType = static_cast<char>(hb[kKeyType]);
    tag->keyLen = le16(hb, kKeyLength);
    tag->maxKeys = le16(hb, kKeysPerBlock);
    tag->itemLen = le16(hb, kItemLength);
    tag->descending = (format & kFormatDescending) != 0;
    tag->unique = (format & kFormatUnique) != 0 || hb[kUnique] != 0;
    tag->firstLeaf = le32(hb, kFirstLeaf);
    tag->lastLeaf = le32(hb, kLastLeaf);
    tag->keyExpr = zstring(hb, kKeyExpr, kKeyExprMax);
    // In a block that ends before kFilterExpr the length would wrap round, but zstring checks the
    // offset first and returns an empty text.
    tag->filterExpr = hb[kHasFilter] ? zstring(hb, kFilterExpr, static_cast<size_t>(blockSize_) - kFilterExpr) : std::string();
    const std::string& nm = tag->name;
    if (tag->keyType != 'C' && tag->keyType != 'N' && tag->keyType != 'D')
      return damaged("tag " + nm + ": key type " + std::to_string(static_cast<int>(hb[kKeyType])) + " is not C, N or D");
    if (tag->keyLen < 1 || tag->keyLen > kMaxKeyLen) return damaged("tag " + nm + ": key length " + std::to_string(tag->keyLen));
    // numericKeyValue and readDouble read a fixed number of bytes whatever keyLen says, so the
    // stored length has to match them.
    if ((tag->keyType == 'N' && tag->keyLen != 12) || (tag->keyType == 'D' && tag->keyLen != 8))
      return damaged("tag " + nm + ": key length " + std::to_string(tag->keyLen) + " does not suit key type " + tag->keyType);
    if (tag->itemLen < tag->keyLen + 4) return damaged("tag " + nm + ": keys are longer than their items");
    // The 12 bytes are the 8 before the items and the pointer after the last key. At least two
    // keys are needed for a split: three keys become one on the left, one that goes up and one on
    // the right.
    if (tag->maxKeys < 2 || 12 + static_cast<int64_t>(tag->maxKeys) * tag->itemLen > blockSize_)
      return damaged("tag " + nm + ": " + std::to_string(tag->maxKeys) + " keys per page do not fit a block");
    if (!validChild(tag->root)) return damaged("tag " + nm + ": root page outside the file");
    std::string why;
    tag->key = Expression::compile(tag->keyExpr, fields, &why);
    if (!tag->key) return ctx.fail(e4expr, file_.path() + ": tag " + nm + ": " + why);
    const ValueType kt = tag->key->type();
    // keyOf picks the text or the number of the value by the tag's stored key type. An expression
    // of another type would fill the tree with wrong keys, so the index is refused.
    if ((tag->keyType == 'C' && kt != ValueType::Character) || (tag->keyType == 'N' && kt != ValueType::Numeric) ||
        (tag->keyType == 'D' && kt != ValueType::Date))
      return ctx.fail(e4expr, file_.path() + ": tag " + nm + ": key expression \"" + tag->keyExpr +
                                  "\" does not give the tag's key type " + tag->keyType);
    if (!tag->filterExpr.empty()) {
      tag->filter = Expression::compile(tag->filterExpr, fields, &why);
      if (!tag->filter) return ctx.fail(e4expr, file_.path() + ": tag " + nm + ": " + why);
      if (tag->filter->type() != ValueType::Logical)
        return ctx.fail(e4expr, file_.path() + ": tag " + nm + ": filter \"" + tag->filterExpr + "\" is not logical");
    }
    tags_.push_back(std::move(tag));
  }
  return 0;
}

// ---- Navigation ----------------------------------------------------------------------------

// Reads the node a walk down the tree steps into, refusing a tree deeper than any real one and
// a page already on the path (a damaged file must not make the walk loop).
int Index::enterNode(Tag& tag, uint32_t page, const uint8_t*& b, int& n, bool& interior) {
  if (tag.path.size() >= static_cast<size_t>(kMaxDepth))
    return damaged("tag " + tag.name + ": tree deeper than " + std::to_string(kMaxDepth));
  for (const auto& l : tag.path)
    if (l.page == page) return damaged("tag " + tag.name + ": page " + std::to_string(page) + " points back to itself");
  return readNode(tag, page, b, n, interior);
}

// A node's block and the facts of its header.
int Index::readNode(const Tag& tag, uint32_t page, const uint8_t*& b, int& n, bool& interior) {
  const int rc = block(page, b);
  if (rc < 0) return rc;
  return nodeInfo(b, tag, page, n, interior);
}

// The child page of an interior node's slot; false when it points outside the file.
bool Index::childAt(const Tag& tag, const uint8_t* b, int slot, uint32_t& page) const {
  page = le32(Bytes(b, static_cast<size_t>(blockSize_)), 8 + static_cast<size_t>(slot) * static_cast<size_t>(tag.itemLen));
  return validChild(page);
}

// Fills tag.path from the root to a leaf. In an interior node the slot is the child taken, in the
// leaf the first entry at or above the key (above it with `upperBound`). That slot can be one past
// the last key, so readers call settleForward next.
int Index::descend(Tag& tag, const uint8_t* key, size_t len, bool upperBound, bool prefix) {
  tag.path.clear();
  // Insertions, removals and the end of a change raise version_. A cursorVersion that differs from
  // it tells that the path was taken before such a change and may no longer fit the tree.
  tag.cursorVersion = version_;
  uint32_t page = tag.root;
  for (;;) {
    const uint8_t* b = nullptr;
    int n;
    bool interior;
    const int rc = enterNode(tag, page, b, n, interior);
    if (rc < 0) return rc;
    // Binary search: first slot whose key is >= (or >) the search key.
    int lo = 0, hi = n;
    while (lo < hi) {
      const int mid = (lo + hi) / 2;
      const uint8_t* k = b + 8 + static_cast<size_t>(mid) * static_cast<size_t>(tag.itemLen) + 4;
      const int c = prefix ? tag.comparePrefix(k, key, len) : tag.compare(k, key);
      // With the keys 10, 20, 20, 30 a search for 20 ends at slot 1, and with `upperBound` at slot
      // 3. A separator is the highest key below its child, so the same rule picks the right child;
      // slot n leads to the last child, which has no separator.
      if (upperBound ? c > 0 : c >= 0) hi = mid;
      else lo = mid + 1;
    }
    // Added before the next step down, so that enterNode can see a page that leads back to one of
    // its ancestors.
    tag.path.push_back({page, lo});
    if (!interior) return 0;
    if (!childAt(tag, b, lo, page)) return damaged("tag " + tag.name + ": a page points outside the file");
  }
}

int Index::leftmost(Tag& tag, uint32_t page) { return toEdge(tag, page, false); }
int Index::rightmost(Tag& tag, uint32_t page) { return toEdge(tag, page, true); }

// Walks down from page to its first or last entry: the first or last pointer of every interior
// node, then the first or last key of the leaf.
int Index::toEdge(Tag& tag, uint32_t page, bool last) {
  for (;;) {
    const uint8_t* b = nullptr;
    int n;
    bool interior;
    const int rc = enterNode(tag, page, b, n, interior);
    if (rc < 0) return rc;
    // An interior node with n keys has n + 1 pointers, so its last one is at slot n. An empty leaf
    // gives slot -1, which last() and prev() look for.
    const int slot = !last ? 0 : interior ? n : n - 1;
    tag.path.push_back({page, slot});
    if (!interior) return 0;
    if (!childAt(tag, b, slot, page)) return damaged("tag " + tag.name + ": a page points outside the file");
  }
}

// Moves the cursor forward until it stands on an entry (leaves may be empty or the slot past
// their last key). An empty path means past the end.
int Index::settleForward(Tag& tag) {
  for (int guard = 0; !tag.path.empty(); ++guard) {
    if (guard > 4 * kMaxDepth + 1000000) return damaged("tag " + tag.name + ": tree cannot be walked");
    Tag::Level& leaf = tag.path.back();
    const uint8_t* b = nullptr;
    int n;
    bool interior;
    int rc = readNode(tag, leaf.page, b, n, interior);
    if (rc < 0) return rc;
    if (leaf.slot < n) return 0;
    // Up until a parent has a next child, then down its left edge.
    tag.path.pop_back();
    while (!tag.path.empty()) {
      Tag::Level& up = tag.path.back();
      const uint8_t* pb = nullptr;
      int pn;
      bool pint;
      rc = readNode(tag, up.page, pb, pn, pint);
      if (rc < 0) return rc;
      // Pointers run from 0 to pn, so a slot below pn has another child to its right. The leaf
      // reached from there may be empty too, and the outer loop checks it again.
      if (up.slot < pn) {
        ++up.slot;
        const uint32_t child = le32(Bytes(pb, static_cast<size_t>(blockSize_)),
                                    8 + static_cast<size_t>(up.slot) * static_cast<size_t>(tag.itemLen));
        if (!validChild(child)) return damaged("tag " + tag.name + ": a page points outside the file");
        rc = leftmost(tag, child);
        if (rc < 0) return rc;
        break;
      }
      tag.path.pop_back();
    }
  }
  return r4eof;
}

namespace {
// Moves back to the previous entry; r4bof (path emptied) before the first.
}  // namespace

int Index::first(Tag& tag) {
  trimCache();
  // enterNode counts the levels in the path and looks for repeated pages in it, so a walk from the
  // root must start with an empty one.
  tag.path.clear();
  tag.cursorVersion = version_;
  int rc = leftmost(tag, tag.root);
  if (rc < 0) return rc;
  return settleForward(tag);
}

int Index::last(Tag& tag) {
  trimCache();
  tag.path.clear();
  tag.cursorVersion = version_;
  int rc = rightmost(tag, tag.root);
  if (rc < 0) return rc;
  if (tag.path.back().slot >= 0) return 0;
  // The last leaf is empty: step back.
  rc = prev(tag);
  // No entry before an empty last leaf means that the tag has no entries at all, which is reported
  // as r4eof, as first() does.
  return rc == r4bof ? r4eof : rc;
}

int Index::next(Tag& tag) {
  if (tag.path.empty()) return r4eof;
  // The slot may now be one past the leaf's last key; settleForward moves on to the next leaf that
  // has an entry.
  ++tag.path.back().slot;
  return settleForward(tag);
}

int Index::prev(Tag& tag) {
  if (tag.path.empty()) return r4bof;
  // The search for an earlier leaf takes levels off the path. The copy puts the cursor back where
  // it was when there is no earlier entry.
  const std::vector<Tag::Level> saved = tag.path;
  for (int guard = 0;; ++guard) {
    if (guard > 1000000) return damaged("tag " + tag.name + ": tree cannot be walked");
    Tag::Level& leaf = tag.path.back();
    if (leaf.slot > 0) {
      --leaf.slot;
      return 0;
    }
    tag.path.pop_back();
    bool descended = false;
    while (!tag.path.empty()) {
      Tag::Level& up = tag.path.back();
      if (up.slot > 0) {
        --up.slot;
        const uint8_t* pb = nullptr;
        int rc = block(up.page, pb);
        if (rc < 0) return rc;
        const uint32_t child = le32(Bytes(pb, static_cast<size_t>(blockSize_)),
                                    8 + static_cast<size_t>(up.slot) * static_cast<size_t>(tag.itemLen));
        if (!validChild(child)) return damaged("tag " + tag.name + ": a page points outside the file");
        // The path now ends at the parent with the child to the left chosen; rightmost adds the
        // levels below it, down to the last entry of that subtree.
        rc = rightmost(tag, child);
        if (rc < 0) return rc;
        descended = true;
        break;
      }
      tag.path.pop_back();
    }
    if (!descended) {
      tag.path = saved;
      return r4bof;
    }
    if (tag.path.back().slot >= 0) return 0;
    // An empty leaf: keep going back from it (its slot is -1, so set it to 0 first).
    tag.path.back().slot = 0;
  }
}

// Gives the entry under the cursor without moving it. `key` points into the cached block, so it
// must be used or copied before that block is written or the cache is cleared.
int Index::current(Tag& tag, const uint8_t*& key, long& recno) {
  if (tag.path.empty()) return r4eof;
  const Tag::Level& leaf = tag.path.back();
  const uint8_t* b = nullptr;
  int n;
  bool interior;
  int rc = readNode(tag, leaf.page, b, n, interior);
  if (rc < 0) return rc;
  if (interior || leaf.slot < 0 || leaf.slot >= n) return damaged("tag " + tag.name + ": cursor lost");
  const uint8_t* item = b + 8 + static_cast<size_t>(leaf.slot) * static_cast<size_t>(tag.itemLen);
  key = item + 4;
  const uint32_t r = le32(Bytes(item, 4), 0);
  // Record numbers count from 1. One outside the table is refused here, before a caller uses it to
  // read a record.
  if (r < 1 || r > static_cast<uint32_t>(table_->recordCount()))
    return damaged("tag " + tag.name + ": record number " + std::to_string(r) + " is not in the table");
  recno = static_cast<long>(r);
  return 0;
}

// Stands on the first entry at or after the key. `exact` tells whether that entry begins with the
// search text: for "AB" it is true on "ABEL" and false on "ACE". When no entry follows, the result
// is r4eof and `recno` is not set.
int Index::seek(Tag& tag, const std::string& key, bool& exact, long& recno) {
  trimCache();
  exact = false;
  int rc = descend(tag, reinterpret_cast<const uint8_t*>(key.data()), key.size(), false, true);
  if (rc < 0) return rc;
  rc = settleForward(tag);
  if (rc != 0) return rc;
  const uint8_t* k = nullptr;
  rc = current(tag, k, recno);
  if (rc != 0) return rc;
  exact = tag.comparePrefix(k, reinterpret_cast<const uint8_t*>(key.data()), key.size()) == 0;
  return 0;
}

// Finds the entry with both this key and this record number by going through the equal keys one
// after the other, so many duplicates make it slow. The key must have its full length. When
// `found` is true, tag.path stands on the entry, which removeSlot relies on.
int Index::locate(Tag& tag, const std::string& key, long recno, bool& found) {
  found = false;
  int rc = descend(tag, reinterpret_cast<const uint8_t*>(key.data()), key.size(), false, false);
  if (rc < 0) return rc;
  rc = settleForward(tag);
  for (long guard = 0; rc == 0; ++guard) {
    const uint8_t* k = nullptr;
    long r = 0;
    rc = current(tag, k, r);
    if (rc != 0) return rc;
    if (tag.compare(k, reinterpret_cast<const uint8_t*>(key.data())) != 0) return 0;
    if (r == recno) {
      found = true;
      return 0;
    }
    if (guard > 100000000) return damaged("tag " + tag.name + ": tree cannot be walked");
    rc = next(tag);
  }
  return rc;
}

// What one walk carries through all its levels. The tag and the two callbacks are references and
// must outlive it.
struct Index::Walk {
  Tag& tag;
  const std::function<bool(const uint8_t*, long)>& fn;
  const Problem& problem;
  // Finds pages that are reached twice, in whatever branch, and is handed to the caller as the
  // list of the tree's pages.
  std::unordered_set<uint32_t> seen;
  std::vector<uint8_t> previous;  // the key of the entry before, empty before the first
  bool stopped = false;
  uint32_t highestRecno;
};

// Calls `fn` for the entries in tag order until it returns false. With a `problem` callback,
// misplaced keys, wrong separators and bad record numbers are reported and the walk goes on;
// without one the first ends it as an error. `stats` is filled even when the walk fails, with what
// was seen so far.
int Index::forEach(Tag& tag, const std::function<bool(const uint8_t*, long)>& fn, const Problem& problem, WalkStats* stats) {
  Walk w{tag, fn, problem, {}, {}, false, 0};
  std::vector<uint8_t> highest;
  const int rc = walkNode(w, tag.root, 0, highest);
  if (stats) {
    stats->pages = std::move(w.seen);
    stats->highestRecno = w.highestRecno;
  }
  return rc;
}

int Index::freeList(std::vector<uint32_t>& pages, std::string& damage) {
  pages.clear();
  std::unordered_set<uint32_t> seen;
  // Starts from the header as it was read and not from freeHead_, because load() sets that to 0
  // when it leads outside the file, which would hide the damage.
  for (uint32_t page = le32(header_, kFreeHead); page != 0;) {
    if (!validChild(page)) {
      damage = "the free list leads to page " + std::to_string(page) + ", outside the file";
      return 0;
    }
    if (!seen.insert(page).second) {
      damage = "the free list comes back to page " + std::to_string(page);
      return 0;
    }
    pages.push_back(page);
    const uint8_t* b = nullptr;
    const int rc = block(page, b);
    if (rc < 0) return rc;
    page = le32(Bytes(b, static_cast<size_t>(blockSize_)), 4);
  }
  return 0;
}

int Index::walkProblem(Walk& w, const std::string& what) {
  if (!w.problem) return damaged(what);
  w.problem(what);
  return 0;
}

// Walks the subtree at `page` in key order; `highest` gets its highest key (none when the
// subtree holds no key).
int Index::walkNode(Walk& w, uint32_t page, int depth, std::vector<uint8_t>& highest) {
  Tag& tag = w.tag;
  highest.clear();
  if (depth > kMaxDepth) return damaged("tag " + tag.name + ": tree deeper than " + std::to_string(kMaxDepth));
  const std::string where = "tag " + tag.name + ": page " + std::to_string(page);
  // Always ends the walk, even with a `problem` callback: going on could repeat a subtree without
  // end.
  if (!w.seen.insert(page).second) return damaged(where + " is reached a second time (pages shared or in a loop)");
  const uint8_t* b = nullptr;
  int n;
  bool interior;
  int rc = readNode(tag, page, b, n, interior);
  if (rc < 0) return rc;
  const size_t il = static_cast<size_t>(tag.itemLen), kl = static_cast<size_t>(tag.keyLen);
  if (!interior) {
    for (int i = 0; i < n && !w.stopped; ++i) {
      const uint8_t* item = b + 8 + static_cast<size_t>(i) * il;
      const uint8_t* key = item + 4;
      const uint32_t r = le32(Bytes(item, 4), 0);
      // `previous` is kept across leaves, so the first key of a leaf is also checked against the
      // last key of the leaf before it.
      if (!w.previous.empty()) {
        const int order = tag.compare(w.previous.data(), key);
        if (order > 0 || (order == 0 && tag.unique)) {
          rc = walkProblem(w, where + ": key " + tag.keyQuoted(key, w.previous.data()) + " (record " + std::to_string(r) +
                                  (order > 0 ? ") is below the key before it, " : ") repeats the key before it in a unique tag, ") +
                                  tag.keyQuoted(w.previous.data(), key));
          if (rc < 0) return rc;
        }
      }
      w.previous.assign(key, key + kl);
      // Noted before the range check, so the highest number also shows records that the table does
      // not have.
      w.highestRecno = std::max(w.highestRecno, r);
      if (r < 1 || r > static_cast<uint32_t>(table_->recordCount())) {
        rc = walkProblem(w, where + ": record number " + std::to_string(r) + " is not in the table");
        if (rc < 0) return rc;
        continue;
      }
      if (!w.fn(key, static_cast<long>(r))) w.stopped = true;
    }
    // The last key of a leaf is the highest, and the parent compares it with its separator. An
    // empty leaf leaves `highest` empty.
    if (n > 0) highest.assign(b + 8 + static_cast<size_t>(n - 1) * il + 4, b + 8 + static_cast<size_t>(n - 1) * il + 4 + kl);
    return 0;
  }
  for (int s = 0; s <= n && !w.stopped; ++s) {
    uint32_t child = 0;
    if (!childAt(tag, b, s, child))
      return damaged(where + ": pointer " + std::to_string(s) + " to page " + std::to_string(child) + " lies outside the file");
    rc = walkNode(w, child, depth + 1, highest);
    if (rc < 0) return rc;
    // The last child has no separator to check, and its highest key, already in `highest`, is also
    // that of this node. After a stop the subtree was not walked to its end, so its highest key
    // proves nothing.
    if (s == n || w.stopped) break;
    const uint8_t* separator = b + 8 + static_cast<size_t>(s) * il + 4;
    if (highest.empty()) {
      rc = walkProblem(w, where + ": separator " + tag.keyQuoted(separator) + " has no key below it");
    } else if (tag.compare(separator, highest.data()) != 0) {
      rc = walkProblem(w, where + ": separator " + tag.keyQuoted(separator, highest.data()) +
                              " is not the highest key below it, " + tag.keyQuoted(highest.data(), separator));
    }
    if (rc < 0) return rc;
  }
  return 0;
}

// ---- Maintenance ---------------------------------------------------------------------------

int Index::refreshLeafEnds(Tag& tag) {
  const std::vector<Tag::Level> saved = tag.path;
  tag.path.clear();
  int rc = leftmost(tag, tag.root);
  if (rc < 0) return rc;
  const uint32_t firstLeaf = tag.path.back().page;
  tag.path.clear();
  rc = rightmost(tag, tag.root);
  if (rc < 0) return rc;
  const uint32_t lastLeaf = tag.path.back().page;
  tag.path = saved;
  tag.firstLeaf = firstLeaf;
  tag.lastLeaf = lastLeaf;
  return writeTagHeader(tag);
}

// Inserts `item` (pointer + key, itemLen bytes) at `slot` of the node at path[level]. For an
// interior node, the pointer at `slot` is first replaced by `rightPage` (the new right half of
// a child that split; the item carries the left half). Splits a full node and goes up.
int Index::splitInsert(Tag& tag, size_t level, int slot, const std::vector<uint8_t>& item) {
  std::vector<uint8_t> insertItem = item;
  uint32_t rightOfChild = 0;
  bool structure = false;
  for (;;) {
    const uint32_t page = tag.path[level].page;
    const uint8_t* cur = nullptr;
    int n;
    bool interior;
    int rc = readNode(tag, page, cur, n, interior);
    if (rc < 0) return rc;
    const size_t il = static_cast<size_t>(tag.itemLen);
    // Items as a list: leaves n, interior nodes n + 1 (the last one's key unused).
    const int count = interior ? n + 1 : n;
    // Only the last pointer of an interior block is sure to fit, not a whole item.
    std::vector<uint8_t> items(static_cast<size_t>(count + 1) * il, 0);
    std::memcpy(items.data(), cur + 8, static_cast<size_t>(n) * il + (interior ? 4 : 0));
    // Suppose child P split into P and R with the separator m. The parent's [P k] first becomes [R
    // k], then the insertion puts [P m] before it: [P m][R k]. The old separator k still names the
    // highest key of the right half.
    if (interior && rightOfChild) put32(MutableBytes(items.data() + static_cast<size_t>(slot) * il, 4), 0, rightOfChild);
    std::memmove(items.data() + static_cast<size_t>(slot + 1) * il, items.data() + static_cast<size_t>(slot) * il,
                 static_cast<size_t>(count - slot) * il);
    // From here on the node is a copy with one item more than before, so `cur` is not needed after
    // the writes below replace the cached block.
    std::memcpy(items.data() + static_cast<size_t>(slot) * il, insertItem.data(), il);
    const int newKeys = n + 1;
    if (newKeys <= tag.maxKeys) {
      std::vector<uint8_t> b(static_cast<size_t>(blockSize_), 0);
      put32(b, 0, static_cast<uint32_t>(newKeys));
      std::memcpy(b.data() + 8, items.data(), static_cast<size_t>(newKeys) * il + (interior ? 4 : 0));
      rc = writeBlock(page, b);
      if (rc < 0) return rc;
      // Without a split neither the root nor the leaves at the ends have changed, so the tag
      // header can stay as it is.
      return structure ? refreshLeafEnds(tag) : 0;
    }
    // Split: the left half stays in this page, the right half goes to a new one.
    structure = true;
    uint32_t right = 0;
    rc = allocate(tag, right);
    if (rc < 0) return rc;
    std::vector<uint8_t> lb(static_cast<size_t>(blockSize_), 0), rb(static_cast<size_t>(blockSize_), 0);
    std::vector<uint8_t> sep(il, 0);
    if (!interior) {
      // With room for 4 keys the fifth leaves 2 on the left and 3 on the right, or 4 and 1 when it
      // comes after the last one. The highest key on the left becomes the separator.
      const int total = count + 1;
      // Appending at the end of a leaf leaves the old leaf full: sequential keys pack tight.
      const int leftCount = slot == count ? count : total / 2;
      put32(lb, 0, static_cast<uint32_t>(leftCount));
      std::memcpy(lb.data() + 8, items.data(), static_cast<size_t>(leftCount) * il);
      put32(rb, 0, static_cast<uint32_t>(total - leftCount));
      std::memcpy(rb.data() + 8, items.data() + static_cast<size_t>(leftCount) * il, static_cast<size_t>(total - leftCount) * il);
      std::memcpy(sep.data(), items.data() + static_cast<size_t>(leftCount - 1) * il, il);
    } else {
      // newKeys keys and newKeys + 1 pointers; key m goes up.
      const int m = newKeys / 2;
      put32(lb, 0, static_cast<uint32_t>(m));
      std::memcpy(lb.data() + 8, items.data(), static_cast<size_t>(m) * il + 4);
      put32(rb, 0, static_cast<uint32_t>(newKeys - m - 1));
      std::memcpy(rb.data() + 8, items.data() + static_cast<size_t>(m + 1) * il, static_cast<size_t>(newKeys - m - 1) * il + 4);
      std::memcpy(sep.data(), items.data() + static_cast<size_t>(m) * il, il);
    }
    rc = writeBlock(right, rb);
    if (rc < 0) return rc;
    rc = writeBlock(page, lb);
    if (rc < 0) return rc;
    // The item for the parent carries the left half, which kept the old page number; the pointer
    // to the right half goes into the slot after it.
    put32(sep, 0, page);
    // The root itself was split, so the tree gets one level higher: a new root with one key and
    // two pointers.
    if (level == 0) {
      uint32_t newRoot = 0;
      rc = allocate(tag, newRoot);
      if (rc < 0) return rc;
      std::vector<uint8_t> root(static_cast<size_t>(blockSize_), 0);
      put32(root, 0, 1);
      std::memcpy(root.data() + 8, sep.data(), il);
      put32(root, 8 + il, right);
      rc = writeBlock(newRoot, root);
      if (rc < 0) return rc;
      tag.root = newRoot;
      return refreshLeafEnds(tag);
    }
    --level;
    // The parent's slot in the path is the position of the child that was split, which is where
    // the separator belongs.
    slot = tag.path[level].slot;
    insertItem = sep;
    rightOfChild = right;
  }
}

// Returns r4unique and changes nothing when a unique tag already has the key. No separator has to
// be raised: descend picks a child whose separator is above the key, or the last child, which has
// none.
int Index::insertKey(Tag& tag, const std::string& key, long recno) {
  const auto* k = reinterpret_cast<const uint8_t*>(key.data());
  int rc;
  if (tag.unique) {
    rc = descend(tag, k, key.size(), false, false);
    if (rc < 0) return rc;
    rc = settleForward(tag);
    if (rc < 0) return rc;
    if (rc == 0) {
      const uint8_t* found = nullptr;
      long r = 0;
      rc = current(tag, found, r);
      if (rc < 0) return rc;
      if (tag.compare(found, k) == 0) return r4unique;
    }
  }
  // A fresh walk, since the one above looked for the first equal key and settleForward may have
  // moved to another leaf. The upper bound puts the entry after those with the same key.
  rc = descend(tag, k, key.size(), true, false);
  if (rc < 0) return rc;
  // Filled with zeros, so the bytes between the key and the end of the item are always the same.
  std::vector<uint8_t> item(static_cast<size_t>(tag.itemLen), 0);
  put32(item, 0, static_cast<uint32_t>(recno));
  std::memcpy(item.data() + 4, key.data(), std::min(key.size(), static_cast<size_t>(tag.keyLen)));
  ++version_;
  return splitInsert(tag, tag.path.size() - 1, tag.path.back().slot, item);
}

// The highest key below path[level] is now `key`: the separator that says so, in the nearest
// ancestor where this subtree is not the last child, takes it. Readers that go down by the
// separators alone (as dBASE readers do) would otherwise pass the keys that are left.
int Index::setSeparator(Tag& tag, size_t level, const uint8_t* key) {
  const size_t kl = static_cast<size_t>(tag.keyLen), il = static_cast<size_t>(tag.itemLen);
  // Starts at the parent of path[level] and goes towards the root. At level 0 there is no parent
  // and nothing to do.
  while (level-- > 0) {
    const Tag::Level& up = tag.path[level];
    const uint8_t* cur = nullptr;
    int n;
    bool interior;
    const int rc = readNode(tag, up.page, cur, n, interior);
    if (rc < 0) return rc;
    if (up.slot >= n) continue;  // the last child: its ancestors name the key, if any does
    const size_t at = 8 + static_cast<size_t>(up.slot) * il + 4;
    if (std::memcmp(cur + at, key, kl) == 0) return 0;
    std::vector<uint8_t> b(cur, cur + blockSize_);
    std::memcpy(b.data() + at, key, kl);
    return writeBlock(up.page, b);
  }
  return 0;
}

// Removes the entry under path[level] (a key in a leaf, a pointer in an interior node).
int Index::removeSlot(Tag& tag, size_t level) {
  bool structure = false;
  for (;;) {
    const uint32_t page = tag.path[level].page;
    const int slot = tag.path[level].slot;
    const uint8_t* cur = nullptr;
    int n;
    bool interior;
    int rc = readNode(tag, page, cur, n, interior);
    if (rc < 0) return rc;
    const size_t il = static_cast<size_t>(tag.itemLen);
    std::vector<uint8_t> b(cur, cur + blockSize_);
    bool empty;
    // When the node's last entry goes, its highest key changes to the entry before it.
    const uint8_t* newHighest = nullptr;
    if (!interior) {
      std::memmove(b.data() + 8 + static_cast<size_t>(slot) * il, b.data() + 8 + static_cast<size_t>(slot + 1) * il,
                   static_cast<size_t>(n - slot - 1) * il);
      // More than tidying: the place after the last key is where nodeInfo looks for a further
      // pointer. The old record number left there would make the leaf pass for an interior node.
      std::memset(b.data() + 8 + static_cast<size_t>(n - 1) * il, 0, il);
      put32(b, 0, static_cast<uint32_t>(n - 1));
      empty = n - 1 == 0;
      if (!empty && slot == n - 1) newHighest = b.data() + 8 + static_cast<size_t>(n - 2) * il + 4;
    } else if (n == 0) {
      empty = true;  // its only child went
    } else {
      // Removing slot 0 from [A k0][B k1][C] leaves [B k1][C]: the pointer goes together with its
      // own separator, and the separators of the others stay true.
      if (slot < n) {
        std::memmove(b.data() + 8 + static_cast<size_t>(slot) * il, b.data() + 8 + static_cast<size_t>(slot + 1) * il,
                     static_cast<size_t>(n - slot - 1) * il + 4);
      } else {
        // The last pointer went; the one before it becomes the last, and its key (the
        // highest below it) is now the highest below this node.
        newHighest = b.data() + 8 + static_cast<size_t>(n - 1) * il + 4;
      }
      std::memset(b.data() + 8 + static_cast<size_t>(n) * il, 0, 4);
      put32(b, 0, static_cast<uint32_t>(n - 1));
      empty = false;
    }
    if (empty && level > 0) {
      // An empty node other than the root goes to the free list, and the loop then removes the
      // pointer to it from its parent, which may become empty in turn.
      rc = release(tag, page);
      if (rc < 0) return rc;
      structure = true;
      --level;
      continue;
    }
    if (empty) std::fill(b.begin(), b.end(), 0);  // the root becomes an empty leaf
    rc = writeBlock(page, b);
    if (rc < 0) return rc;
    if (newHighest) {
      // The node is written first; setSeparator then changes an ancestor, which is a different
      // block. newHighest points into the local copy `b`, so the write does not disturb it.
      rc = setSeparator(tag, level, newHighest);
      if (rc < 0) return rc;
    }
    if (level == 0 && interior && !empty && le32(b, 0) == 0) {
      // A root with a single child: the child becomes the root.
      const uint32_t child = le32(b, 8);
      if (validChild(child)) {
        // The tree gets one level lower. The new root reaches the file with the tag header that
        // refreshLeafEnds writes.
        tag.root = child;
        rc = release(tag, page);
        if (rc < 0) return rc;
        structure = true;
      }
    }
    return structure ? refreshLeafEnds(tag) : 0;
  }
}

// Returns 1 when the entry was removed, 0 when the tag did not have it, or a negative error.
// update() uses the 1 to decide whether a unique key lost its entry.
int Index::removeKey(Tag& tag, const std::string& key, long recno) {
  bool found = false;
  int rc = locate(tag, key, recno, found);
  if (rc < 0) return rc;
  if (!found) return 0;
  ++version_;
  rc = removeSlot(tag, tag.path.size() - 1);
  return rc < 0 ? rc : 1;
}

void Index::trimCache() {
  // Only between operations (no block pointer is held then), and never while the cache holds
  // pages a change has written but not yet committed.
  if (cache_.size() > kMaxCachedBlocks && change_.writes.empty()) cache_.clear();
}

// Brings all tags in line with one record. `before` is null for a new record, which then has no
// old keys to remove. On an error some tags are already changed in memory, and endChange(false)
// takes them back.
int Index::update(long recno, const char* before, const char* after) {
  trimCache();
  for (const auto& t : tags_) {
    Tag& tag = *t;
    const RecordView newRec{after, recno};
    const bool isIn = tag.passes(newRec);
    const std::string newKey = isIn ? tag.keyOf(newRec) : std::string();
    bool wasIn = false;
    std::string oldKey;
    if (before) {
      const RecordView oldRec{before, recno};
      wasIn = tag.passes(oldRec);
      if (wasIn) oldKey = tag.keyOf(oldRec);
    }
    // An entry holds only the key and the record number, so an unchanged key needs no write at
    // all.
    if (wasIn && isIn && oldKey == newKey) continue;
    bool removed = false;
    if (wasIn) {
      const int rc = removeKey(tag, oldKey, recno);
      if (rc < 0) return rc;
      removed = rc == 1;
    }
    if (isIn) {
      const int rc = insertKey(tag, newKey, recno);
      if (rc < 0) return rc;
    }
    // A unique tag holds one entry per key, so other records with the same key were left out of
    // it. Only the table can tell which they are, so it is read from record 1 until one is found.
    if (tag.unique && removed) {
      // The key lost its entry: another record with that key takes its place.
      std::vector<char> other(static_cast<size_t>(table_->recordLength()));
      for (long r = 1; r <= table_->recordCount(); ++r) {
        // The changed record itself is passed over, as its new key was dealt with above; a record
        // that cannot be read is passed over too.
        if (r == recno || table_->readRecord(r, other.data()) != 0) continue;
        const RecordView view{other.data(), r};
        if (tag.passes(view) && tag.keyOf(view) == oldKey) {
          const int rc = insertKey(tag, oldKey, r);
          if (rc < 0) return rc;
          break;
        }
      }
    }
  }
  ++version_;
  return 0;
}

// ---- Creating ------------------------------------------------------------------------------

namespace {

// Entry i has its key at keys[i * keyLen] and its record number at recnos[i], so the two must grow
// together.
struct TagBuild {
  Tag tag;
  std::vector<char> keys;      // keyLen bytes per entry
  std::vector<uint32_t> recnos;
};

// The image of a new file, growing block by block.
struct Image {
  int blockSize;
  uint32_t pages;
  std::vector<uint8_t> bytes;

  Image(int blockBytes, uint32_t firstBlock)
      : blockSize(blockBytes), pages(firstBlock), bytes(static_cast<size_t>(firstBlock) * kPage, 0) {}
  uint32_t newBlock() {
    const uint32_t p = pages;
    pages += static_cast<uint32_t>(blockSize / kPage);
    // Growing can move the bytes, so a view from at() must not be used after another newBlock().
    // layOutTree asks for the block first and for its view after that.
    bytes.resize(static_cast<size_t>(pages) * kPage, 0);
    return p;
  }
  MutableBytes at(uint32_t page) {
    return MutableBytes(bytes.data() + static_cast<size_t>(page) * kPage, static_cast<size_t>(blockSize));
  }
};

// Stage 1: each tag of the list checked and compiled against the fields.
int prepareTags(Context& ctx, const std::string& path, const std::vector<FieldInfo>& fields,
                std::span<const TagDef> defs, int blockSize, std::vector<TagBuild>& builds) {
  if (defs.empty() || defs.size() > static_cast<size_t>(kMaxTags))
    return ctx.fail(e4param, path + ": an index holds 1 to 47 tags");
  if (blockSize < kPage || blockSize > 32 * kPage || blockSize % kPage != 0)
    return ctx.fail(e4param, path + ": block size must be 512 times 1 to 32");
  builds.clear();
  builds.resize(defs.size());
  for (size_t i = 0; i < defs.size(); ++i) {
    Tag& t = builds[i].tag;
    t.name = upperCase(defs[i].name);
    if (t.name.empty() || t.name.size() > 10)
      return ctx.fail(e4param, path + ": tag name \"" + defs[i].name + "\" must have 1 to 10 characters");
    // Both names are already in upper case, so "Name" and "NAME" count as the same tag.
    for (size_t j = 0; j < i; ++j)
      if (builds[j].tag.name == t.name) return ctx.fail(e4param, path + ": tag " + t.name + " appears twice");
    t.keyExpr = defs[i].key;
    t.filterExpr = defs[i].filter;
    t.unique = defs[i].unique;
    t.descending = defs[i].descending;
    // The zero byte that ends the stored text needs room as well, since zstring finds the end by
    // it.
    if (t.keyExpr.size() > kKeyExprMax - 1) return ctx.fail(e4expr, path + ": tag " + t.name + ": key expression too long");
    if (t.filterExpr.size() >= static_cast<size_t>(blockSize) - kFilterExpr || (blockSize < 1024 && !t.filterExpr.empty()))
      return ctx.fail(e4expr, path + ": tag " + t.name + ": filter expression too long for the block size");
    std::string why;
    t.key = Expression::compile(t.keyExpr, fields, &why);
    if (!t.key) return ctx.fail(e4expr, path + ": tag " + t.name + ": " + why);
    switch (t.key->type()) {
      case ValueType::Character:
        t.keyType = 'C';
        t.keyLen = t.key->width();
        if (t.keyLen < 1 || t.keyLen > kMaxKeyLen)
          return ctx.fail(e4expr, path + ": tag " + t.name + ": key \"" + t.keyExpr + "\" has length " +
                                      std::to_string(t.keyLen) + ", keys have 1 to 100 characters");
        break;
      case ValueType::Numeric: t.keyType = 'N'; t.keyLen = 12; break;
      case ValueType::Date: t.keyType = 'D'; t.keyLen = 8; break;
      default: return ctx.fail(e4expr, path + ": tag " + t.name + ": key \"" + t.keyExpr + "\" is logical, which cannot be a key");
    }
    if (!t.filterExpr.empty()) {
      t.filter = Expression::compile(t.filterExpr, fields, &why);
      if (!t.filter) return ctx.fail(e4expr, path + ": tag " + t.name + ": " + why);
      if (t.filter->type() != ValueType::Logical)
        return ctx.fail(e4expr, path + ": tag " + t.name + ": filter \"" + t.filterExpr + "\" is not logical");
    }
    // Pointer and key are rounded up to a multiple of 4: a key of 10 bytes gives 16, one of 8
    // gives 12.
    t.itemLen = (t.keyLen + 4 + 3) / 4 * 4;
    // The 12 bytes are the 8 before the items and the pointer after the last key, the same sum
    // that load() checks. Items of 16 bytes in a block of 1024 give 63 keys.
    t.maxKeys = (blockSize - 12) / t.itemLen;
    if (t.maxKeys < 2) return ctx.fail(e4param, path + ": tag " + t.name + ": block too small for its keys");
  }
  return 0;
}

// Stage 2: every record once, every tag's key.
int collectKeys(Context& ctx, long count, const Index::RecordSource& record, std::vector<TagBuild>& builds) {
  for (long r = 1; r <= count; ++r) {
    const char* rec = record(r);
    // When the source has already set an error in the context that one is passed on, so the real
    // reason is not covered by a general one.
    if (!rec) return ctx.errorCode < 0 ? ctx.errorCode : ctx.fail(e4read, "record " + std::to_string(r) + " cannot be read");
    const RecordView view{rec, r};
    for (auto& tb : builds) {
      if (!tb.tag.passes(view)) continue;
      const std::string k = tb.tag.keyOf(view);
      tb.keys.insert(tb.keys.end(), k.begin(), k.end());
      tb.recnos.push_back(static_cast<uint32_t>(r));
    }
  }
  return 0;
}

// Stage 3: one tag's keys in tag order, as full leaves left to right and the interior levels
// above them, then its tag header.
void layOutTree(TagBuild& tb, Image& image) {
  Tag& t = tb.tag;
  const size_t kl = static_cast<size_t>(t.keyLen), il = static_cast<size_t>(t.itemLen);
  std::vector<uint32_t> order(tb.recnos.size());
  std::iota(order.begin(), order.end(), 0u);
  const char* keys = tb.keys.data();
  // Sorts indexes instead of moving keys. Being stable, it leaves equal keys in record order,
  // since collectKeys added them by ascending record number.
  std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
    return t.compare(reinterpret_cast<const uint8_t*>(keys + a * kl), reinterpret_cast<const uint8_t*>(keys + b * kl)) < 0;
  });
  // Of the records with the same key the first stays, which is the one with the lowest record
  // number because of the stable sort.
  if (t.unique) {
    std::vector<uint32_t> kept;
    for (uint32_t i : order)
      if (kept.empty() || t.compare(reinterpret_cast<const uint8_t*>(keys + kept.back() * kl),
                                    reinterpret_cast<const uint8_t*>(keys + i * kl)) != 0)
        kept.push_back(i);
    order.swap(kept);
  }
  struct Child {
    uint32_t page;
    uint32_t lastEntry;  // index into order of the subtree's highest key
  };
  std::vector<Child> level;
  const uint32_t treeStart = image.pages;
  size_t i = 0;
  // Runs at least once, so a tag without entries still gets one empty leaf as its root; load()
  // refuses a root page that is not a block in the file.
  do {
    const uint32_t page = image.newBlock();
    const size_t n = std::min(order.size() - i, static_cast<size_t>(t.maxKeys));
    MutableBytes b = image.at(page);
    put32(b, 0, static_cast<uint32_t>(n));
    for (size_t j = 0; j < n; ++j) {
      const uint32_t e = order[i + j];
      put32(b, 8 + j * il, tb.recnos[e]);
      std::memcpy(b.data() + 8 + j * il + 4, keys + e * kl, kl);
    }
    level.push_back({page, n ? order[i + n - 1] : 0});
    i += n;
  } while (i < order.size());
  t.firstLeaf = level.front().page;
  t.lastLeaf = level.back().page;
  // Interior levels until one block holds them all.
  const size_t fan = static_cast<size_t>(t.maxKeys) + 1;
  while (level.size() > 1) {
    std::vector<Child> up;
    size_t s = 0;
    while (s < level.size()) {
      // With room for 5 children and 6 left, taking 5 would leave a block with one child and no
      // key; this takes 4 and leaves 2.
      size_t n = std::min(fan, level.size() - s);
      // Leave no interior block with a single child when a neighbour can share.
      if (level.size() - s - n == 1 && n > 2) --n;
      const uint32_t page = image.newBlock();
      MutableBytes b = image.at(page);
      put32(b, 0, static_cast<uint32_t>(n - 1));
      for (size_t j = 0; j < n; ++j) {
        put32(b, 8 + j * il, level[s + j].page);
        // The last child gets no key of its own. Its highest key is passed up in lastEntry and
        // becomes the separator one level higher.
        if (j + 1 < n) std::memcpy(b.data() + 8 + j * il + 4, keys + level[s + j].lastEntry * kl, kl);
      }
      up.push_back({page, level[s + n - 1].lastEntry});
      s += n;
    }
    level.swap(up);
  }
  t.root = level.front().page;
  t.treePages = image.pages - treeStart;

  // The view is taken only now, after the last newBlock() for this tree, because each of those
  // calls may have moved the image.
  MutableBytes h = image.at(t.headerPage);
  put32(h, kRoot, t.root);
  put32(h, kTreePages, t.treePages);
  h[kFormat] = static_cast<uint8_t>(kFormatBase | (t.descending ? kFormatDescending : 0) | (t.unique ? kFormatUnique : 0));
  h[kKeyType] = static_cast<uint8_t>(t.keyType);
  put16(h, kKeyLength, static_cast<uint32_t>(t.keyLen));
  put16(h, kKeysPerBlock, static_cast<uint32_t>(t.maxKeys));
  put16(h, kSecondaryType, t.keyType == 'D' ? 1 : 0);
  put16(h, kItemLength, static_cast<uint32_t>(t.itemLen));
  h[kUnique] = t.unique ? 1 : 0;
  // No zero byte is written after the text: the block was zero from the start, and prepareTags
  // made sure that the text is shorter than its place.
  std::memcpy(h.data() + kKeyExpr, t.keyExpr.data(), t.keyExpr.size());
  h[kHasFilter] = t.filterExpr.empty() ? 0 : 1;
  h[kOne] = 1;
  put32(h, kFirstLeaf, t.firstLeaf);
  put32(h, kLastLeaf, t.lastLeaf);
  stampDate(h.data() + kTagUpdated);
  h[kPlainKey] = t.key->plainField() >= 0 ? 1 : 0;
  if (!t.filterExpr.empty()) std::memcpy(h.data() + kFilterExpr, t.filterExpr.data(), t.filterExpr.size());
}

// Stage 4: the file header and the tag table, whose entries form a binary search tree on the
// tag names (entries 1-based, 0 = none).
void writeHeaderAndTagTable(const std::vector<TagBuild>& builds, const std::string& tableBase, Image& image) {
  MutableBytes fh(image.bytes.data(), kHeaderBytes);
  fh[kVersion] = 2;
  stampDate(fh.data() + kCreated);
  std::memcpy(fh.data() + kBaseName, tableBase.data(), std::min(tableBase.size(), kBaseNameLength));
  put16(fh, kPagesPerBlock, static_cast<uint32_t>(image.blockSize / kPage));
  put16(fh, kBlockBytes, static_cast<uint32_t>(image.blockSize));
  fh[kProduction] = 1;
  fh[kSlots] = 48;
  fh[kEntryLength] = kEntryLen;
  put16(fh, kTagsInUse, static_cast<uint32_t>(builds.size()));
  // The final count, so this has to run after all trees are laid out.
  put32(fh, kPages, image.pages);
  stampDate(fh.data() + kUpdated);
  auto entry = [&](size_t i) { return fh.data() + kEntryBase + kEntryLen * i; };
  for (size_t i = 0; i < builds.size(); ++i) {
    uint8_t* e = entry(i + 1);
    const Tag& t = builds[i].tag;
    put32(MutableBytes(e, kEntryLen), kEntryHeaderPage, t.headerPage);
    std::memcpy(e + kEntryName, t.name.data(), t.name.size());
    e[kEntryFormat] = kFormatBase;
    e[kEntryMark] = 0x02;
    e[kEntryKeyType] = static_cast<uint8_t>(t.keyType);
    // The first tag is the root of the name tree, and the right link of entry 0 leads to it.
    if (i == 0) {
      entry(0)[kEntryRight] = 1;
      continue;
    }
    size_t at = 1;
    // Goes down from the first tag until a link is free. For NAME, CITY and ZIP, entry 2 becomes
    // the left child of entry 1 and entry 3 its right child. With at most 47 tags a free link
    // turns up well within 64 steps.
    for (int guard = 0; guard < 64; ++guard) {
      const bool less = t.name < builds[at - 1].tag.name;
      uint8_t& link = entry(at)[less ? kEntryLeft : kEntryRight];
      if (link == 0) {
        link = static_cast<uint8_t>(i + 1);
        e[kEntryParent] = static_cast<uint8_t>(at);
        break;
      }
      at = link;
    }
  }
}

}  // namespace

// Touches no file and no Index object. `image` and `keyFields` are filled only when all stages
// succeed; `keyFields` gets the expressions, in upper case, of the tags whose key is just a field.
int Index::buildImage(Context& ctx, const std::string& path, const std::string& tableBase,
                      const std::vector<FieldInfo>& fields, std::span<const TagDef> defs, int blockSize, long count,
                      const RecordSource& record, std::vector<uint8_t>& image, std::vector<std::string>& keyFields) {
  std::vector<TagBuild> builds;
  int rc = prepareTags(ctx, path, fields, defs, blockSize, builds);
  if (rc == 0) rc = collectKeys(ctx, count, record, builds);
  if (rc < 0) return rc;
  Image file(blockSize, static_cast<uint32_t>(std::max(kHeaderBytes / kPage, blockSize / kPage)));
  // All tag headers are placed before the first tree, so they lie side by side after the file
  // header, and layOutTree knows where to write its own.
  for (auto& tb : builds) tb.tag.headerPage = file.newBlock();
  for (auto& tb : builds) layOutTree(tb, file);
  writeHeaderAndTagTable(builds, tableBase, file);
  keyFields.clear();
  for (const auto& tb : builds)
    if (tb.tag.key->plainField() >= 0) keyFields.push_back(upperCase(tb.tag.keyExpr));
  image = std::move(file.bytes);
  return 0;
}

}  // namespace vyr::xbase
