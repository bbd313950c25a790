// Random "vyrlume.ndx" files: every piece is classified and read by the column rules; the
// counters never pass their capacities and every label name stays terminated.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "chart/ndxfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vyr::chart::Catalogue cat;
  if (vyr::chart::allocateCatalogue(cat, 0) != vyr::chart::CatalogueAlloc::Ok) return 0;
  vyr::chart::readNdxText(std::string_view(reinterpret_cast<const char*>(data), size), cat);
  if (cat.labelCount > vyr::chart::kLabelCapacity || cat.lineCount > vyr::chart::kLineCapacity ||
      cat.boundaryCount > vyr::chart::kBoundaryCapacity)
    std::abort();
  for (std::int32_t i = 0; i < cat.labelCount; ++i) {
    if (memchr(cat.labels[i].name, '\0', sizeof cat.labels[i].name) == nullptr) std::abort();
    if (memchr(cat.labels[i].tag, '\0', sizeof cat.labels[i].tag) == nullptr) std::abort();
  }
  return 0;
}
