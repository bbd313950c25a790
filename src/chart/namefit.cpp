#include "chart/namefit.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <utility>

#include "chart/symbols.h"

namespace vyr::chart {
namespace {

// A body's label clears the largest body figure (radius 5, Saturn's ring 6) by a pel.
constexpr int kBodyClearance = 6;

int rank(const LabelOutcome& l, float brightLimit) {
  switch (l.kind) {
    case LabelKind::kSolarSystem: return 0;
    case LabelKind::kStar: return l.measured && l.magnitude < brightLimit ? 1 : 4;
    case LabelKind::kObject: return l.measured && l.magnitude < brightLimit ? 2 : 4;
    case LabelKind::kConstellation: return 3;
  }
  return 4;
}



// Cuts spaces only: in "M31  " the last other character is at index 2, so 3 characters stay. An
// all-blank text becomes empty, which add() then drops.
std::string_view withoutTrailingBlanks(std::string_view text) {
  const std::size_t end = text.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
}

PelBox shifted(const PelBox& b, int dx, int dy) {
  return {b.left + dx, b.bottom + dy, b.right + dx, b.top + dy};
}

// The shift that brings a box inside the image, when it reaches past an edge by no more
// than its own size (a label beside an object at the edge); nothing for one further out.
std::optional<std::pair<int, int>> inside(const PelBox& b, const PelBox& image) {
  int dx = 0, dy = 0;
  if (b.left < image.left) dx = image.left - b.left;
  if (b.right > image.right) dx = image.right - b.right;
  if (b.bottom < image.bottom) dy = image.bottom - b.bottom;
  if (b.top > image.top) dy = image.top - b.top;
  if (std::abs(dx) > b.right - b.left + 1 || std::abs(dy) > b.top - b.bottom + 1) return std::nullopt;
  const PelBox moved = shifted(b, dx, dy);
  if (moved.left < image.left || moved.right > image.right || moved.bottom < image.bottom || moved.top > image.top)
    return std::nullopt;  // wider or taller than the chart
  return std::pair{dx, dy};
}

// The boxes set so far, filed under the cells of a coarse grid over the image that they
// touch, so that each new label is checked against its neighbours only.
class BoxGrid {
 public:
  // The added cell takes the remainder of the division: a width of 100 gives 100 / 32 + 1 = 4
  // columns. A zero or negative size still gives one cell, which keeps the clamp ranges in
  // forCells valid.
  BoxGrid(int width, int height)
      : columns_(std::max(width, 1) / kCell + 1),
        rows_(std::max(height, 1) / kCell + 1),
        cells_(static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_)) {}

  bool clear(const PelBox& box) {
    bool free = true;
    forCells(box, [&](const std::vector<PelBox>& cell) {
      for (const PelBox& other : cell)
        if (other.intersects(box)) free = false;
    });
    return free;
  }

  void insert(const PelBox& box) {
    forCells(box, [&](std::vector<PelBox>& cell) { cell.push_back(box); });
  }

 private:
  static constexpr int kCell = 32;

  // Clamping files a box that sticks out of the image under the edge cells. Insertion and lookup
  // share this mapping, so boxes that intersect meet in some cell. A box from x = 30 to 70 is
  // stored in columns 0 to 2, and a lookup may test it more than once.
  template <typename F>
  void forCells(const PelBox& box, F f) {
    const int c0 = std::clamp(box.left / kCell, 0, columns_ - 1);
    const int c1 = std::clamp(box.right / kCell, 0, columns_ - 1);
    const int r0 = std::clamp(box.bottom / kCell, 0, rows_ - 1);
    const int r1 = std::clamp(box.top / kCell, 0, rows_ - 1);
    for (int r = r0; r <= r1; ++r)
      for (int c = c0; c <= c1; ++c) f(cells_[static_cast<std::size_t>(r) * columns_ + c]);
  }

  int columns_;
  int rows_;
  std::vector<std::vector<PelBox>> cells_;
};

}  // namespace

float brightLabelMagnitude(float zoomDegrees) {
  return 1.5f + 2.5f * std::log10(100.0f / std::max(zoomDegrees, 0.01f));
}

bool triedBefore(const LabelOutcome& a, const LabelOutcome& b, float brightLimit) {
  const int ra = rank(a, brightLimit), rb = rank(b, brightLimit);
  if (ra != rb) return ra < rb;
  if (a.kind == LabelKind::kConstellation) return false;
  if (a.measured != b.measured) return a.measured;
  return a.magnitude < b.magnitude;
}

bool surveyDesignation(std::string_view text) {
  constexpr std::string_view kSurveys[] = {"HIP ", "HD ", "PGC ", "SAO ", "TYC ", "UGC ", "LDN ", "LBN ", "ESO "};
  for (const std::string_view s : kSurveys)
    if (text.substr(0, s.size()) == s) return true;
  return false;
}

LabelPlacer::LabelPlacer(Canvas& canvas, std::vector<PelBox> keepClear, float zoomDegrees)
    : canvas_(canvas), keepClear_(std::move(keepClear)), brightLimit_(brightLabelMagnitude(zoomDegrees)) {}

void LabelPlacer::add(const LabelOutcome& label, int symbolX, int symbolY) {
  if (label.text.empty()) return;
  entries_.push_back({label, symbolX, symbolY});
}

void LabelPlacer::addSymbolLabel(LabelKind kind, float magnitude, bool measured, int x, int y,
                                 std::string_view text, QRgb colour) {
  LabelOutcome l;
  l.kind = kind;
  l.magnitude = magnitude;
  l.measured = measured;
  l.text = withoutTrailingBlanks(text);
  l.colour = colour;
  l.x = x + kLabelOffsetX;
  l.y = y + kLabelOffsetY;
  add(l, x, y);
}

void LabelPlacer::addConstellationLabel(int x, int y, std::string_view text, QRgb colour) {
  LabelOutcome l;
  l.kind = LabelKind::kConstellation;
  l.text = withoutTrailingBlanks(text);
  l.colour = colour;
  l.x = x;
  l.y = y;
  add(l, x, y);
}

std::vector<LabelOutcome> LabelPlacer::place() {
  std::stable_sort(entries_.begin(), entries_.end(), [this](const Entry& a, const Entry& b) {
    return triedBefore(a.label, b.label, brightLimit_);
  });
  const PelBox image{0, 0, canvas_.width() - 1, canvas_.height() - 1};
  BoxGrid taken(canvas_.width(), canvas_.height());
  for (const PelBox& box : keepClear_) taken.insert(box);
  std::vector<LabelOutcome> outcome;
  outcome.reserve(entries_.size());
  for (Entry& e : entries_) {
    LabelOutcome& l = e.label;
    l.box = canvas_.textBox(l.x, l.y, l.text);
    // Where a body's label may go besides its own place, as shifts of the text's start:
    // to the left of the symbol, and above and below it on either side.
    const int width = l.box.right - l.x;
    const int ascent = l.box.top - l.y + 1;
    const int descent = l.y - l.box.bottom;
    const int left = e.symbolX - kLabelOffsetX - width - l.x;
    const int above = e.symbolY + kBodyClearance + descent - l.y;
    const int below = e.symbolY - kBodyClearance - ascent - l.y;
    const std::pair<int, int> shifts[] = {{0, 0},    {left, 0},   {0, above},
                                          {left, above}, {0, below}, {left, below}};
    const int tries = l.kind == LabelKind::kSolarSystem ? static_cast<int>(std::size(shifts)) : 1;
    for (int i = 0; i < tries && !l.placed; ++i) {
      const PelBox box = shifted(l.box, shifts[i].first, shifts[i].second);
      if (!box.intersects(image)) continue;
      // A label crossing the edge moves inside, beside its object, or is left out.
      const auto in = inside(box, image);
      if (!in) continue;
      const PelBox placed = shifted(box, in->first, in->second);
      if (!taken.clear(placed)) continue;
      l.x += shifts[i].first + in->first;
      l.y += shifts[i].second + in->second;
      l.box = placed;
      l.placed = true;
    }
    if (l.placed) {
      taken.insert(l.box);
      canvas_.text(l.x, l.y, l.text, l.colour);
    }
    outcome.push_back(l);
  }
  return outcome;
}

}  // namespace vyr::chart
