/*
 * Carries out the table operations as free functions over Table, Index and Tag; many just forward,
 * while seeking and stepping are worked out here. With a tag selected, a move flushes the record
 * buffer, moves the tag's cursor and then loads the record the cursor names; without one it counts
 * record numbers. The table keeps the current record and the tag keeps its own cursor, so the two
 * can part, and d4skip brings them together before it steps. Negative results are errors, while
 * r4eof, r4bof and r4after are ordinary outcomes.
 */
#include "db/xbase/xbase.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "db/xbase/names.h"

namespace vyr::xbase {

namespace {

// Puts the current record in step with the selected tag's cursor entry.
int loadCursor(Table& t, Tag& tag) {
  const uint8_t* key = nullptr;
  long recno = 0;
  const int rc = tag.index->current(tag, key, recno);
  if (rc != 0) return rc;
  return t.load(recno);
}

// Makes the selected tag's cursor stand on the current record (after the index changed).
int syncCursor(Table& t, Tag& tag, bool& between) {
  between = false;
  // The cursor is kept only if the index version is unchanged, its path is not empty and its entry
  // names the current record. Otherwise the entry is searched for anew by key and record number.
  if (tag.cursorVersion == tag.index->version() && !tag.path.empty()) {
    const uint8_t* key = nullptr;
    long recno = 0;
    if (tag.index->current(tag, key, recno) == 0 && recno == t.recno()) return 0;
  }
  // The key is computed from the record buffer, so the caller must have flushed it first;
  // otherwise the key could differ from the one stored in the tag.
  const RecordView view{t.record(), t.recno()};
  bool found = false;
  const int rc = tag.index->locate(tag, tag.keyOf(view), t.recno(), found);
  if (rc < 0) return rc;
  // Set when the record has no entry of its own, for instance because the filter leaves it out.
  // The cursor then stands on the next entry above, or the result is r4eof if there is none.
  between = !found;
  return rc;  // 0 on an entry, r4eof past the end
}

// A step back from past the last entry: onto the last entry, which is one step of `count`.
// 0 to go on, or the result (r4bof when the tag is empty, or an error).
int stepBackFromEnd(Table& t, Tag& tag, long& count) {
  // Example: a skip of -3 from the end lands on the last entry and makes count -2, so the caller
  // has two more steps back to take.
  const int rc = tag.index->last(tag);
  if (rc < 0) return rc;
  if (rc == r4eof) {
    t.goEof();
    return r4bof;
  }
  ++count;
  return 0;
}

}  // namespace

std::unique_ptr<Table> d4open(Context& ctx, const std::string& path) {
  auto t = std::make_unique<Table>(ctx);
  // Both are reset before opening, so that what they hold afterwards concerns this table and not
  // an earlier one.
  ctx.notice.clear();
  ctx.missingRecords = 0;
  if (t->openFile(path) != 0) return nullptr;
  // The result of i4open is not tested: a table whose index fails to open is still returned, so
  // callers must look at the context or t.index().
  if (ctx.autoOpen && t->productionFlag()) i4open(*t);
  return t;
}

std::unique_ptr<Table> d4create(Context& ctx, const std::string& path, std::span<const FieldDef> fields) {
  auto t = std::make_unique<Table>(ctx);
  if (t->createFile(path, std::vector<FieldDef>(fields.begin(), fields.end())) != 0) return nullptr;
  return t;
}

int d4close(std::unique_ptr<Table>& table) {
  if (!table) return 0;
  // The result is taken before the handle is released, and the handle is released even when
  // closing fails, so a failed close cannot be tried again.
  const int rc = table->close();
  table.reset();
  return rc;
}

long d4recCount(const Table& t) { return t.recordCount(); }
long d4recno(const Table& t) { return t.recno(); }
bool d4eof(const Table& t) { return t.atEof(); }
bool d4bof(const Table& t) { return t.atBof(); }

int d4go(Table& t, long recno) { return t.go(recno); }

bool d4deleted(const Table& t) { return t.record()[0] == '*'; }
void d4delete(Table& t) { t.setDeleted(true); }
void d4recall(Table& t) { t.setDeleted(false); }
void d4blank(Table& t) { t.blank(); }

int d4append_start(Table& t, int) { return t.appendStart(); }
int d4append(Table& t) { return t.append(); }

int d4write(Table& t, long recno) {
  const int rc = t.writeRecord(recno, t.record(), true);
  if (rc < 0) return rc;
  // The buffer now is that record.
  t.setRecno(recno);
  t.setBofEof(false, false);
  return t.load(recno) < 0 ? t.context().errorCode : 0;
}

int d4flush(Table& t) { return t.flush(); }

int d4pack(Table& t) { return t.pack(); }

int d4changeStart(Table& t) {
  // An edit pending from before is written on its own, ahead of the change, so abandoning the
  // change later does not undo it.
  const int rc = t.flush();
  return rc < 0 ? rc : t.beginChange();
}
int d4changeCommit(Table& t) {
  if (!t.inChange()) return t.context().fail(e4param, t.path() + ": no change to commit");
  // The last pending edit still belongs to the change. If its flush fails, the code goes to
  // endChange, which ends the change as failed instead of committing it.
  const int rc = t.flush();
  return t.endChange(rc < 0 ? rc : 0);
}
int d4changeAbandon(Table& t) {
  if (!t.inChange()) return 0;
  // Abandoning is done by ending the change with a made-up e4param failure. Getting that same code
  // back means the undo went as asked and becomes 0; another code is a real error and is returned.
  const int rc = t.endChange(t.context().fail(e4param, t.path() + ": the change is abandoned"));
  t.context().errorCode = 0;
  return rc == e4param ? 0 : rc;
}
int d4appendAll(Table& t, std::span<const std::string> records) { return t.appendAll(records); }

Field* d4field(Table& t, std::string_view name) {
  const std::string want = upperCase(name);
  for (const auto& f : t.fields())
    if (f->info.name == want) return f.get();
  t.context().fail(e4field, t.path() + ": no field " + want);
  return nullptr;
}

int d4numFields(const Table& t) { return static_cast<int>(t.fields().size()); }

Field* d4fieldJ(Table& t, int n) {
  if (n < 1 || n > d4numFields(t)) return nullptr;
  return t.fields()[static_cast<size_t>(n - 1)].get();
}

std::string_view f4str(const Field& f) {
  // This is a view into the table's record buffer and not a copy, so its text changes when the
  // buffer does; copy it to keep it across a move.
  return std::string_view(f.table->record() + f.info.offset, static_cast<size_t>(f.info.width));
}
const char* f4ptr(const Field& f) { return f.table->record() + f.info.offset; }
int f4len(const Field& f) { return f.info.width; }
const char* f4name(const Field& f) { return f.info.name.c_str(); }
char f4type(const Field& f) { return f.info.type; }
int f4decimals(const Field& f) { return f.info.decimals; }

void f4assign(Field& f, std::string_view text) {
  // For a width of 5, "AB" is stored as "AB" and three blanks, and "ABCDEFG" as "ABCDE". The text
  // must not overlap the field's own bytes, because memcpy needs separate ranges.
  char* p = f.table->recordForWrite() + f.info.offset;
  const size_t w = static_cast<size_t>(f.info.width);
  const size_t n = std::min(w, text.size());
  std::memcpy(p, text.data(), n);
  std::memset(p + n, ' ', w - n);
}

void f4blank(Field& f) { f4assign(f, {}); }

Index* i4open(Table& t) {
  if (t.index()) return t.index();
  std::unique_ptr<Index> index;
  if (Index::open(t, productionIndexPath(t.path()), index) != 0) return nullptr;
  t.setIndex(std::move(index));
  return t.index();
}

Index* i4create(Table& t, std::span<const TagDef> tags, int blockSize) {
  if (t.readOnly()) {
    t.context().fail(e4write, t.path() + ": opened read-only, its index cannot be created");
    return nullptr;
  }
  // An existing file is refused only when no index is open and replaceIndex is off. With the index
  // open, as in i4reindex, the rebuild goes ahead.
  if (!t.context().replaceIndex && !t.index() && fileExists(productionIndexPath(t.path()))) {
    t.context().fail(e4create, productionIndexPath(t.path()) + ": exists");
    return nullptr;
  }
  // Until the new index is written the old one (if open) stays in use.
  return t.rebuildIndex(tags, blockSize) == 0 ? t.index() : nullptr;
}

int i4close(Table& t) {
  t.takeIndex();
  return 0;
}

int i4reindex(Table& t) {
  if (!t.index()) return t.context().fail(e4param, t.path() + ": no index open to rebuild");
  // The definitions are held in a local vector because i4create takes only a span, and the index
  // they come from is replaced during the rebuild.
  const std::vector<TagDef> defs = t.index()->tagDefs();
  const int bs = t.index()->blockSize();
  return i4create(t, defs, bs) ? 0 : t.context().errorCode;
}

Tag* d4tag(Table& t, std::string_view name) {
  Tag* tag = t.index() ? t.index()->find(name) : nullptr;
  if (!tag) t.context().fail(e4tag, t.path() + ": no tag " + std::string(name));
  return tag;
}

void d4tagSelect(Table& t, Tag* tag) { t.select(tag); }
Tag* d4tagSelected(const Table& t) { return t.selectedTag(); }
const char* t4alias(const Tag& tag) { return tag.name.c_str(); }
const std::string& t4expr(const Tag& tag) { return tag.keyExpr; }
const std::string& t4filter(const Tag& tag) { return tag.filterExpr; }

int d4seek(Table& t, std::string_view text) {
  Tag* tag = t.selectedTag();
  if (!tag) return t.context().fail(e4tag, t.path() + ": seek without a selected tag");
  // Flushing comes before the search, so that a changed key of the current record is already in
  // the tag when it is searched.
  int rc = t.flush();
  if (rc < 0) return rc;
  bool exact = false;
  long recno = 0;
  rc = tag->index->seek(*tag, tag->searchKey(text), exact, recno);
  if (rc < 0) return rc;
  if (rc == r4eof) {
    t.goEof();
    return r4eof;
  }
  rc = t.load(recno);
  // A positive result means the entry names a record the table does not have, which is reported as
  // an index error and not as end of file.
  if (rc != 0) return rc < 0 ? rc : t.context().fail(e4index, tag->index->path() + ": entry for a missing record");
  return exact ? r4success : r4after;
}

int d4top(Table& t) {
  int rc = t.flush();
  if (rc < 0) return rc;
  Tag* tag = t.selectedTag();
  if (!tag) {
    if (t.recordCount() == 0) {
      t.goEof();
      return r4eof;
    }
    return t.go(1);
  }
  rc = tag->index->first(*tag);
  if (rc < 0) return rc;
  // A tag can be empty though the table has records, for example when no record meets its filter.
  if (rc == r4eof) {
    t.goEof();
    return r4eof;
  }
  return loadCursor(t, *tag);
}

int d4bottom(Table& t) {
  int rc = t.flush();
  if (rc < 0) return rc;
  Tag* tag = t.selectedTag();
  if (!tag) {
    if (t.recordCount() == 0) {
      t.goEof();
      return r4eof;
    }
    return t.go(t.recordCount());
  }
  rc = tag->index->last(*tag);
  if (rc < 0) return rc;
  if (rc == r4eof) {
    t.goEof();
    return r4eof;
  }
  return loadCursor(t, *tag);
}

int d4skip(Table& t, long count) {
  int rc = t.flush();
  if (rc < 0) return rc;
  Tag* tag = t.selectedTag();
  if (!tag) {
    // End of file counts as one past the last record: with 10 records, a skip of -1 from there
    // goes from 11 to 10.
    const long from = t.atEof() ? t.recordCount() + 1 : t.recno();
    const long to = from + count;
    if (to > t.recordCount()) {
      t.goEof();
      return r4eof;
    }
    if (to < 1) {
      if (t.recordCount() == 0) {
        t.goEof();
        return r4bof;
      }
      rc = t.go(1);
      // The flag is set after the move to record 1, so the caller sees beginning of file while a
      // real record is loaded.
      t.setBofEof(true, false);
      return rc < 0 ? rc : r4bof;
    }
    return t.go(to);
  }
  Index& index = *tag->index;
  bool between = false;
  if (t.atEof() || t.recno() < 1) {
    // From end of file (or before any read) a step back reaches the last entry.
    if (count >= 0) {
      // Before any read, the first step forward is the move to the top: a skip of 3 becomes d4top
      // and then a skip of 2.
      if (t.recno() < 1 && count > 0) {
        rc = d4top(t);
        if (rc != 0) return rc;
        return d4skip(t, count - 1);
      }
      t.goEof();
      return count == 0 ? 0 : r4eof;
    }
    rc = stepBackFromEnd(t, *tag, count);
    if (rc != 0) return rc;
  } else {
    rc = syncCursor(t, *tag, between);
    if (rc < 0) return rc;
    if (rc == r4eof) {
      // The current record is above every entry: only a step back moves.
      if (count >= 0) {
        t.goEof();
        return count == 0 ? 0 : r4eof;
      }
      rc = stepBackFromEnd(t, *tag, count);
      if (rc != 0) return rc;
    } else if (between && count > 0) {
      // The cursor stands on the entry after the current record: that is the first step.
      --count;
    }
  }
  for (; count > 0; --count) {
    rc = index.next(*tag);
    if (rc < 0) return rc;
    if (rc == r4eof) {
      t.goEof();
      return r4eof;
    }
  }
  // No correction is needed going back from between entries. With entries A, C, D and a current
  // record that sorts as B, the cursor is on C: one step back gives A, while one step forward is
  // already used up and gives C.
  for (; count < 0; ++count) {
    rc = index.prev(*tag);
    if (rc < 0) return rc;
    if (rc == r4bof) {
      // A failed step back leaves the cursor on the first entry, so that record is loaded before
      // the flag is set.
      rc = loadCursor(t, *tag);
      if (rc != 0) return rc;
      t.setBofEof(true, false);
      return r4bof;
    }
  }
  return loadCursor(t, *tag);
}

}  // namespace vyr::xbase
