#include "chart/catalogloader.h"

#include <cstdio>
#include <cstring>

#include "app/settings/settings.h"
#include "chart/coordtext.h"
#include "chart/ndxfile.h"
#include "db/tables.h"
#include "db/xbase/xbase.h"

namespace vyr::chart {
namespace {

void say(const char* text) {
  std::fputs(text, stdout);
  std::fflush(stdout);
}

template <std::size_t N>
void copyText(char (&to)[N], const char* from) {
  std::memset(to, 0, N);
  std::memcpy(to, from, strnlen(from, N - 1));
}

// Fills an entry from the record's field texts (display link and chart position untouched).
void fillEntry(CatalogObject& entry, std::int32_t recordNumber, const db::ObjectFields& f) {
  entry.recordNumber = recordNumber;
  copyText(entry.name, f.DNAME1);
  copyText(entry.commonName, f.DCOMON);
  trimBlanks(entry.commonName);
  copyText(entry.constellation, f.DCON);
  entry.raHours = parseRa(std::string_view(f.DRA, strnlen(f.DRA, sizeof f.DRA)));
  entry.decDegrees = parseDec(std::string_view(f.DDEC, strnlen(f.DDEC, sizeof f.DDEC)));
  entry.magnitude = static_cast<float>(db::leadingDecimal(std::string_view(f.DMAG1, strnlen(f.DMAG1, 4))));
  entry.displayType = f.DDSPLY[0];
}

}  // namespace

CatalogSources catalogSourcesFromSettings() {
  const app::Settings& s = app::settings();
  CatalogSources src;
  src.objectTablePath = s.objectTablePath;
  src.indexFilePath = s.catalogueIndexPath;
  src.loadFilter = s.loadFilter;
  src.objectEntries = s.objectBuffers;
  return src;
}

int loadCatalogObjects(Catalogue& cat, const CatalogSources& sources) {
  xbase::Context ctx;
  xbase::code4init(ctx);
  db::ObjectTable table;
  db::ObjectFields texts{};
  ctx.errorCode = 0;
  const int code = db::openObjectTable(ctx, sources.objectTablePath, table, texts);
  if (code != 0) return code;

  const std::int32_t max = cat.Vdat_max.load();
  // With no entries at all there is still one record to test: it goes to a scratch of our own.
  CatalogObject ownScratch{};
  std::int32_t ned = 0;
  std::int32_t r = 1;
  for (; r > 0 && xbase::d4go(*table.table, r) == 0; ++r) {
    db::loadObjectFields(table, texts);
    // Past the last entry, the last one serves as scratch: a record is tested there and kept
    // only while there is room before it.
    CatalogObject& entry = max <= 0 ? ownScratch
                                    : cat.objects[static_cast<std::size_t>(ned < max ? ned : max - 1)];
    fillEntry(entry, r, texts);
    if (passesFilter(sources.loadFilter, entry)) ++ned;
  }
  cat.Vdat_ned.store(ned);
  cat.Vdat_fil.store(r - 1);
  const std::int32_t kept = ned < max ? ned : (max > 0 ? max - 1 : 0);
  cat.Vdat_cnt.store(kept, std::memory_order_release);
  db::closeTable(table);
  return 0;
}

bool loadCatalogIndexFile(Catalogue& cat, const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "r");
  if (file == nullptr) return false;
  readNdxFile(file, cat);
  std::fclose(file);
  return true;
}

void printCatalogCounters(const Catalogue& cat) {
  std::printf("Vdat_max=%ld\n", static_cast<long>(cat.Vdat_max.load()));
  std::printf("Vdat_fil=%ld\n", static_cast<long>(cat.Vdat_fil.load()));
  std::printf("Vdat_ned=%ld\n", static_cast<long>(cat.Vdat_ned.load()));
  std::printf("Vdat_cnt=%ld\n", static_cast<long>(cat.Vdat_cnt.load()));
  std::printf("Vndx_cnt=%ld\n", static_cast<long>(cat.Vndx_cnt.load()));
  std::printf("Vlin_cnt=%ld\n", static_cast<long>(cat.Vlin_cnt.load()));
  std::printf("Vbdy_cnt=%ld\n", static_cast<long>(cat.Vbdy_cnt.load()));
  std::fflush(stdout);
}

CatalogLoadStatus catalogLoaderThread(Catalogue& cat, const CatalogSources& sources) {
  switch (allocateCatalogue(cat, sources.objectEntries)) {
    case CatalogueAlloc::Ok: break;
    case CatalogueAlloc::Objects: say("\nUnable to alloc vyrlume.dat"); return CatalogLoadStatus::AllocationFailed;
    case CatalogueAlloc::Labels: say("\nUnable to alloc vyrlume.ndx"); return CatalogLoadStatus::AllocationFailed;
    case CatalogueAlloc::Lines: say("\nUnable to alloc vyrlume.lin"); return CatalogLoadStatus::AllocationFailed;
    case CatalogueAlloc::Boundaries: say("\nUnable to alloc vyrlume.bdy"); return CatalogLoadStatus::AllocationFailed;
  }
  const int code = loadCatalogObjects(cat, sources);
  if (code != 0) {
    std::printf("VYRDATA_Open=%d\n", code);
    std::fflush(stdout);
    return CatalogLoadStatus::TableOpenFailed;
  }
  if (!loadCatalogIndexFile(cat, sources.indexFilePath)) {
    say("\nUnable to open file vyrlume.ndx");
    return CatalogLoadStatus::IndexFileMissing;
  }
  printCatalogCounters(cat);
  return CatalogLoadStatus::Loaded;
}

CatalogLoadStatus catalogLoaderThread() { return catalogLoaderThread(catalogue(), catalogSourcesFromSettings()); }

}  // namespace vyr::chart
