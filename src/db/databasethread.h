// DatabaseOpenThread: opens the object and log tables for the rest of the run, reports what
// failed to open, and serves the requests posted to its queue (workerQueues().database):
//   1331 / 1332  purge VyrData / VyrLogf: records marked deleted are removed, indexes rebuilt
//                (the purge renumber hook learns the new record numbers of VyrData)
//   1341 / 1342  reindex VyrData / VyrLogf
//   UM_QUERY     fill the query list (through the filler installed with setQueryListFiller)
//   UM_QUIT      close both tables and end
// Requests are posted with DatabaseBusy set; the thread clears it when a purge or reindex is
// done. It is started with DatabaseBusy set too, and clears it once both tables are open, so
// that no dialog uses a table while it is being opened.
//
//   std::thread db([] { vyr::db::databaseOpenThread(); });   // after the loader has ended
//   vyr::workerQueues().database.post(vyr::MSG_REINDEX_VYRDATA);
//
// Thread: the body runs on its own thread; the table handles it opens (tables.h) are used by
// the main thread's dialogs too, kept apart by the busy marks.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "db/xbase/xbase.h"

#include "platform/msgqueue.h"

namespace vyr::db {

struct DatabasePaths {
  std::string objectTable;  // VyrData.dbf
  std::string logTable;     // VyrLogf.dbf
};

// The table files named by the settings.
DatabasePaths databasePathsFromSettings();

// The thread body with the settings' tables, publishing its queue in workerQueues().database.
void databaseOpenThread();
// The same for given files and queue slot (tests, tools).
void databaseOpenThread(const DatabasePaths& paths, QueueSlot& slot);

// What UM_QUERY runs on the database thread; without one the request is ignored.
void setQueryListFiller(std::function<void()> filler);

// Packing VyrData renumbers its records. After a purge has packed it (its index rebuilt with
// it), the hook gets the new number of every old record (index: the old number; 0 for a
// removed record, and at index 0), on the database thread, before the result is shown.
using PurgeRenumberHook = std::function<void(const std::vector<std::int32_t>& newNumbers)>;
void setPurgeRenumberHook(PurgeRenumberHook hook);

// The new number each record of the table will have once the records marked deleted are
// packed away (the hook's argument).
std::vector<std::int32_t> numbersAfterPack(xbase::Table& table);

}  // namespace vyr::db
