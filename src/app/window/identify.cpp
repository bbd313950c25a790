/*
 * Finds the hits of a double click in up to two passes over the drawn objects, and owns the state
 * that the hooks and the identify list share. That state is handed out by reference without a
 * lock.
 */
#include "app/window/identify.h"

namespace vyr::app {

std::vector<std::int32_t> collectIdentifyHits(std::span<const DrawnObject> drawn, std::int32_t pointX,
                                              std::int32_t pointY) {
  std::vector<std::int32_t> hits;
  for (const DrawnObject& object : drawn) {
    const std::int64_t dx = std::int64_t{pointX} - object.x;
    const std::int64_t dy = std::int64_t{pointY} - object.y;
    // Whole pels: a difference of 2 gives 4 and passes, 3 gives 9 and fails.
    if (dx * dx < 5 && dy * dy < 5) {
      hits.push_back(object.catalogueIndex);
      if (hits.size() == kMaxIdentifyHits) break;
    }
  }
  // Nothing right under the pointer: the nearest object around it, if one is close.
  if (hits.empty()) {
    // 64 + 1, so an object exactly 8 pels away passes the strict comparison, while a later one at
    // the same distance does not replace the first.
    std::int64_t best = std::int64_t{kNearestObjectPels} * kNearestObjectPels + 1;
    for (const DrawnObject& object : drawn) {
      const std::int64_t dx = std::int64_t{pointX} - object.x;
      const std::int64_t dy = std::int64_t{pointY} - object.y;
      if (dx * dx + dy * dy < best) {
        best = dx * dx + dy * dy;
        hits.assign(1, object.catalogueIndex);
      }
    }
  }
  return hits;
}

IdentifyHooks& identifyHooks() {
  static IdentifyHooks hooks;
  return hooks;
}

bool& identifyListOpen() {
  static bool open = false;
  return open;
}

std::vector<chart::DrawnOrbitMark>& identifyOrbitMarks() {
  static std::vector<chart::DrawnOrbitMark> marks;
  return marks;
}

std::vector<std::int32_t>& identifyHits() {
  static std::vector<std::int32_t> hits;
  return hits;
}

}  // namespace vyr::app
