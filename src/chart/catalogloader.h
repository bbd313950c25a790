// CatalogLoaderThread: fills the catalogue once at start from the object table (every record
// that passes the load filter) and from "vyrlume.ndx" (labels, figure lines, boundaries),
// then writes the seven counter lines and ends. The steps also run synchronously, for the
// command-line chart tool and the tests.
//
//   vyr::chart::CatalogSources src = vyr::chart::catalogSourcesFromSettings();
//   std::thread loader([&] { status = vyr::chart::catalogLoaderThread(vyr::chart::catalogue(), src); });
//   loader.join();
//   if (vyr::chart::endsProgram(status)) std::exit(vyr::chart::kCatalogFailureExitStatus);
//
// Thread: CatalogLoaderThread, alone on the object table (DatabaseOpenThread starts only
// after it has ended). PlotThread may read the buffers meanwhile (see catalog.h).
#pragma once

#include <cstdint>
#include <string>

#include "chart/catalog.h"
#include "db/objectfilter.h"

namespace vyr::chart {

struct CatalogSources {
  std::string objectTablePath;  // "VyrData"
  std::string indexFilePath;    // ProgramDirectory + "vyrlume.ndx"
  settings::ObjectFilter loadFilter;  // "LoadFilter"
  std::int32_t objectEntries = 0;  // "Objects" (Vdat_max)
};

CatalogSources catalogSourcesFromSettings();

enum class CatalogLoadStatus {
  Loaded,             // all read; the seven counter lines written
  TableOpenFailed,    // "VYRDATA_Open=%d": the loader ended early, empty catalogue; the program must end with status 1
  AllocationFailed,   // "Unable to alloc vyrlume.*": the program must end with status 1
  IndexFileMissing,   // "Unable to open file vyrlume.ndx": the program must end with status 1
};

// The exit status the program ends with when endsProgram() says so. Every failure ends it:
// without its object table the sky would be empty (the Sun, Moon and planets are records of it).
inline constexpr int kCatalogFailureExitStatus = 1;
inline bool endsProgram(CatalogLoadStatus s) { return s != CatalogLoadStatus::Loaded; }

// The whole loader, in order: engine context, the four buffers, the object table, the index
// file, the counter lines. Messages go to standard output. The program-wide loader runs it
// on catalogue(); a Catalogue of one's own may be loaded the same way (its buffers must not
// have been allocated yet).
// A failure leaves what the program tells the user in its error box in *failure: the file's
// full path, the reason, and where a good one comes from. The object table, vyrlume.ndx are
// read only as regular files of a sensible size (a FIFO or a device gets that message).
CatalogLoadStatus catalogLoaderThread(Catalogue& cat, const CatalogSources& sources, std::string* failure = nullptr);
CatalogLoadStatus catalogLoaderThread(std::string* failure = nullptr);

// The single steps, for those who need one of them.
// Reads every record of an open object table into the object buffer under the load filter,
// with the scratch-entry rule; sets Vdat_ned, Vdat_fil and Vdat_cnt. Returns 0 or the code of
// the failed open.
int loadCatalogObjects(Catalogue& cat, const CatalogSources& sources);
// Reads "vyrlume.ndx"; false (the reason in *problem) when it cannot be opened or is no
// regular file of at most kMaxCatalogueIndexBytes.
bool loadCatalogIndexFile(Catalogue& cat, const std::string& path, std::string* problem = nullptr);
// "Vdat_max=..." to "Vbdy_cnt=...", one line each.
void printCatalogCounters(const Catalogue& cat);

}  // namespace vyr::chart
