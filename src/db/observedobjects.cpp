/*
 * Goes through the observing log by record number, not through a tag, and gathers the distinct
 * names of the entries not marked deleted. Names are added to the caller's set, which is not
 * cleared first; a read that fails midway leaves those found so far in it.
 */
#include "db/observedobjects.h"

#include "db/xbase/mdx.h"
#include "db/xbase/xbase.h"

namespace vyr::db {

bool observedObjectNames(const std::string& logTablePath, std::set<std::string>& names, std::string& why) {
  xbase::Context ctx;
  xbase::code4init(ctx);
  ctx.reportToStdout = false;
  ctx.readOnly = true;
  auto log = xbase::d4open(ctx, logTablePath);
  if (!log) {
    why = "the observing log " + logTablePath + " cannot be opened";
    return false;
  }
  xbase::Field* index = xbase::d4field(*log, "OBINDX");
  const long count = xbase::d4recCount(*log);
  bool ok = index != nullptr;
  for (long r = 1; ok && r <= count; ++r) {
    if (xbase::d4go(*log, r) != 0) {
      why = "the observing log " + logTablePath + " cannot be read at entry " + std::to_string(r);
      ok = false;
      break;
    }
    if (xbase::d4deleted(*log)) continue;
    // An entry with a blank OBINDX trims to nothing and adds no name.
    std::string name(xbase::f4str(*index));
    while (!name.empty() && name.back() == ' ') name.pop_back();
    if (!name.empty()) names.insert(name);
  }
  if (!index) why = "the observing log " + logTablePath + " has no OBINDX field";
  xbase::d4close(log);
  return ok;
}

}  // namespace vyr::db
