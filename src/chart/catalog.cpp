/*
 * Owns the program-wide catalogue, gives it zero-filled buffers and finds kept objects by record
 * number. Allocation comes first, then loading; until the loader publishes an object count, a
 * search finds nothing.
 */
#include "chart/catalog.h"

#include <cstdlib>

namespace vyr::chart {

// The buffers come from calloc, so they must go back through free, not delete[].
void FreeDeleter::operator()(void* p) const { std::free(p); }

Catalogue& catalogue() {
  static Catalogue cat;
  return cat;
}

namespace {

// Zero-filled in one block: the pages of a large object buffer are only committed once used,
// and calloc refuses a count whose byte size would overflow.
template <typename T>
bool allocateZeroed(std::unique_ptr<T[], FreeDeleter>& out, std::int32_t count) {
  // A count of 0 still asks for one entry: calloc may return null for zero, which would read as a
  // failed allocation.
  const std::size_t n = count > 0 ? static_cast<std::size_t>(count) : 1;
  out.reset(static_cast<T*>(std::calloc(n, sizeof(T))));
  return out != nullptr;
}

}  // namespace

CatalogueAlloc allocateCatalogue(Catalogue& cat, std::int32_t objectEntries) {
  if (objectEntries < 0) objectEntries = 0;
  // Zeroed before the buffers are replaced, so after a failure part way no count in use refers to
  // old entries.
  for (auto* counter : {&cat.objectsAllocated, &cat.recordsRead, &cat.recordsPassed, &cat.objectCount, &cat.labelCount,
                        &cat.lineCount, &cat.boundaryCount})
    counter->store(0);
  if (!allocateZeroed(cat.objects, objectEntries)) return CatalogueAlloc::Objects;
  cat.objectsAllocated.store(objectEntries);
  if (!allocateZeroed(cat.labels, kLabelCapacity)) return CatalogueAlloc::Labels;
  if (!allocateZeroed(cat.lines, kLineCapacity)) return CatalogueAlloc::Lines;
  if (!allocateZeroed(cat.boundaries, kBoundaryCapacity)) return CatalogueAlloc::Boundaries;
  return CatalogueAlloc::Ok;
}

CatalogObject* findCatalogObject(Catalogue& cat, std::int32_t recordNumber) {
  // The acquire pairs with the loader's release store, so entries below count are seen complete.
  const std::int32_t count = cat.objectCount.load(std::memory_order_acquire);
  for (std::int32_t i = 0; i < count; ++i) {
    if (cat.objects[static_cast<std::size_t>(i)].recordNumber == recordNumber)
      return &cat.objects[static_cast<std::size_t>(i)];
  }
  return nullptr;
}

}  // namespace vyr::chart
