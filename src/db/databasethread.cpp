#include "db/databasethread.h"

#include <cstdio>
#include <filesystem>
#include <mutex>
#include <span>
#include <vector>

#include "settings/settings.h"
#include "db/busymarks.h"
#include "db/tables.h"
#include "db/tabletags.h"
#include "db/xbase/mdx.h"
#include "db/xbase/xbase.h"
#include "platform/messagebox.h"
#include "platform/messages.h"
#include "platform/regularfile.h"
#include "platform/toolpath.h"
#include "platform/workers.h"

namespace vyr::db {
namespace {

std::mutex fillerMutex;
std::function<void()>& queryListFiller() {
  static std::function<void()> filler;
  return filler;
}
PurgeRenumberHook& purgeRenumberHook() {
  static PurgeRenumberHook hook;
  return hook;
}

void purgeRenumbered(const std::vector<std::int32_t>& newNumbers) {
  PurgeRenumberHook hook;
  {
    std::lock_guard<std::mutex> lock(fillerMutex);
    hook = purgeRenumberHook();
  }
  if (hook) hook(newNumbers);
}

// The names a table goes by in its messages.
struct TableNames {
  const char* base;  // "VyrData"
  const char* dbf;   // "VyrData.dbf"
  const char* mdx;   // "VyrData.mdx"
};
constexpr TableNames kObjectNames{"VyrData", "VyrData.dbf", "VyrData.mdx"};
constexpr TableNames kLogNames{"VyrLogf", "VyrLogf.dbf", "VyrLogf.mdx"};

void reportTableOpen(int code, const TableNames& n) {
  if (code == 0) return;
  if (code == xbase::e4open) {
    errorBox(std::string(n.dbf) + " - Open error - Select \" Database/Filenames\" and restart Vyrlume");
  } else {
    errorBox(std::string(n.dbf) + " -  Undermined Open Error");
    std::printf("%s = %d\n", n.dbf, code);
    std::fflush(stdout);
  }
}

// A table whose file is shorter than its header says opens with the records that are there;
// the user is told, since the rest of the sky (or of the log) is missing until it is repaired.
void reportShortTable(const xbase::Context& ctx, const std::string& path) {
  if (ctx.missingRecords <= 0) return;
  errorBox(path + " is damaged: " + std::to_string(ctx.missingRecords) +
           " of the records its header counts are missing. Run \"" + toolPath("vyrlume-db") + " verify " + path +
           "\" to check it.");
}

void reportIndexOpen(int code, const TableNames& n) {
  if (code == 0) return;
  if (code == xbase::e4open) {
    errorBox(std::string(n.mdx) + " - Open error - Select \" Database/Reindex Data Files/" + n.base +
             "\" to build indexes and continue");
  } else {
    errorBox(std::string(n.mdx) + " -  Undermined Open Error");
    std::printf("%s = %d\n", n.mdx, code);
    std::fflush(stdout);
  }
}

// True when each tag holds as many keys as the table has records its filter admits, and no
// key of a record past the header's count. An index made for another state of the table (the
// shipped index put beside a table the user added to, or a table cut short) opens without
// complaint, but a seek then misses records or finds ones that are not there. One pass over
// the records (read ahead, as the catalogue loader reads them) and one over the index pages:
// every start can afford it; "vyrlume-db verify" checks each key against its record.
bool indexMatchesTable(xbase::Table& table) {
  const auto& tags = table.index()->tags();
  const long records = xbase::d4recCount(table);
  std::vector<long> admitted(tags.size(), 0);
  for (long r = 1; r <= records; ++r) {
    const char* rec = xbase::d4scan(table, r);
    if (rec == nullptr) return false;
    const xbase::RecordView view{rec, r};
    for (std::size_t t = 0; t < tags.size(); ++t)
      if (tags[t]->passes(view)) ++admitted[t];
  }
  for (std::size_t t = 0; t < tags.size(); ++t) {
    xbase::Tag& tag = *tags[t];
    long keys = 0;
    bool outside = false;
    const int rc = tag.index->forEach(tag, [&](const std::uint8_t*, long recno) {
      ++keys;
      outside = recno < 1 || recno > records;
      return !outside;
    });
    if (rc != 0 || outside) return false;
    // A unique tag holds one key of the records that share it.
    if (tag.unique ? keys > admitted[t] : keys != admitted[t]) return false;
  }
  return true;
}

// Opens the production index; one that does not match its table is closed again and treated
// as a missing one, so the user is offered the reindex as for a missing file.
template <std::size_t N>
void openIndex(xbase::Context& ctx, OpenTable<N>& t, const TableNames& names) {
  // The index file as the engine will look for it: only a regular file is opened (a FIFO
  // would block the thread); anything else counts as missing.
  const std::filesystem::path mdx = std::filesystem::path(t.table->path()).replace_extension(".mdx");
  std::error_code ec;
  if (std::filesystem::exists(mdx, ec) && !regularFileProblem(mdx.string(), kMaxTableBytes).empty()) {
    reportIndexOpen(xbase::e4open, names);
    return;
  }
  ctx.errorCode = 0;
  t.index = xbase::i4open(*t.table);
  int code = ctx.errorCode;
  if (t.index == nullptr && code == 0) code = xbase::e4index;
  if (t.index != nullptr && !indexMatchesTable(*t.table)) {
    xbase::i4close(*t.table);
    t.index = nullptr;
    errorBox(std::string(names.mdx) + " does not match " + names.dbf +
             " (its tags do not hold the table's records) - Select \" Database/Reindex Data Files/" + names.base +
             "\" to build indexes and continue");
    return;
  }
  reportIndexOpen(code, names);
}

// Makes the production index anew from the tag list. The old index is closed first, but its
// file stays until the new one is renamed over it: a crash leaves the one or the other.
template <std::size_t N>
int createIndex(xbase::Context& ctx, OpenTable<N>& t, const std::vector<xbase::TagDef>& tags) {
  if (t.index != nullptr) xbase::i4close(*t.table);
  ctx.errorCode = 0;
  t.index = xbase::i4create(*t.table, tags);
  const int code = ctx.errorCode;
  return t.index == nullptr && code == 0 ? xbase::e4index : code;
}

// Removes the records marked deleted and leaves the table with an index from the tag list.
// The pack rebuilds an open index together with the table and replaces both in one step, so
// that whatever a crash cuts off, the next open finds the two describing the same records,
// of before or of after the pack (journal.h). The index must therefore be there, and be the
// tag list's, before the pack: one that failed to open or holds other tags is made first.
template <std::size_t N>
int purge(xbase::Context& ctx, OpenTable<N>& t, const std::vector<xbase::TagDef>& tags, const TableNames& names,
          const std::function<void()>& packed) {
  if (t.index == nullptr || t.index->tagDefs() != tags) {
    const int code = createIndex(ctx, t, tags);
    // Not packed without an index: no index file would follow the new record numbers.
    if (code != 0) return code;
  }
  ctx.errorCode = 0;
  const int packCode = xbase::d4pack(*t.table);
  t.index = t.table->index();  // the pack's rebuilt index, or the old one if it failed early
  if (packCode == 0) {
    if (packed) packed();
    return 0;
  }
  // The table is left as it was (or, when the pack was cut off between its decision and its
  // renames, closed, and the next open finishes it); the indexes are still rebuilt for it.
  std::printf("%s = %d\n", names.dbf, packCode);
  std::fflush(stdout);
  return createIndex(ctx, t, tags);
}

// Purge or reindex, with the result shown as the menu command's box.
template <std::size_t N>
void rebuild(xbase::Context& ctx, OpenTable<N>& t, const std::vector<xbase::TagDef>& tags,
             const TableNames& names, bool pack, const std::function<void()>& packed = {}) {
  int code = 0;
  if (!t.isOpen()) {
    // The table failed to open at start (and was reported then); nothing to rebuild.
    code = xbase::e4param;
  } else {
    code = pack ? purge(ctx, t, tags, names, packed) : createIndex(ctx, t, tags);
  }
  if (code != 0) {
    errorBox(std::string("An error occured rebuilding ") + names.base + " indexes");
    std::printf("%s = %d\n", names.mdx, code);
    std::fflush(stdout);
  } else {
    informationBox(pack ? "Purge Deleted Records" : "Reindex Data Files",
                   std::string("Your ") + names.base + " indexes have been successfully rebuilt and loaded.");
  }
  DatabaseBusy.store(false);
}

}  // namespace

DatabasePaths databasePathsFromSettings() {
  const settings::Settings s = settings::settingsSnapshot();
  return {s.objectTablePath, s.logTablePath};
}

void setQueryListFiller(std::function<void()> filler) {
  std::lock_guard<std::mutex> lock(fillerMutex);
  queryListFiller() = std::move(filler);
}

void setPurgeRenumberHook(PurgeRenumberHook hook) {
  std::lock_guard<std::mutex> lock(fillerMutex);
  purgeRenumberHook() = std::move(hook);
}

std::vector<std::int32_t> numbersAfterPack(xbase::Table& table) {
  const long count = xbase::d4recCount(table);
  std::vector<std::int32_t> numbers(static_cast<std::size_t>(count) + 1, 0);
  std::int32_t kept = 0;
  for (long r = 1; r <= count; ++r) {
    const char* record = xbase::d4scan(table, r);
    if (record == nullptr) break;  // unreadable from here on: those records lose their numbers
    if (record[0] != '*') numbers[static_cast<std::size_t>(r)] = ++kept;
  }
  return numbers;
}

void databaseOpenThread() { databaseOpenThread(databasePathsFromSettings(), workerQueues().database); }

void databaseOpenThread(const DatabasePaths& paths, QueueSlot& slot) {
  MessageQueue queue;
  QueueSlotGuard published(slot, queue);

  xbase::Context ctx;
  xbase::code4init(ctx);

  ObjectTable& objects = objectTable();
  LogTable& log = logTable();

  ctx.errorCode = 0;
  const int objectCode = openObjectTable(ctx, paths.objectTable);
  reportTableOpen(objectCode, kObjectNames);
  if (objectCode == 0) {
    reportShortTable(ctx, paths.objectTable);
    openIndex(ctx, objects, kObjectNames);
  }

  ctx.errorCode = 0;
  const int logCode = openLogTable(ctx, paths.logTable);
  reportTableOpen(logCode, kLogNames);
  ctx.errorCode = 0;
  if (logCode == 0) {
    reportShortTable(ctx, paths.logTable);
    openIndex(ctx, log, kLogNames);
  }

  // The starter set DatabaseBusy so that no dialog reached for the tables while they were
  // being opened; they are open (or reported) now.
  DatabaseBusy = false;

  const std::vector<xbase::TagDef> objectTags = tagDefs(ObjectTags);
  const std::vector<xbase::TagDef> logTags = tagDefs(LogTags);

  for (int msg; (msg = queue.get()) != UM_QUIT;) {
    switch (msg) {
      case MSG_PURGE_VYRDATA: {
        const std::vector<std::int32_t> numbers =
            objects.isOpen() ? numbersAfterPack(*objects.table) : std::vector<std::int32_t>{};
        rebuild(ctx, objects, objectTags, kObjectNames, true, [&numbers] { purgeRenumbered(numbers); });
        break;
      }
      case MSG_PURGE_VYRLOGF: rebuild(ctx, log, logTags, kLogNames, true); break;
      case MSG_REINDEX_VYRDATA: rebuild(ctx, objects, objectTags, kObjectNames, false); break;
      case MSG_REINDEX_VYRLOGF: rebuild(ctx, log, logTags, kLogNames, false); break;
      case UM_QUERY: {
        std::function<void()> filler;
        {
          std::lock_guard<std::mutex> lock(fillerMutex);
          filler = queryListFiller();
        }
        if (filler) filler();
        break;
      }
      default: break;  // nothing else is posted here; an unknown number is dropped
    }
  }

  closeTable(objects);
  closeTable(log);
}

}  // namespace vyr::db
