// The identify double click: which drawn objects lie under the pointer, and the hooks that
// give the last chart's display list and open the identify list.
//
// An object is a hit when (pointer x - object x)^2 < 5 and (pointer y - object y)^2 < 5, that
// is within 2 pels in each direction. Hits are collected in drawing order, at most 256. When
// there is none, the one nearest the pointer within 8 pels is the hit (the first drawn of
// equally near ones).
//
// The comets and minor planets of the orbit table that the chart drew are hits as well: their
// references are negative (orbitReference), into the marks the display list was read with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "chart/orbitbodies.h"

namespace vyr::app {

inline constexpr std::size_t kMaxIdentifyHits = 256;
inline constexpr int kNearestObjectPels = 8;

// The reference of the k-th orbit body of identifyOrbitMarks(): -1 for the first, -2 ...
constexpr std::int32_t orbitReference(std::size_t k) { return -1 - static_cast<std::int32_t>(k); }
// The orbit body a reference stands for, none for a catalogue index.
constexpr std::optional<std::size_t> orbitOfReference(std::int32_t reference) {
  if (reference >= 0) return std::nullopt;
  return static_cast<std::size_t>(-1 - static_cast<std::int64_t>(reference));
}

// One object the last chart drew: its chart position (pels, origin at the lower left) and a
// reference the identify list understands (an index into the catalogue, or orbitReference).
struct DrawnObject {
  std::int32_t x;
  std::int32_t y;
  std::int32_t catalogueIndex;
};

// pointX, pointY in chart pels (origin at the lower left).
std::vector<std::int32_t> collectIdentifyHits(std::span<const DrawnObject> drawn, std::int32_t pointX,
                                              std::int32_t pointY);

struct IdentifyHooks {
  // Called with the PLOT mutex held: the objects the last chart drew, in drawing order.
  std::function<std::vector<DrawnObject>()> displayList;
  // Marks the point and opens the identify list (dialog 2290) for the hits. Returns false when
  // the list could not be created (the caller then reports it and clears IdentifyListOpen).
  // The list clears identifyListOpen() itself when it is destroyed.
  std::function<bool(const std::vector<std::int32_t>& hits, std::int32_t pointX, std::int32_t pointY)> openList;
};

IdentifyHooks& identifyHooks();

// True while the identify list is open (main thread).
bool& identifyListOpen();

// The latest hits, for the identify list to read.
std::vector<std::int32_t>& identifyHits();

// The orbit bodies of the chart the display list was last read from, which the negative
// references index (main thread; the display list hook writes it).
std::vector<chart::DrawnOrbitMark>& identifyOrbitMarks();

}  // namespace vyr::app
