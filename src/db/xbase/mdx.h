// dBASE IV production index files (.mdx): tags with key and filter expressions over
// B+-trees of 512-byte pages grouped into blocks. Use the operations in xbase.h.
//
// File header (page 0; integers little-endian):
//     0  1  version 2                    1  3  creation date YY MM DD
//     4 16  data file base name          20  2  pages per block (block size adder)
//    22  2  block size in bytes          24  1  production index flag (1)
//    25  1  tag table slots (48)         26  1  tag table entry length (32)
//    28  2  tags in use (at most 47)     32  4  pages in the file
//    36  4  first free block (page)      40  4  free blocks
//    44  3  date of last update
//   512 32  entry 0: only byte 17, the tag-name tree's root entry, is used
//   544 32  tag table entry i (1..47) at 512 + 32 * i:
//             0 4 page of the tag header   4 11 tag name, zero-padded   15 1 key format 0x10
//            16 1 left (<) entry           17 1 right (>) entry          18 1 parent entry
//            19 1 0x02                     20 1 key type C N D
//           The entries form a binary search tree on the tag names.
// The header takes 2048 bytes (or one block when blocks are larger); blocks follow.
//
// Tag header (one block):
//     0  4  root page                    4  4  pages in the tag's tree
//     8  1  key format: 0x10, + 0x08 descending, + 0x40 unique
//     9  1  key type                    12  2  key length
//    14  2  keys per block: (block size - 12) / item length
//    16  2  secondary key type (1 for dates)     18  2  item length: key + 4, rounded to 4
//    23  1  unique flag                 24  .  key expression, zero-terminated (up to 220)
//   245  1  1 when there is a filter   246  1  1
//   248  4  first leaf page            252  4  last leaf page      257  3  update date
//   480  1  1 when the key is one field            762  .  filter expression, zero-terminated
//
// Tree block: 0 4 number of keys n; 4 4 unused; at 8 + i * item length: a 4-byte pointer and
// the key. In a leaf the pointers are record numbers and the pointer after the last key is 0;
// in an interior block they are child pages, there is one more pointer than keys (its key
// unused), and key i is the highest key under child i. Keys are in ascending order (in
// descending tags, in descending order). Character keys are blank-padded and compare byte by
// byte; date keys are the Julian day as a double; numeric keys are 12-byte BCD numbers:
//     0  1  0x34 + digits before the decimal point (below 0x34: zeros after the point first)
//     1  1  digit count * 4 + 1, + 0x80 when negative
//     2 10  the digits, two to a byte, high nibble first
//   The count runs from the first non-zero digit to the last, but at least to the units place,
//   as dBASE IV writes it: 20.5 is 36 0d 20 50, 628750 is 3a 19 62 87 50; zero is 34 01.
//   Keys are read by value, so a writer that drops the zeros before the point reads the same.
// Free blocks: key count 0, bytes 4..7 the next free block.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "db/xbase/context.h"
#include "db/xbase/expr.h"
#include "db/xbase/fileio.h"
#include "db/xbase/journal.h"

namespace vyr::xbase {

// Where the fields of the layout above lie: the reader and the writer use these names.
namespace mdxfile {
// File header.
inline constexpr size_t kVersion = 0, kCreated = 1, kBaseName = 4, kBaseNameLength = 16, kPagesPerBlock = 20,
                        kBlockBytes = 22, kProduction = 24, kSlots = 25, kEntryLength = 26, kTagsInUse = 28,
                        kPages = 32, kFreeHead = 36, kFreeCount = 40, kUpdated = 44;
// The part of the file header a change of the trees rewrites (pages, free list, date).
inline constexpr size_t kCountsAt = kPages, kCountsLength = 16;
// Tag table entry.
inline constexpr size_t kEntryHeaderPage = 0, kEntryName = 4, kEntryNameLength = 11, kEntryFormat = 15,
                        kEntryLeft = 16, kEntryRight = 17, kEntryParent = 18, kEntryMark = 19, kEntryKeyType = 20;
// Tag header.
inline constexpr size_t kRoot = 0, kTreePages = 4, kFormat = 8, kKeyType = 9, kKeyLength = 12, kKeysPerBlock = 14,
                        kSecondaryType = 16, kItemLength = 18, kUnique = 23, kKeyExpr = 24, kKeyExprMax = 220,
                        kHasFilter = 245, kOne = 246, kFirstLeaf = 248, kLastLeaf = 252, kTagUpdated = 257,
                        kPlainKey = 480, kFilterExpr = 762;
// Key format bits.
inline constexpr uint8_t kFormatBase = 0x10, kFormatDescending = 0x08, kFormatUnique = 0x40;
}  // namespace mdxfile

class Table;
class Index;

// One tag of an index to be created.
struct TagDef {
  std::string name;
  std::string key;
  std::string filter;  // empty: every record
  bool unique = false;
  bool descending = false;

  bool operator==(const TagDef&) const = default;
};

class Tag {
 public:
  Index* index = nullptr;
  std::string name;
  int entry = 0;  // tag table entry number (1-based)
  uint32_t headerPage = 0;
  uint32_t root = 0;
  char keyType = 'C';
  int keyLen = 0;
  int itemLen = 0;
  int maxKeys = 0;
  bool unique = false;
  bool descending = false;
  std::string keyExpr;
  std::string filterExpr;
  std::optional<Expression> key;
  std::optional<Expression> filter;

  // The key of a record, exactly keyLen bytes.
  std::string keyOf(RecordView rec) const;
  bool passes(RecordView rec) const;
  // Orders two whole keys in tag order (<0, 0, >0).
  int compare(const uint8_t* a, const uint8_t* b) const;
  // Compares a stored key with a search key of `len` bytes, in tag order; character keys are
  // compared on the first `len` bytes only (a partial key).
  int comparePrefix(const uint8_t* stored, const uint8_t* search, size_t len) const;
  // The search key for a seek text (numeric and date tags convert the text).
  std::string searchKey(std::string_view text) const;
  // A key as text, for listings: characters as they are, numbers and dates as values.
  std::string keyText(const uint8_t* key) const;
  // keyText in double quotes, followed by the key's bytes in hex when it reads the same as
  // `other` but differs from it (a number in another coding, unprintable bytes).
  std::string keyQuoted(const uint8_t* key, const uint8_t* other = nullptr) const;

  // Cursor over the leaves: the path from the root, the last element on a leaf entry.
  struct Level {
    uint32_t page;
    int slot;
  };
  std::vector<Level> path;
  uint64_t cursorVersion = ~0ull;  // index version the path belongs to
  uint32_t firstLeaf = 0, lastLeaf = 0, treePages = 0;
};

class Index {
 public:
  explicit Index(Table& table) : table_(&table) {}
  Index(const Index&) = delete;
  Index& operator=(const Index&) = delete;

  static int open(Table& table, const std::string& path, std::unique_ptr<Index>& out);
  // An index for `path` whose file is written by the change of the table under way (made
  // anew when it is not there): stageWhole() gives its bytes, and reload() reads it after.
  static int forRewrite(Table& table, const std::string& path, std::unique_ptr<Index>& out);

  // The records an index is built from: record `recno` (1..count), recordLength() bytes.
  using RecordSource = std::function<const char*(long recno)>;
  // The bytes of a whole index file for `count` records of a table with these fields, every
  // tag of the list built from them; and the fields that are a tag's key by themselves, which
  // the table's header marks. `path` names the file in messages; `tableBase` is the data
  // file's base name, which the header holds.
  static int buildImage(Context& ctx, const std::string& path, const std::string& tableBase,
                        const std::vector<FieldInfo>& fields, std::span<const TagDef> tags, int blockSize,
                        long count, const RecordSource& record, std::vector<uint8_t>& image,
                        std::vector<std::string>& keyFields);

  // The change of the table under way: what it writes to this file (journal.h).
  void beginChange();
  FileChange& change() { return change_; }
  // The change is on disk (`written`), or was undone: the pages read or written for it are
  // forgotten in the second case, and the trees are as before it.
  void endChange(bool written);
  // The change writes the whole file anew.
  void stageWhole(const std::vector<uint8_t>& image);
  // Reads the file again after a change wrote it whole. 0 or the error of the load.
  int reload();
  // The tag list the index holds, to rebuild it.
  std::vector<TagDef> tagDefs() const;

  Table& table() const { return *table_; }
  const std::string& path() const { return path_; }
  int blockSize() const { return blockSize_; }
  int pagesPerBlock() const { return adder_; }
  uint32_t filePages() const { return pages_; }
  const std::vector<std::unique_ptr<Tag>>& tags() const { return tags_; }
  Tag* find(std::string_view name) const;
  uint64_t version() const { return version_; }

  // Keeps every tag in step with a record change: `before` null for an append.
  int update(long recno, const char* before, const char* after);

  // Navigation in one tag. Each returns 0 when the cursor stands on an entry, r4eof past the
  // last entry, or a negative error.
  int seek(Tag& tag, const std::string& key, bool& exact, long& recno);
  // Positions on the entry of (key, recno), or just before the first entry above it.
  int locate(Tag& tag, const std::string& key, long recno, bool& found);
  int first(Tag& tag);
  int last(Tag& tag);
  int next(Tag& tag);   // r4eof past the end
  int prev(Tag& tag);   // r4bof before the start (cursor unchanged)
  // The entry under the cursor.
  int current(Tag& tag, const uint8_t*& key, long& recno);

  // Every entry in tag order, found by walking the tree down from the root, each page once
  // (for walk and verify; `fn` must leave the index alone). Stops with e4index, the page named
  // in the error text, at damage that no walk gets past: a page outside the file or reached a
  // second time, more keys than a page holds, a tree deeper than any real one. What a walk can
  // pass but that misleads a reader trusting the file goes to `problem`, and the walk goes on:
  // a separator that is not the highest key below it, a key below the one before it (or equal
  // to it in a unique tag), a record number outside the table (that entry is not handed to
  // `fn`). Without `problem`, the first of those stops the walk as damage.
  // With `stats`, the walk also gives the pages it reached and the highest record number the
  // tag holds (in the table or not).
  using Problem = std::function<void(const std::string& what)>;
  struct WalkStats {
    std::unordered_set<uint32_t> pages;
    uint32_t highestRecno = 0;
  };
  int forEach(Tag& tag, const std::function<bool(const uint8_t* key, long recno)>& fn, const Problem& problem = {},
              WalkStats* stats = nullptr);
  // The pages of the free list as the file's header gives it; where it leads outside the file
  // or comes back to itself, that is said in `damage` and the list ends there. 0 or a read
  // error.
  int freeList(std::vector<uint32_t>& pages, std::string& damage);

  int insertKey(Tag& tag, const std::string& key, long recno);
  // Returns 1 when the entry was there and is gone, 0 when it was not there.
  int removeKey(Tag& tag, const std::string& key, long recno);

 private:
  Table* table_;
  File file_;
  int blockSize_ = 1024;
  int adder_ = 2;
  uint32_t pages_ = 0;
  uint32_t freeHead_ = 0;
  uint32_t freeCount_ = 0;
  uint32_t firstBlockPage_ = 4;
  std::vector<uint8_t> header_;
  std::vector<std::unique_ptr<Tag>> tags_;
  std::unordered_map<uint32_t, std::vector<uint8_t>> cache_;
  uint64_t version_ = 0;
  std::string path_;
  int64_t fileBytes_ = 0;

  // The change under way, and the trees as they were before it (to undo it in memory).
  FileChange change_;
  struct TreeState {
    uint32_t root, treePages, firstLeaf, lastLeaf;
  };
  struct Saved {
    uint32_t pages, freeHead, freeCount;
    int64_t fileBytes;
    std::vector<uint8_t> counts;  // the file header's counts and date
    std::vector<TreeState> trees;
  } saved_{};

  int load();
  void trimCache();
  int block(uint32_t page, const uint8_t*& out);
  int writeBlock(uint32_t page, const std::vector<uint8_t>& data);
  int allocate(Tag& tag, uint32_t& page);
  int release(Tag& tag, uint32_t page);
  int writeFileHeader();
  int writeTagHeader(Tag& tag);
  int refreshLeafEnds(Tag& tag);
  int descend(Tag& tag, const uint8_t* key, size_t len, bool upper, bool prefix);
  int settleForward(Tag& tag);
  int leftmost(Tag& tag, uint32_t page);
  int rightmost(Tag& tag, uint32_t page);
  int toEdge(Tag& tag, uint32_t page, bool last);
  int nodeInfo(const uint8_t* b, const Tag& tag, uint32_t page, int& n, bool& interior) const;
  int enterNode(Tag& tag, uint32_t page, const uint8_t*& b, int& n, bool& interior);
  int readNode(const Tag& tag, uint32_t page, const uint8_t*& b, int& n, bool& interior);
  bool childAt(const Tag& tag, const uint8_t* b, int slot, uint32_t& page) const;
  bool validChild(uint32_t page) const;
  int damaged(const std::string& what) const;
  int splitInsert(Tag& tag, size_t level, int slot, const std::vector<uint8_t>& item);
  int removeSlot(Tag& tag, size_t level);
  struct Walk;
  int walkNode(Walk& w, uint32_t page, int depth, std::vector<uint8_t>& highest);
  int walkProblem(Walk& w, const std::string& what);
  int setSeparator(Tag& tag, size_t level, const uint8_t* key);
};

// Numeric keys: dBASE IV 12-byte BCD (layout above).
std::string numericKey(double value);
double numericKeyValue(const uint8_t* key);
int compareNumericKeys(const uint8_t* a, const uint8_t* b);
std::string dateKey(double julianDayNumber);

}  // namespace vyr::xbase
