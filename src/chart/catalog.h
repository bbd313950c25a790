// The in-memory catalogue the chart draws from: the object buffer filled from the object
// table, and the label, figure-line and boundary buffers filled from "vyrlume.ndx". The
// buffers are allocated once at start (catalogloader.h) and never released; their counters
// carry the short names the Buffers dialog and the start-up diagnostics show.
//
//   const vyr::chart::Catalogue& cat = vyr::chart::catalogue();
//   for (std::int32_t i = 0; i < cat.Vdat_cnt.load(); ++i) draw(cat.objects[i]);
//
// Threads: CatalogLoaderThread fills the buffers and publishes each counter after the entry
// it counts is complete (a release store), so PlotThread may read entries 0 to counter - 1
// at any time. After loading, the plot thread writes display links, chart positions and the
// solar-system places, and the object detail dialog (main thread) changes single objects.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "db/objectfilter.h"

namespace vyr::chart {

inline constexpr std::int32_t kLabelCapacity = 100;
inline constexpr std::int32_t kLineCapacity = 1000;
inline constexpr std::int32_t kBoundaryCapacity = 2000;

inline constexpr std::size_t kObjectNameSize = 19;        // DNAME1 (18) + NUL
inline constexpr std::size_t kObjectCommonNameSize = 26;  // DCOMON (25) + NUL
inline constexpr std::size_t kObjectConstellationSize = 4;  // DCON (3) + NUL

// The display type a deleted object is given: none of the known types, so no filter passes it.
inline constexpr char kDeletedDisplayType = '\x10';

// One object of the catalogue. A plain record (all zero is a valid empty entry), so the
// buffer can be allocated zero-filled in one block.
struct CatalogObject {
  // Entry n of the display list of the last chart: the n-th object drawn. Only entries 0 to
  // drawn-count - 1 are meaningful; the link of entry n says nothing about entry n itself.
  CatalogObject* displayLink;
  std::int32_t recordNumber;              // in VyrData, 1 and up
  char name[kObjectNameSize];             // DNAME1 as read, blank-padded to 18
  char commonName[kObjectCommonNameSize]; // DCOMON without trailing blanks; may be empty
  char secondName[kObjectNameSize];       // DNAME2 without trailing blanks; may be empty
  char constellation[kObjectConstellationSize];  // DCON (three characters)
  float raHours;                          // from DRA
  float decDegrees;                       // from DDEC, north positive
  float magnitude;                        // first four characters of DMAG1; 0 when blank
  char displayType;                       // first character of DDSPLY: 0-9 * A B C D G O P Q X
  std::int32_t chartX, chartY;            // pels of the last chart; 0 when not drawn
};

struct ConstellationLabel {
  char tag[4];            // columns 0-2 of its line; kept, not used by the chart
  char name[20];          // the text drawn, at most 18 characters
  float raHours, decDegrees;                  // normal position
  float mirroredRaHours, mirroredDecDegrees;  // position while the chart is flipped horizontally
};

// A constellation figure line or boundary segment.
struct CatalogSegment {
  char tag[4];  // columns 0-2 of its line; not used by the chart
  float raHours1, decDegrees1;
  float raHours2, decDegrees2;
};

struct FreeDeleter {
  void operator()(void* p) const;
};

// The four buffers and their counters (32-bit signed, all 0 until the loader sets them).
struct Catalogue {
  std::unique_ptr<CatalogObject[], FreeDeleter> objects;
  std::unique_ptr<ConstellationLabel[], FreeDeleter> labels;
  std::unique_ptr<CatalogSegment[], FreeDeleter> lines;
  std::unique_ptr<CatalogSegment[], FreeDeleter> boundaries;

  std::atomic<std::int32_t> Vdat_max{0};  // object entries allocated
  std::atomic<std::int32_t> Vdat_fil{0};  // object-table records read (the last record number)
  std::atomic<std::int32_t> Vdat_ned{0};  // records that passed the load filter; may exceed Vdat_max
  std::atomic<std::int32_t> Vdat_cnt{0};  // objects kept: entries 0 to Vdat_cnt - 1
  std::atomic<std::int32_t> Vndx_cnt{0};  // labels in use
  std::atomic<std::int32_t> Vlin_cnt{0};  // figure lines in use
  std::atomic<std::int32_t> Vbdy_cnt{0};  // boundary segments in use
};

// The program-wide catalogue.
Catalogue& catalogue();

// Which buffer failed to allocate, if any.
enum class CatalogueAlloc { Ok, Objects, Labels, Lines, Boundaries };

// Allocates the four buffers zero-filled, in the order objects, labels, lines, boundaries,
// and sets Vdat_max. A negative object count is taken as 0. Stops at the first failure.
CatalogueAlloc allocateCatalogue(Catalogue& cat, std::int32_t objectEntries);

// The first kept object (entries 0 to Vdat_cnt - 1, in order) with that record number, or null.
CatalogObject* findCatalogObject(Catalogue& cat, std::int32_t recordNumber);

// The filter test on the five values of an object the test reads.
inline bool passesFilter(const settings::ObjectFilter& filter, const CatalogObject& object) {
  return db::passesFilter(filter,
                          std::string_view(object.constellation, sizeof object.constellation),
                          object.raHours, object.decDegrees, object.magnitude, object.displayType);
}

}  // namespace vyr::chart
