#include "chart/catalogloader.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "settings/settings.h"
#include "coord/coordtext.h"
#include "chart/ndxfile.h"
#include "db/tables.h"
#include "db/xbase/xbase.h"
#include "platform/regularfile.h"

namespace vyr::chart {
namespace {

constexpr const char* kIndexFileMissing = "Unable to open file vyrlume.ndx";

std::string absolutePath(const std::string& path) {
  std::error_code ec;
  const std::filesystem::path full = std::filesystem::absolute(path, ec);
  return ec ? path : full.lexically_normal().string();
}

void say(const char* text) {
  std::fputs(text, stdout);
  std::fflush(stdout);
}

// Copies a field's text into a terminated buffer, blank-padded as read. A field of the
// buffer's own width (the usual case) is one fixed-size copy.
template <std::size_t N>
void copyField(char (&to)[N], std::string_view from) {
  if (from.size() == N - 1) {
    std::memcpy(to, from.data(), N - 1);
    to[N - 1] = '\0';
    return;
  }
  const std::size_t n = std::min(from.size(), N - 1);
  std::memcpy(to, from.data(), n);
  std::memset(to + n, 0, N - n);
}

// Copies a field's text without its trailing blanks; the rest of the buffer is NUL.
template <std::size_t N>
void copyTrimmedField(char (&to)[N], std::string_view from) {
  if (from.size() == N - 1) {
    // Most common names are blank or short: find the text's end eight blanks at a time.
    std::size_t n = N - 1;
    constexpr std::uint64_t kEightBlanks = 0x2020202020202020ull;
    for (std::uint64_t word; n >= 8; n -= 8) {
      std::memcpy(&word, from.data() + n - 8, 8);
      if (word != kEightBlanks) break;
    }
    while (n > 0 && from[n - 1] == ' ') --n;
    std::memset(to, 0, N);
    std::memcpy(to, from.data(), n);
    return;
  }
  while (!from.empty() && from.back() == ' ') from.remove_suffix(1);
  copyField(to, from);
}

// The record's fields the catalogue keeps, read in place from the record buffer.
struct RecordView {
  std::string_view name, secondName, commonName, constellation, ra, dec, magnitude, display;
};

// Where a field lies in the record buffer; looked up once per load.
struct FieldSpan {
  std::size_t offset = 0, width = 0;
  std::string_view in(const char* record) const { return std::string_view(record + offset, width); }
};

FieldSpan spanOf(const db::ObjectTable& t, std::size_t field) {
  const xbase::Field* f = t.fields[field];
  return {static_cast<std::size_t>(f->info.offset), static_cast<std::size_t>(f->info.width)};
}

// Fields by their place in ObjectFieldLayout.
constexpr std::size_t kDNAME1 = 0, kDNAME2 = 1, kDCOMON = 2, kDDSPLY = 3, kDCON = 5, kDRA = 6, kDDEC = 7, kDMAG1 = 8;

struct RecordLayout {
  FieldSpan name, secondName, commonName, constellation, ra, dec, magnitude, display;
  explicit RecordLayout(const db::ObjectTable& t)
      : name(spanOf(t, kDNAME1)), secondName(spanOf(t, kDNAME2)), commonName(spanOf(t, kDCOMON)), constellation(spanOf(t, kDCON)),
        ra(spanOf(t, kDRA)), dec(spanOf(t, kDDEC)), magnitude(spanOf(t, kDMAG1)), display(spanOf(t, kDDSPLY)) {}
  RecordView viewOf(const char* rec) const {
    return {name.in(rec), secondName.in(rec), commonName.in(rec), constellation.in(rec), ra.in(rec),
            dec.in(rec),  magnitude.in(rec),  display.in(rec)};
  }
};

// The magnitude texts repeat a great deal across the catalogue ("12.3", " 9.8", blanks), so
// the value of each four-character text is worked out once and remembered for the load.
class MagnitudeMemo {
 public:
  float operator()(std::string_view text) {
    if (text.size() != 4) return static_cast<float>(db::leadingDecimal(text));
    std::uint32_t key;
    std::memcpy(&key, text.data(), 4);
    const std::size_t slot = (key * 2654435761u) >> (32 - kSlotBits);
    if (!used_[slot] || keys_[slot] != key) {
      keys_[slot] = key;
      values_[slot] = static_cast<float>(db::leadingDecimal(text));
      used_[slot] = true;
    }
    return values_[slot];
  }

 private:
  static constexpr int kSlotBits = 10;
  std::uint32_t keys_[1u << kSlotBits] = {};
  float values_[1u << kSlotBits] = {};
  bool used_[1u << kSlotBits] = {};
};

// Fills an entry from the record's field texts (display link and chart position untouched).
void fillEntry(CatalogObject& entry, std::int32_t recordNumber, const RecordView& f, MagnitudeMemo& magnitude) {
  entry.recordNumber = recordNumber;
  copyField(entry.name, f.name);
  copyTrimmedField(entry.commonName, f.commonName);
  copyTrimmedField(entry.secondName, f.secondName);
  copyField(entry.constellation, f.constellation);
  entry.raHours = coord::parseRa(f.ra);
  entry.decDegrees = coord::parseDec(f.dec);
  entry.magnitude = magnitude(f.magnitude.substr(0, 4));
  entry.displayType = f.display.empty() ? ' ' : f.display[0];
}

}  // namespace

CatalogSources catalogSourcesFromSettings() {
  const settings::Settings s = settings::settingsSnapshot();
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
  ctx.readOnly = true;  // the loader only reads: several charts may load one folder at once
  db::ObjectTable table;
  db::ObjectFields texts{};
  ctx.errorCode = 0;
  const int code = db::openObjectTable(ctx, sources.objectTablePath, table, texts);
  static_assert(ObjectFieldLayout[kDNAME1].name == "DNAME1" && ObjectFieldLayout[kDNAME2].name == "DNAME2" && ObjectFieldLayout[kDCOMON].name == "DCOMON" &&
                ObjectFieldLayout[kDDSPLY].name == "DDSPLY" && ObjectFieldLayout[kDCON].name == "DCON" &&
                ObjectFieldLayout[kDRA].name == "DRA" && ObjectFieldLayout[kDDEC].name == "DDEC" &&
                ObjectFieldLayout[kDMAG1].name == "DMAG1");
  if (code != 0) return code;

  const std::int32_t max = cat.Vdat_max.load();
  // With no entries at all there is still one record to test: it goes to a scratch of our own.
  CatalogObject ownScratch{};
  std::int32_t ned = 0;
  std::int32_t r = 1;
  const RecordLayout layout(table);
  MagnitudeMemo magnitude;
  // Record after record while d4go would succeed; d4scan hands each record out where the
  // engine has read it, and the fields the catalogue keeps are read there in place, the
  // same texts loadObjectFields would copy: this loop runs once per object at every start.
  for (const char* rec; r > 0 && (rec = xbase::d4scan(*table.table, r)) != nullptr; ++r) {
    const RecordView record = layout.viewOf(rec);
    // Past the last entry, the last one serves as scratch: a record is tested there and kept
    // only while there is room before it.
    CatalogObject& entry = max <= 0 ? ownScratch
                                    : cat.objects[static_cast<std::size_t>(ned < max ? ned : max - 1)];
    fillEntry(entry, r, record, magnitude);
    if (passesFilter(sources.loadFilter, entry)) ++ned;
  }
  cat.Vdat_ned.store(ned);
  cat.Vdat_fil.store(r - 1);
  const std::int32_t kept = ned < max ? ned : (max > 0 ? max - 1 : 0);
  cat.Vdat_cnt.store(kept, std::memory_order_release);
  db::closeTable(table);
  return 0;
}

bool loadCatalogIndexFile(Catalogue& cat, const std::string& path, std::string* problem) {
  const int fd = openRegularFile(path, kMaxCatalogueIndexBytes, problem);
  if (fd < 0) return false;
  std::FILE* file = ::fdopen(fd, "r");
  if (file == nullptr) {
    if (problem) *problem = std::strerror(errno);
    ::close(fd);
    return false;
  }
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

CatalogLoadStatus catalogLoaderThread(Catalogue& cat, const CatalogSources& sources, std::string* failure) {
  const auto failed = [failure](CatalogLoadStatus status, const std::string& text) {
    if (failure) *failure = text;
    return status;
  };
  constexpr CatalogLoadStatus kAllocFailed = CatalogLoadStatus::AllocationFailed;
  const std::string kAllocText = "Unable to alloc the catalogue buffers";
  switch (allocateCatalogue(cat, sources.objectEntries)) {
    case CatalogueAlloc::Ok: break;
    case CatalogueAlloc::Objects: say("\nUnable to alloc vyrlume.dat"); return failed(kAllocFailed, kAllocText);
    case CatalogueAlloc::Labels: say("\nUnable to alloc vyrlume.ndx"); return failed(kAllocFailed, kAllocText);
    case CatalogueAlloc::Lines: say("\nUnable to alloc vyrlume.lin"); return failed(kAllocFailed, kAllocText);
    case CatalogueAlloc::Boundaries: say("\nUnable to alloc vyrlume.bdy"); return failed(kAllocFailed, kAllocText);
  }
  // Without its object table the sky would be empty, not even the Sun and Moon (they are
  // records of it): the program ends, naming the file and where a good one comes from.
  const std::string tableProblem = regularFileProblem(sources.objectTablePath, kMaxTableBytes);
  const int code = tableProblem.empty() ? loadCatalogObjects(cat, sources) : xbase::e4open;
  if (code != 0) {
    std::printf("VYRDATA_Open=%d\n", code);
    std::fflush(stdout);
    const std::string why = tableProblem.empty() ? "damaged, or locked by another program" : tableProblem;
    return failed(CatalogLoadStatus::TableOpenFailed,
                  "Unable to open the object table " + absolutePath(sources.objectTablePath) + ": " + why +
                      ". ./run provides the shipped one; another table is named by VyrData= in VYRLUME.INI.");
  }
  std::string indexProblem;
  if (!loadCatalogIndexFile(cat, sources.indexFilePath, &indexProblem)) {
    const std::string text =
        std::string(kIndexFileMissing) + ": " + absolutePath(sources.indexFilePath) + ": " + indexProblem;
    // The line has no line end of its own: the next line follows on it.
    std::printf("\n%s", text.c_str());
    std::fflush(stdout);
    return failed(CatalogLoadStatus::IndexFileMissing, text + ". ./run provides the shipped one.");
  }
  printCatalogCounters(cat);
  return CatalogLoadStatus::Loaded;
}

CatalogLoadStatus catalogLoaderThread(std::string* failure) {
  return catalogLoaderThread(catalogue(), catalogSourcesFromSettings(), failure);
}

}  // namespace vyr::chart
