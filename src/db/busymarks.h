// The five program-wide busy marks that keep the database thread and the dialogs from using
// the tables at the same time, and keep the dialogs of one query in order. Each starts
// cleared. They are atomics because the database thread clears DatabaseBusy while the main
// thread tests it; no lock guards the tables themselves.
#pragma once

#include <atomic>

namespace vyr::db {

// Purge, reindex, the list fill or a detail dialog is using the tables.
inline std::atomic<bool> DatabaseBusy{false};
// A selection list from the Query dialog is open.
inline std::atomic<bool> QueryListOpen{false};
// A list is being filled or has a detail dialog open over it.
inline std::atomic<bool> ListBusy{false};
// A log detail dialog is open (or the query that may open one is being filled).
inline std::atomic<bool> LogDetailOpen{false};
// The open log detail dialog appended its record when it opened; its Exit writes it back.
inline std::atomic<bool> NewLogEntry{false};

}  // namespace vyr::db
