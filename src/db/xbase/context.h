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
  // Lock the tables: shared between the opens (readers, and writers between their changes),
  // exclusive for the moment of each change, so that readers never see half of one.
  bool accessExclusive = true;
  // Open tables and indexes for reading only (a shared lock: any number of readers, and a
  // writer between its changes).
  bool readOnly = false;
  // Hold each table exclusively from open to close (for maintenance that must be alone with
  // it); another open of the table is refused meanwhile.
  bool holdExclusive = false;
  // How long an open or a change waits for another program's lock before it gives up with
  // "in use by another program", in milliseconds.
  int lockWaitMs = 2000;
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
// tables locked (shared, exclusive for each change), index creation replaces an existing file.
void code4init(Context& ctx);

}  // namespace vyr::xbase
