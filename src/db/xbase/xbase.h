// The dBASE IV table engine: the operations the program uses on its tables, named as in
// dBASE engines (d4 table, f4 field, i4 index, t4 tag). Plain C++ and POSIX.
//
//   vyr::xbase::Context ctx;
//   vyr::xbase::code4init(ctx);
//   auto table = vyr::xbase::d4open(ctx, "VyrData.dbf");        // ctx.errorCode == e4open if not
//   vyr::xbase::Index* index = vyr::xbase::i4open(*table);            // production index VyrData.mdx
//   vyr::xbase::d4tagSelect(*table, vyr::xbase::d4tag(*table, "DNAME1"));
//   if (vyr::xbase::d4seek(*table, "M 31") == vyr::xbase::r4success) {
//     vyr::xbase::Field* name = vyr::xbase::d4field(*table, "DCOMON");
//     std::string_view text = vyr::xbase::f4str(*name);          // blank-padded, width f4len()
//   }
//   vyr::xbase::d4close(table);
//
// Results and errors are in errors.h. A failing call returns the negative code and leaves it
// in the context; positive codes (r4after, r4eof, r4bof, r4entry) are results, not errors.
//
// Record changes follow the dBASE rules: assign, blank, delete and recall change the record
// buffer; the buffer is written (with every tag brought up to date) by d4write, or, when it
// was changed, before the table moves to another record (d4go, d4skip, d4seek,
// d4append_start) and when it is closed. A table and its handles are used by one thread at a
// time.
//
// Every change (a record written or appended with its tags, a pack, records added, an index
// made) reaches the files whole or not at all, through a rollback journal (journal.h): after
// a crash, a full disk or an input/output error the table and its index hold what they held
// before it. A change that fails is undone in memory too: the record buffer then holds the
// record as it is on disk, and nothing of the refused change is written later. Several
// changes are made one with d4changeStart ... d4changeCommit.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "db/xbase/context.h"
#include "db/xbase/dbf.h"
#include "db/xbase/errors.h"
#include "db/xbase/mdx.h"

namespace vyr::xbase {

// ---- Tables -------------------------------------------------------------------------------

// Opens a .dbf under a shared lock (other readers and writers may open it too; each change
// takes the lock exclusively for its moment), or an exclusive one for the whole time with
// ctx.holdExclusive; with ctx.readOnly for reading only (writes then fail with e4write). A
// lock held by another program is waited for up to ctx.lockWaitMs. A change that was cut off
// (a crash, a full disk) is undone first (journal.h). Null on failure, with ctx.errorCode
// e4open (the text says: missing, no access, in use by another program), e4data (damaged)
// or e4read. A table whose
// record count disagrees with its length opens with the records really there and puts a
// notice in ctx.notice. With ctx.autoOpen the production index is opened too (a failure
// there leaves the table open without an index and the code in ctx.errorCode).
std::unique_ptr<Table> d4open(Context& ctx, const std::string& path);
// Creates a new, empty .dbf (replacing an existing file) and opens it.
std::unique_ptr<Table> d4create(Context& ctx, const std::string& path, std::span<const FieldDef> fields);
// Writes a pending record change, closes the index and the table, and releases the handle.
int d4close(std::unique_ptr<Table>& table);

long d4recCount(const Table& t);
// Current record number: 1..d4recCount, d4recCount + 1 at end of file, 0 before any read.
long d4recno(const Table& t);
// Reads record `recno` (flushing a changed current record first): 0, r4entry when there is
// no such record (the buffer is then blank and d4eof true), or an error.
int d4go(Table& t, long recno);
// For a scan that only reads, record after record: the bytes of record `recno` (deletion
// mark then the fields, recordLength() bytes), valid until the next call on
// the table; null exactly where d4go(t, recno) would not return 0 (no such record, or a
// read error, left in the context as d4go leaves it). Records are handed out from the
// engine's read-ahead window where they lie in it, so the current record (d4recno, the
// record buffer, f4str) is not moved for each of them: position with d4go before using it.
inline const char* d4scan(Table& t, long recno) { return t.scanRecord(recno); }
bool d4eof(const Table& t);
bool d4bof(const Table& t);
bool d4deleted(const Table& t);
void d4delete(Table& t);
void d4recall(Table& t);
// Sets the record buffer to blanks (deletion mark included).
void d4blank(Table& t);
// Starts an append: flushes the current record; the buffer stays as it is (blank it with
// d4blank). `useMemo` is accepted for compatibility and ignored.
int d4append_start(Table& t, int useMemo = 1);
// Adds the buffer as a new last record, adds its keys to every tag, and makes it current.
int d4append(Table& t);
// Writes the buffer to record `recno` (1..count) and brings every tag up to date.
int d4write(Table& t, long recno);
// Writes a changed record buffer to the current record now.
int d4flush(Table& t);
// Removes the records marked deleted: the table is written anew, and an open production index
// rebuilt for it, in one change. A table whose header's record count disagrees with its size
// is refused (e4data): the pack would drop or invent records.
int d4pack(Table& t);
// Makes the changes up to d4changeCommit one change: all of them reach the files, or none
// (a failure of any of them undoes all, and d4changeCommit returns it). The table is locked
// exclusively meanwhile. d4changeAbandon undoes what was changed since d4changeStart.
int d4changeStart(Table& t);
int d4changeCommit(Table& t);
int d4changeAbandon(Table& t);
// Adds whole records (deletion mark and fields, the record length each) after the last one
// in one change: the table and its open index are written anew as a pack does, so that all of
// the records are added or, after a failure or a crash, none. Refused as d4pack refuses.
int d4appendAll(Table& t, std::span<const std::string> records);

// ---- Fields -------------------------------------------------------------------------------

// The field of that name (any case), or null with ctx.errorCode e4field.
Field* d4field(Table& t, std::string_view name);
int d4numFields(const Table& t);
// The n-th field (1-based), or null.
Field* d4fieldJ(Table& t, int n);
// The field's text in the current record: blank-padded, f4len characters, not terminated.
std::string_view f4str(const Field& f);
const char* f4ptr(const Field& f);
int f4len(const Field& f);
const char* f4name(const Field& f);
char f4type(const Field& f);
int f4decimals(const Field& f);
// Copies `text` into the field, cut or blank-padded to its width.
void f4assign(Field& f, std::string_view text);
void f4blank(Field& f);

// ---- Indexes and tags ------------------------------------------------------------------------

// Opens the production index (the .mdx of the table's base name). Null on failure, with
// ctx.errorCode e4open when the file is missing or in use, e4index when it is damaged,
// e4expr when a tag expression cannot be handled; the table stays usable without it.
Index* i4open(Table& t);
// Creates the production index from a tag list, rebuilding every tag from all records and
// writing over an existing file in one change (the file keeps its name, links and mode).
// `blockSize` is 512 times a number from 1 to 32 (dBASE IV writes 1024).
Index* i4create(Table& t, std::span<const TagDef> tags, int blockSize = 1024);
// Closes the table's production index.
int i4close(Table& t);
// Rebuilds the open production index from the tags it holds.
int i4reindex(Table& t);

// The tag of that name (any case), or null with ctx.errorCode e4tag.
Tag* d4tag(Table& t, std::string_view name);
// Later seeks and skips follow `tag`; null selects record-number order.
void d4tagSelect(Table& t, Tag* tag);
Tag* d4tagSelected(const Table& t);
const char* t4alias(const Tag& tag);
const std::string& t4expr(const Tag& tag);
const std::string& t4filter(const Tag& tag);

// Positions on the first record of the selected tag whose key is not below `text` (a
// partial key: only the first text-length characters count). Returns r4success when that
// key starts with the text, r4after when it is above it, r4eof when there is none (the table
// is then at end of file), or an error (e4tag without a selected tag).
int d4seek(Table& t, std::string_view text);
// Moves `count` entries in the selected tag (or records, without a tag). Returns 0 when
// moved; r4eof past the end (the table is then at end of file, record count + 1), r4bof
// before the start (the table stays on the first entry), or an error.
int d4skip(Table& t, long count);
// The first or last entry of the selected tag (or record 1 / the last record): 0, r4eof
// when there is none, or an error.
int d4top(Table& t);
int d4bottom(Table& t);

}  // namespace vyr::xbase
