// The table engine against SQLite and against a plain read of the file, on a generated
// 100,000-record table with the VyrData fields and the six ObjectTags:
//   reading every record by d4go in record order (and a plain buffered read of the .dbf),
//   loading the rows, creating the index, seek, seek plus 256 skips, appends with all tags in
//   changes of 1000 records, and one-record changes (a rename, an append) each made durable.
// SQLite does the same with six indexes (the tag filters as partial indexes). The loads are one
// transaction each (without fsync); every change is as durable as the engine's: a rollback
// journal and synchronous=FULL. The ratios (ours / theirs) are printed at the end.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "db/tabletags.h"
#include "db/xbase/xbase.h"

namespace {

namespace fs = std::filesystem;
using namespace vyr::xbase;

constexpr long kRecords = 100000;

// The texts stand in the order of vyr::ObjectFieldLayout and kColumns and are not padded; f[0]
// goes to field 1 of the table and to the first bound parameter in SQLite.
struct Row {
  std::vector<std::string> f;  // the 14 field texts
};

// One row per record, deterministic.
const std::vector<Row>& rows() {
  // Built once from a fixed seed and then shared, so both engines load the very same rows. Callers
  // that time a load call rows() beforehand to keep this work out of the figure.
  static const std::vector<Row> all = [] {
    std::mt19937 rng(2024);
    // Gives a number from 0 to n - 1, so pick(3) used as a condition holds for about two rows in
    // three.
    auto pick = [&](unsigned n) { return static_cast<unsigned>(rng() % n); };
    static const char* cons[] = {"AND", "ORI", "UMA", "CYG", "LYR", "TAU", "SGR", "SCO", "CAS", "PER", "   "};
    std::vector<Row> v(kRecords);
    char buf[64];
    for (long i = 0; i < kRecords; ++i) {
      Row& r = v[static_cast<size_t>(i)];
      r.f.resize(14);
      // A million possible numbers over 100,000 rows: names can repeat, so nothing may rely on
      // DNAME1 being unique.
      std::snprintf(buf, sizeof buf, "%s %u", pick(3) ? "HIP" : "NGC", pick(1000000));
      r.f[0] = buf;
      // About a third of the rows get no second name and four fifths no common name. These blanks
      // give the filtered tags something to leave out.
      r.f[1] = pick(3) ? "HD " + std::to_string(pick(300000)) : "";
      r.f[2] = pick(5) == 0 ? "Common " + std::to_string(pick(5000)) : "";
      r.f[3] = std::string(1, "0123456789*ABCDGOPQX"[pick(20)]);
      r.f[4] = "STAR";
      // The last of the eleven entries is blank, so about one row in eleven stays out of the
      // filtered constellation index.
      r.f[5] = cons[pick(11)];
      std::snprintf(buf, sizeof buf, "%02u:%02u:%02u.%u", pick(24), pick(60), pick(60), pick(10));
      r.f[6] = buf;
      std::snprintf(buf, sizeof buf, "%c%02u:%02u:%02u", pick(2) ? '+' : '-', pick(90), pick(60), pick(60));
      r.f[7] = buf;
      // Gives 0.0 to 14.9, right-aligned in four characters: a pick of 73 becomes " 7.3".
      std::snprintf(buf, sizeof buf, "%4.1f", pick(150) / 10.0);
      r.f[8] = buf;
      r.f[9] = "99.9";
      // From here on the fields are the same in each row; none of them is a key in kIndexes, so
      // varying them would not change the index work.
      r.f[10] = "12";
      r.f[11] = "123";
      r.f[12] = "data";
      r.f[13] = "A generated object for the benchmark";
    }
    return v;
  }();
  return all;
}

// Takes names, types and widths from the program's own layout, so the generated table follows it.
// The number of fields must stay 14, which the loops here and the SQLite statements count on.
std::vector<FieldDef> fieldDefs() {
  std::vector<FieldDef> d;
  for (const auto& f : vyr::ObjectFieldLayout) d.push_back({std::string(f.name), f.type, f.width, 0});
  return d;
}

// Taken from the program's own tag list. kIndexes repeats the same six by hand for SQLite, so a
// change to a tag's key or filter has to be made there as well.
std::vector<TagDef> tagDefs() {
  std::vector<TagDef> d;
  for (const auto& t : vyr::ObjectTags)
    d.push_back({std::string(t.name), std::string(t.key), std::string(t.filter), t.unique, t.descending});
  return d;
}

// mkdtemp replaces the X's in place and creates the directory; the static keeps that one name for
// the whole process. main deletes the directory with everything in it at the end.
const std::string& workDir() {
  static const std::string dir = [] {
    std::string tmpl = (fs::temp_directory_path() / "xbase-bench-XXXXXX").string();
    return std::string(mkdtemp(tmpl.data()));
  }();
  return dir;
}

Context quiet() {
  Context c;
  code4init(c);
  c.reportToStdout = false;
  return c;
}

// Writes the table without an index; indexedTable adds that afterwards. BM_Xbase_Load calls this
// again and again with one path, so d4create has to start afresh over an existing file.
void loadTable(const std::string& path) {
  Context ctx = quiet();
  auto t = d4create(ctx, path, fieldDefs());
  std::vector<Field*> fields;
  // Fields are numbered from 1 while Row::f counts from 0. Looking them up once keeps the lookups
  // out of the per-record loop; the pointers belong to the open table and must not be used after
  // d4close.
  for (int i = 1; i <= 14; ++i) fields.push_back(d4fieldJ(*t, i));
  // One change, as SQLite loads in one transaction.
  d4changeStart(*t);
  for (const Row& r : rows()) {
    // The order matters: start the append, blank the record buffer, fill the fields, then append.
    // Blanking keeps text of the previous record from showing through.
    d4append_start(*t, 1);
    d4blank(*t);
    for (size_t i = 0; i < 14; ++i) f4assign(*fields[i], r.f[i]);
    d4append(*t);
  }
  d4changeCommit(*t);
  d4close(t);
}

// The indexed table, made once.
const std::string& indexedTable() {
  // Building the table also leaves VyrData.mdx beside it, which other benchmarks copy. They must
  // therefore call indexedTable() before they touch the .mdx. The benchmarks that write work on
  // copies, so this pair stays as built for the readers.
  static const std::string path = [] {
    const std::string p = workDir() + "/VyrData.dbf";
    loadTable(p);
    Context ctx = quiet();
    auto t = d4open(ctx, p);
    i4create(*t, tagDefs());
    d4close(t);
    return p;
  }();
  return path;
}

// ---- SQLite ------------------------------------------------------------------------------

const char* kColumns[] = {"dname1", "dname2", "dcomon", "ddsply", "dtype", "dcon", "dra",
                          "ddec",   "dmag1",  "dmag2",  "dtirion", "du2000", "ddata", "ddescr"};

// Any SQL error ends the program, so no ratio is ever printed from a half-built database. The
// abort also skips the clean-up in main, and the work directory stays behind.
void exec(sqlite3* db, const std::string& sql) {
  char* err = nullptr;
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
    std::fprintf(stderr, "sqlite: %s: %s\n", sql.c_str(), err ? err : "?");
    sqlite3_free(err);
    std::abort();
  }
}

sqlite3* openSqlite(const std::string& path) {
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  // Each change goes to the file at once, without fsync: what the engine does.
  exec(db, "PRAGMA synchronous=OFF");
  // The rollback journal is kept in memory, so a crash in mid-transaction could leave the file
  // damaged. That is acceptable for a throwaway database, and durableSqlite uses other settings
  // where durability is being measured.
  exec(db, "PRAGMA journal_mode=MEMORY");
  return db;
}

// The six tags: filters as partial indexes over a deleted flag.
const char* kIndexes[] = {
    "CREATE INDEX dname1 ON objects(dname1) WHERE deleted = 0",
    "CREATE INDEX dname2 ON objects(dname2) WHERE deleted = 0 AND substr(dname2,1,1) <> ' '",
    "CREATE INDEX dcomon ON objects(dcomon) WHERE deleted = 0 AND substr(dcomon,1,1) <> ' '",
    "CREATE INDEX ddsply ON objects(ddsply) WHERE deleted = 0",
    "CREATE INDEX dcon ON objects(dcon) WHERE deleted = 0 AND substr(dcon,1,1) <> ' '",
    "CREATE INDEX dra ON objects(dra || ddec) WHERE deleted = 0",
};

// Brings a text to exactly w characters, as a fixed-width table field holds it: "ORI" at width 5
// becomes "ORI  ", and at width 2 "OR".
std::string padded(const std::string& s, size_t w) { return s.size() >= w ? s.substr(0, w) : s + std::string(w - s.size(), ' '); }

// Creates the table and fills it but makes no index; callers run kIndexes afterwards. The file
// must not hold an objects table yet, or CREATE TABLE fails and exec aborts.
void loadSqlite(sqlite3* db) {
  std::string create = "CREATE TABLE objects(deleted INTEGER";
  for (const char* c : kColumns) create += std::string(", ") + c + " TEXT";
  exec(db, create + ")");
  sqlite3_stmt* ins = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO objects VALUES(0,?,?,?,?,?,?,?,?,?,?,?,?,?,?)", -1, &ins, nullptr);
  // Without one enclosing transaction each INSERT would commit on its own, and the load would
  // measure 100,000 commits.
  exec(db, "BEGIN");
  for (const Row& r : rows()) {
    for (int i = 0; i < 14; ++i) {
      // The padding also matters to the partial indexes: a blank name padded to spaces starts with
      // ' ' and is left out, while an empty string would pass the test substr(...) <> ' '.
      const std::string v = padded(r.f[static_cast<size_t>(i)], static_cast<size_t>(vyr::ObjectFieldLayout[static_cast<size_t>(i)].width));
      // SQLITE_TRANSIENT makes SQLite copy the text, because v is gone by the time sqlite3_step
      // runs. Parameters count from 1.
      sqlite3_bind_text(ins, i + 1, v.c_str(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    }
    sqlite3_step(ins);
    // A statement that has been stepped must be reset before new values can be bound to it.
    sqlite3_reset(ins);
  }
  exec(db, "COMMIT");
  sqlite3_finalize(ins);
}

// One connection shared by the seek, scan and index-creation benchmarks and left open until the
// process ends. The indexes are made after the rows, as indexedTable does.
sqlite3* indexedSqlite() {
  static sqlite3* db = [] {
    const std::string p = workDir() + "/objects.sqlite";
    sqlite3* d = openSqlite(p);
    loadSqlite(d);
    for (const char* sql : kIndexes) exec(d, sql);
    return d;
  }();
  return db;
}

// Keys are the first six characters of existing names, "HIP 123456" giving "HIP 12", so each has
// at least one row to land on. Their number, 4096, is a power of two, which lets callers wrap
// round with & 4095. The fixed seed gives both engines the same sequence.
std::vector<std::string> seekKeys() {
  std::mt19937 rng(7);
  std::vector<std::string> keys;
  for (int i = 0; i < 4096; ++i) keys.push_back(rows()[rng() % kRecords].f[0].substr(0, 6));
  return keys;
}

// ---- Reading ------------------------------------------------------------------------------

void BM_Xbase_ReadAllByGo(benchmark::State& state) {
  Context ctx = quiet();
  auto t = d4open(ctx, indexedTable());
  Field* name = d4field(*t, "DNAME1");
  for (auto _ : state) {
    size_t sum = 0;
    for (long r = 1; r <= kRecords; ++r) {
      // Record numbers start at 1, so the loop runs up to and including kRecords.
      d4go(*t, r);
      // One byte of each record goes into the sum, and DoNotOptimize keeps the sum, so the
      // compiler cannot drop the reads.
      sum += static_cast<unsigned char>(f4ptr(*name)[0]);
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_Xbase_ReadAllByGo)->Unit(benchmark::kMillisecond);

// The table is opened only to learn its header and record lengths, and the inner block closes it
// again before the timing starts. Each iteration then opens the file, skips the header and reads
// record by record through stdio's buffer.
void BM_Plain_BufferedRead(benchmark::State& state) {
  Context ctx = quiet();
  long headerLen, recordLen;
  {
    auto t = d4open(ctx, indexedTable());
    headerLen = t->headerLength();
    recordLen = t->recordLength();
  }
  std::vector<char> buf(static_cast<size_t>(recordLen));
  for (auto _ : state) {
    FILE* f = std::fopen(indexedTable().c_str(), "rb");
    std::fseek(f, headerLen, SEEK_SET);
    size_t sum = 0;
    for (long r = 1; r <= kRecords; ++r) {
      if (std::fread(buf.data(), 1, buf.size(), f) != buf.size()) break;
      // Byte 0 of a record is the deletion mark, so byte 1 is the first character of DNAME1, the
      // same byte BM_Xbase_ReadAllByGo adds up.
      sum += static_cast<unsigned char>(buf[1]);
    }
    std::fclose(f);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_Plain_BufferedRead)->Unit(benchmark::kMillisecond);

// ---- Loading and index creation -------------------------------------------------------------

void BM_Xbase_Load(benchmark::State& state) {
  rows();
  const std::string p = workDir() + "/load.dbf";
  for (auto _ : state) loadTable(p);
  state.SetItemsProcessed(state.iterations() * kRecords);
}
// The fixed count adds "/iterations:3" to the benchmark's reported name, and RatioReporter looks
// the time up under that full name. Changing the 3 means changing the names there too.
BENCHMARK(BM_Xbase_Load)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Sqlite_Load(benchmark::State& state) {
  rows();
  const std::string p = workDir() + "/load.sqlite";
  for (auto _ : state) {
    // The file of the previous iteration has to go, as CREATE TABLE would fail on a database that
    // already holds the table.
    fs::remove(p);
    sqlite3* db = openSqlite(p);
    loadSqlite(db);
    sqlite3_close(db);
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_Sqlite_Load)->Unit(benchmark::kMillisecond)->Iterations(3);

// Works on a copy of the .dbf, so the shared index is not rebuilt under the other benchmarks. Each
// iteration makes all six tags again over the same table.
void BM_Xbase_CreateIndex(benchmark::State& state) {
  Context ctx = quiet();
  const std::string p = workDir() + "/create.dbf";
  fs::copy_file(indexedTable(), p, fs::copy_options::overwrite_existing);
  auto t = d4open(ctx, p);
  for (auto _ : state) benchmark::DoNotOptimize(i4create(*t, tagDefs()));
}
BENCHMARK(BM_Xbase_CreateIndex)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Sqlite_CreateIndexes(benchmark::State& state) {
  sqlite3* db = indexedSqlite();
  for (auto _ : state) {
    // Dropping the indexes is needed for CREATE INDEX to succeed but is not what is measured. Each
    // iteration ends with all six in place again, which the seek benchmarks on this shared
    // connection need.
    state.PauseTiming();
    for (const char* name : {"dname1", "dname2", "dcomon", "ddsply", "dcon", "dra"})
      exec(db, std::string("DROP INDEX ") + name);
    state.ResumeTiming();
    for (const char* sql : kIndexes) exec(db, sql);
  }
}
BENCHMARK(BM_Sqlite_CreateIndexes)->Unit(benchmark::kMillisecond)->Iterations(3);

// ---- Seek and range scan ---------------------------------------------------------------------

void BM_Xbase_Seek(benchmark::State& state) {
  Context ctx = quiet();
  auto t = d4open(ctx, indexedTable());
  i4open(*t);
  // The selected tag sets the order that d4seek searches and d4skip follows, so it has to be
  // chosen before the first seek.
  d4tagSelect(*t, d4tag(*t, "DNAME1"));
  const auto keys = seekKeys();
  size_t i = 0;
  for (auto _ : state) {
    // The mask wraps the counter round the 4096 keys: i = 4095 takes the last key and i = 4096 the
    // first again.
    benchmark::DoNotOptimize(d4seek(*t, keys[i++ & 4095]));
    benchmark::DoNotOptimize(d4recno(*t));
  }
}
BENCHMARK(BM_Xbase_Seek);

void BM_Sqlite_Seek(benchmark::State& state) {
  sqlite3* db = indexedSqlite();
  sqlite3_stmt* q = nullptr;
  // Finds the first name at or after the key. INDEXED BY makes the prepare fail rather than fall
  // back to a scan, and the condition deleted = 0 is needed for SQLite to accept the partial
  // index.
  sqlite3_prepare_v2(db, "SELECT rowid, dname1 FROM objects INDEXED BY dname1 WHERE deleted = 0 AND dname1 >= ? ORDER BY dname1 LIMIT 1",
                     -1, &q, nullptr);
  const auto keys = seekKeys();
  size_t i = 0;
  for (auto _ : state) {
    const std::string& k = keys[i++ & 4095];
    // SQLITE_STATIC leaves out the copy; it is allowed because keys outlives every step of the
    // statement.
    sqlite3_bind_text(q, 1, k.c_str(), static_cast<int>(k.size()), SQLITE_STATIC);
    if (sqlite3_step(q) == SQLITE_ROW) benchmark::DoNotOptimize(sqlite3_column_int64(q, 0));
    sqlite3_reset(q);
  }
  sqlite3_finalize(q);
}
BENCHMARK(BM_Sqlite_Seek);

void BM_Xbase_SeekSkip256(benchmark::State& state) {
  Context ctx = quiet();
  auto t = d4open(ctx, indexedTable());
  i4open(*t);
  d4tagSelect(*t, d4tag(*t, "DNAME1"));
  Field* con = d4field(*t, "DCON");
  const auto keys = seekKeys();
  size_t i = 0;
  for (auto _ : state) {
    d4seek(*t, keys[i++ & 4095]);
    size_t sum = 0;
    // Stops early when d4skip returns non-zero, as at the end of the table. Reading DCON, which is
    // not the selected tag's key, makes each step touch the record as well as the index.
    for (int k = 0; k < 256 && d4skip(*t, 1) == 0; ++k) sum += static_cast<unsigned char>(f4ptr(*con)[0]);
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_Xbase_SeekSkip256);

void BM_Sqlite_SeekScan256(benchmark::State& state) {
  sqlite3* db = indexedSqlite();
  sqlite3_stmt* q = nullptr;
  // The limit of 257 is the row the seek lands on plus 256 further ones. dcon is not part of the
  // dname1 index, so SQLite too has to fetch each row from the table.
  sqlite3_prepare_v2(db, "SELECT rowid, dcon FROM objects INDEXED BY dname1 WHERE deleted = 0 AND dname1 >= ? ORDER BY dname1 LIMIT 257",
                     -1, &q, nullptr);
  const auto keys = seekKeys();
  size_t i = 0;
  for (auto _ : state) {
    const std::string& k = keys[i++ & 4095];
    sqlite3_bind_text(q, 1, k.c_str(), static_cast<int>(k.size()), SQLITE_STATIC);
    size_t sum = 0;
    while (sqlite3_step(q) == SQLITE_ROW) sum += static_cast<unsigned char>(sqlite3_column_text(q, 1)[0]);
    sqlite3_reset(q);
    benchmark::DoNotOptimize(sum);
  }
  sqlite3_finalize(q);
}
BENCHMARK(BM_Sqlite_SeekScan256);

// ---- Append with every tag / index kept -------------------------------------------------------

// Appends in changes of 1000 records, against SQLite inserting 1000 rows a transaction with the
// same durability.
constexpr size_t kBatch = 1000;

// One iteration is one append. A change opens at i = 0, 1000, 2000 and so on and is committed
// after its thousandth record, so the cost of a commit is spread over the appends it covers. Each
// call starts from a fresh copy of the table and its index.
void BM_Xbase_AppendAllTags(benchmark::State& state) {
  Context ctx = quiet();
  const std::string p = workDir() + "/append.dbf";
  fs::copy_file(indexedTable(), p, fs::copy_options::overwrite_existing);
  fs::copy_file(workDir() + "/VyrData.mdx", workDir() + "/append.mdx", fs::copy_options::overwrite_existing);
  auto t = d4open(ctx, p);
  i4open(*t);
  std::vector<Field*> fields;
  for (int i = 1; i <= 14; ++i) fields.push_back(d4fieldJ(*t, i));
  size_t i = 0;
  for (auto _ : state) {
    if (i % kBatch == 0) d4changeStart(*t);
    // 7919 is prime and shares no factor with 100,000, so the steps 0, 7919, 15838 ... visit every
    // row once before any repeats, and successive keys fall far apart in the indexes.
    const Row& r = rows()[(i * 7919) % kRecords];
    d4append_start(*t, 1);
    d4blank(*t);
    for (size_t k = 0; k < 14; ++k) f4assign(*fields[k], r.f[k]);
    if (d4append(*t) != 0) state.SkipWithError("append failed");
    if (++i % kBatch == 0 && d4changeCommit(*t) != 0) state.SkipWithError("commit failed");
  }
  // The iteration count need not be a multiple of 1000; a change still open is committed here,
  // outside the timing, before the table is closed.
  if (t->inChange()) d4changeCommit(*t);
  d4close(t);
}
BENCHMARK(BM_Xbase_AppendAllTags);

// Declared ahead because its definition stands with the one-record changes further down.
sqlite3* durableSqlite();

void BM_Sqlite_AppendAllIndexes(benchmark::State& state) {
  sqlite3* db = durableSqlite();
  sqlite3_stmt* ins = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO objects VALUES(0,?,?,?,?,?,?,?,?,?,?,?,?,?,?)", -1, &ins, nullptr);
  size_t i = 0;
  for (auto _ : state) {
    if (i % kBatch == 0) exec(db, "BEGIN");
    const Row& r = rows()[(i * 7919) % kRecords];
    for (int k = 0; k < 14; ++k) {
      const std::string& v = r.f[static_cast<size_t>(k)];
      sqlite3_bind_text(ins, k + 1, v.c_str(), static_cast<int>(v.size()), SQLITE_STATIC);
    }
    if (sqlite3_step(ins) != SQLITE_DONE) state.SkipWithError("insert failed");
    sqlite3_reset(ins);
    if (++i % kBatch == 0) exec(db, "COMMIT");
  }
  // Only an unfinished batch has a transaction open. After a full one COMMIT would fail, and exec
  // would abort.
  if (i % kBatch != 0) exec(db, "COMMIT");
  sqlite3_finalize(ins);
}
BENCHMARK(BM_Sqlite_AppendAllIndexes);

// ---- One-record changes, each made durable on its own ----------------------------------------
// The engine's change goes through its rollback journal (synced before the first overwrite, the
// files synced, the journal's removal synced); SQLite with the same durability: a rollback
// journal (journal_mode=DELETE) and synchronous=FULL, one transaction per change.

sqlite3* durableSqlite() {
  // Built once and shared by the append and rename benchmarks, so rows added by one are still
  // there for the next. The settings are made before the load, which therefore runs with full
  // durability too.
  static sqlite3* db = [] {
    const std::string p = workDir() + "/durable.sqlite";
    sqlite3* d = nullptr;
    sqlite3_open(p.c_str(), &d);
    exec(d, "PRAGMA journal_mode=DELETE");
    exec(d, "PRAGMA synchronous=FULL");
    loadSqlite(d);
    for (const char* sql : kIndexes) exec(d, sql);
    return d;
  }();
  return db;
}

// A table of its own for the changes, so that the other measurements see the same file.
std::unique_ptr<Table> changeTable(Context& ctx, const char* name) {
  // The copy's .dbf and .mdx must share one base name. Overwriting is needed because the library
  // may run a benchmark several times under the same name. The caller's context has to outlive the
  // returned table.
  const std::string p = workDir() + "/" + name + ".dbf";
  fs::copy_file(indexedTable(), p, fs::copy_options::overwrite_existing);
  fs::copy_file(workDir() + "/VyrData.mdx", workDir() + "/" + name + ".mdx", fs::copy_options::overwrite_existing);
  auto t = d4open(ctx, p);
  i4open(*t);
  return t;
}

// A rename: the record's DNAME1 changes, so its key moves in the DNAME1 tag.
void BM_Xbase_RenameOneRecord(benchmark::State& state) {
  Context ctx = quiet();
  auto t = changeTable(ctx, "rename");
  Field* name = d4field(*t, "DNAME1");
  size_t i = 0;
  for (auto _ : state) {
    // The same stride as in the appends, plus 1 because record numbers start at 1: i = 1 renames
    // record 7920.
    const long r = static_cast<long>((i * 7919) % kRecords) + 1;
    // Brings the whole record into the buffer first, so that d4write puts the fields that were not
    // renamed back unchanged.
    d4go(*t, r);
    // The running number makes each name new, so a key really has to move. No d4changeStart
    // surrounds the write, which makes every rename a change of its own.
    f4assign(*name, "RENAMED " + std::to_string(i++));
    if (d4write(*t, r) != 0) state.SkipWithError("write failed");
  }
  d4close(t);
}
BENCHMARK(BM_Xbase_RenameOneRecord)->Unit(benchmark::kMicrosecond);

void BM_Sqlite_RenameOneRowFull(benchmark::State& state) {
  sqlite3* db = durableSqlite();
  sqlite3_stmt* q = nullptr;
  sqlite3_prepare_v2(db, "UPDATE objects SET dname1 = ? WHERE rowid = ?", -1, &q, nullptr);
  size_t i = 0;
  for (auto _ : state) {
    const std::string v = padded("RENAMED " + std::to_string(i), 20);
    sqlite3_bind_text(q, 1, v.c_str(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    // The rows were inserted in order into a new table, so rowid n is record n and both engines
    // rename the same sequence. i moves on only here, after the text has used it. Without a BEGIN
    // each UPDATE commits by itself.
    sqlite3_bind_int64(q, 2, static_cast<sqlite3_int64>((i++ * 7919) % kRecords) + 1);
    if (sqlite3_step(q) != SQLITE_DONE) state.SkipWithError("update failed");
    sqlite3_reset(q);
  }
  sqlite3_finalize(q);
}
BENCHMARK(BM_Sqlite_RenameOneRowFull)->Unit(benchmark::kMicrosecond);

void BM_Xbase_AppendOneRecordDurable(benchmark::State& state) {
  Context ctx = quiet();
  auto t = changeTable(ctx, "appendone");
  std::vector<Field*> fields;
  for (int i = 1; i <= 14; ++i) fields.push_back(d4fieldJ(*t, i));
  size_t i = 0;
  for (auto _ : state) {
    const Row& r = rows()[(i++ * 7919) % kRecords];
    d4append_start(*t, 1);
    d4blank(*t);
    for (size_t k = 0; k < 14; ++k) f4assign(*fields[k], r.f[k]);
    // Outside any d4changeStart, so this single append carries the full cost of journal and syncs.
    if (d4append(*t) != 0) state.SkipWithError("append failed");
  }
  d4close(t);
}
BENCHMARK(BM_Xbase_AppendOneRecordDurable)->Unit(benchmark::kMicrosecond);

void BM_Sqlite_AppendOneRowFull(benchmark::State& state) {
  sqlite3* db = durableSqlite();
  sqlite3_stmt* ins = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO objects VALUES(0,?,?,?,?,?,?,?,?,?,?,?,?,?,?)", -1, &ins, nullptr);
  size_t i = 0;
  for (auto _ : state) {
    const Row& r = rows()[(i++ * 7919) % kRecords];
    for (int k = 0; k < 14; ++k) {
      const std::string& v = r.f[static_cast<size_t>(k)];
      sqlite3_bind_text(ins, k + 1, v.c_str(), static_cast<int>(v.size()), SQLITE_STATIC);
    }
    // No transaction is open, so SQLite commits and syncs within this step.
    if (sqlite3_step(ins) != SQLITE_DONE) state.SkipWithError("insert failed");
    sqlite3_reset(ins);
  }
  sqlite3_finalize(ins);
}
BENCHMARK(BM_Sqlite_AppendOneRowFull)->Unit(benchmark::kMicrosecond);

// Collects the times to print the ratios after the usual report.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Keeps the time per iteration in nanoseconds under the full reported name, so 2.5 ms is stored
  // as 2.5e6. A later run of the same name replaces the earlier one.
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& r : runs) times_[r.benchmark_name()] = r.GetAdjustedRealTime() * multiplier(r.time_unit);
    ConsoleReporter::ReportRuns(runs);
  }
  // The library calls this after the last benchmark, when all the times are in. The names must
  // match the registered ones exactly: a misspelt one makes its line vanish without a message.
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\nRatios (engine / reference; the goal is <= 1, and <= 3 for reading all records):\n");
    line("read all records by d4go / plain buffered read", "BM_Xbase_ReadAllByGo", "BM_Plain_BufferedRead", 3);
    line("load rows", "BM_Xbase_Load/iterations:3", "BM_Sqlite_Load/iterations:3", 1);
    line("create index (six tags)", "BM_Xbase_CreateIndex/iterations:3", "BM_Sqlite_CreateIndexes/iterations:3", 1);
    line("seek", "BM_Xbase_Seek", "BM_Sqlite_Seek", 1);
    line("seek + 256 skips", "BM_Xbase_SeekSkip256", "BM_Sqlite_SeekScan256", 1);
    line("append in changes of 1000, all tags kept", "BM_Xbase_AppendAllTags", "BM_Sqlite_AppendAllIndexes", 1);
    line("rename one record, durable (journal, synced)", "BM_Xbase_RenameOneRecord", "BM_Sqlite_RenameOneRowFull", 1);
    line("append one record, durable (journal, synced)", "BM_Xbase_AppendOneRecordDurable", "BM_Sqlite_AppendOneRowFull", 1);
  }

 private:
  std::map<std::string, double> times_;
  static double multiplier(benchmark::TimeUnit u) {
    switch (u) {
      case benchmark::kSecond: return 1e9;
      case benchmark::kMillisecond: return 1e6;
      case benchmark::kMicrosecond: return 1e3;
      default: return 1;
    }
  }
  // Prints nothing when either side did not run, as under a --benchmark_filter, or when the
  // reference time is zero. With 4 ms against 2 ms the ratio is 2.00, which is "ok" for a goal of
  // 3 but not for 1. The verdict is only printed and does not affect the exit code.
  void line(const char* what, const std::string& ours, const std::string& theirs, double goal) {
    if (!times_.count(ours) || !times_.count(theirs) || times_[theirs] <= 0) return;
    const double ratio = times_[ours] / times_[theirs];
    std::printf("  %-48s %6.2f  %s\n", what, ratio, ratio <= goal ? "ok" : "SLOWER THAN THE GOAL");
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  // With an error code remove_all reports a failure there instead of throwing, so a failed
  // clean-up does not spoil a finished run.
  std::error_code ec;
  fs::remove_all(workDir(), ec);
  return 0;
}
