// The engine context: settings and the error code, one per using thread.
#pragma once

#include <string>

#include "db/xbase/fileio.h"

namespace vyr::xbase {

struct Context {
  // 0, or the last failure (errors.h). The program clears it before an open and reads it after.
  int errorCode = 0;
  // What failed, in words, for diagnostics (file name, expression and position ...).
  std::string errorText;
  // A note about a table that opened with a repair, e.g. a record count that did not match
  // the file length, or a pack that was cut off and finished. Empty when there was nothing
  // to say; d4open clears it.
  std::string notice;
  // Records the header of the table opened last counts but its file does not hold (a file cut
  // short): the table opened with the ones there. 0 when every counted record is there.
  long missingRecords = 0;

  bool autoOpen = false;         // open the production index together with the table
  bool accessExclusive = true;   // refuse a second open of a file (this or another process)
  // Open tables and indexes for reading only: then other readers may have them open at the
  // same time (a shared lock), while a writer's exclusive open is refused, and refuses them.
  bool readOnly = false;
  bool replaceIndex = true;      // creating an index file replaces an existing one
  bool reportToStdout = true;    // the engine's own error reports go to standard output

  // Records a failure and returns the code.
  int fail(int code, const std::string& text);
  // Adds to the notice (and reports it where reports go).
  void note(const std::string& text);
  // The lock that opens take under these settings.
  File::Lock lockMode() const;
};

// Resets a context to the settings the program uses: index not opened with the table,
// exclusive opens for reading and writing, index creation replaces an existing file.
void code4init(Context& ctx);

}  // namespace vyr::xbase
