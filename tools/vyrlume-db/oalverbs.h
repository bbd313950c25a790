// The OAL verbs of vyrlume-db: the observing log written as an Open Astronomy Log 2.1
// document, and such a document read into the log.
#pragma once

#include <string>
#include <vector>

namespace vyr::dbtool {

// The usage lines of the two verbs.
extern const char* const kOalUsage;

// Runs "oal-export" or "oal-import" with the command line's words (all[0] is the verb).
// Status 0 when done, 1 when the work failed, 2 for arguments it refuses.
int runOalVerb(const std::vector<std::string>& all, const char* argv0);

}  // namespace vyr::dbtool
