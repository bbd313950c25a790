// The objects the observing log holds an entry of: the OBINDX texts of its entries that are
// not deleted, without trailing blanks, for marking them on a chart.
//
// Thread: any; the log is opened for reading only and shared with other readers.
#pragma once

#include <set>
#include <string>

namespace vyr::db {

// False, with the reason in why, when the log cannot be opened or read.
bool observedObjectNames(const std::string& logTablePath, std::set<std::string>& names, std::string& why);

}  // namespace vyr::db
