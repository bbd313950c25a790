#include "chart/ndxfile.h"

#include <algorithm>
#include <cstring>

#include "coord/coordtext.h"

namespace vyr::chart {
namespace {

constexpr std::size_t kKindColumn = 3;
constexpr std::size_t kNameColumn = 4, kNameWidth = 19;
constexpr std::size_t kRa1Column = 24, kDec1Column = 34, kRa2Column = 43, kDec2Column = 53;

// Columns [from, from + width) of a piece; what lies past its end reads as empty.
std::string_view columns(std::string_view piece, std::size_t from, std::size_t width) {
  if (from >= piece.size()) return {};
  return piece.substr(from, width);
}

void copyTag(std::string_view piece, char (&tag)[4]) {
  std::memset(tag, 0, sizeof tag);
  const std::string_view t = columns(piece, 0, 3);
  if (!t.empty()) std::memcpy(tag, t.data(), t.size());
}

// Splits the input into pieces of at most 125 characters, ending each at a line feed;
// "\r\n" reads as "\n". Refill is a callable returning the next chunk of the input, empty at
// its end. A piece that lies wholly in the chunk and holds no carriage return (nearly every
// line) is handed over in place; the rest is gathered byte by byte.
template <typename Refill>
void forEachPiece(Refill refill, Catalogue& cat) {
  std::string_view chunk;
  std::size_t at = 0;
  auto next = [&]() -> int {
    if (at == chunk.size()) {
      chunk = refill();
      at = 0;
      if (chunk.empty()) return EOF;
    }
    return static_cast<unsigned char>(chunk[at++]);
  };
  char piece[kNdxPieceChars];
  int pending = EOF;  // a byte read ahead after a carriage return
  for (;;) {
    if (pending == EOF && at < chunk.size()) {
      const char* p = chunk.data() + at;
      const std::size_t span = std::min(chunk.size() - at, kNdxPieceChars);
      const auto* lf = static_cast<const char*>(std::memchr(p, '\n', span));
      const std::size_t len = lf != nullptr ? static_cast<std::size_t>(lf - p) + 1 : span;
      if ((lf != nullptr || span == kNdxPieceChars) && std::memchr(p, '\r', len) == nullptr) {
        at += len;
        addNdxPiece(cat, std::string_view(p, len));
        continue;
      }
    }
    std::size_t n = 0;
    while (n < kNdxPieceChars) {
      int c = pending != EOF ? pending : next();
      pending = EOF;
      if (c == EOF) break;
      if (c == '\r') {
        const int after = next();
        if (after == '\n') c = '\n';
        else pending = after;
      }
      piece[n++] = static_cast<char>(c);
      if (c == '\n') break;
    }
    if (n == 0) return;  // a read that returns nothing ends the file
    addNdxPiece(cat, std::string_view(piece, n));
  }
}

}  // namespace

NdxKind ndxKindOf(std::string_view piece) {
  if (piece.size() <= kKindColumn) return NdxKind::Ignored;
  switch (piece[kKindColumn]) {
    case '=': return NdxKind::Label;
    case 'L': return NdxKind::FigureLine;
    case 'B': return NdxKind::Boundary;
    default: return NdxKind::Ignored;
  }
}

ConstellationLabel ndxLabelFrom(std::string_view piece) {
  ConstellationLabel label{};
  copyTag(piece, label.tag);
  std::string_view name = columns(piece, kNameColumn, kNameWidth);
  // What stands in the name columns loses its last character: the line end of a short line,
  // or the 19th column of a full one.
  if (!name.empty()) name.remove_suffix(1);
  if (!name.empty()) std::memcpy(label.name, name.data(), name.size());
  label.raHours = coord::parseRa(columns(piece, kRa1Column, coord::kRaTextChars));
  label.decDegrees = coord::parseDec(columns(piece, kDec1Column, coord::kDecTextChars));
  label.mirroredRaHours = coord::parseRa(columns(piece, kRa2Column, coord::kRaTextChars));
  label.mirroredDecDegrees = coord::parseDec(columns(piece, kDec2Column, coord::kDecTextChars));
  return label;
}

CatalogSegment ndxSegmentFrom(std::string_view piece) {
  CatalogSegment seg{};
  copyTag(piece, seg.tag);
  seg.raHours1 = coord::parseRa(columns(piece, kRa1Column, coord::kRaTextChars));
  seg.decDegrees1 = coord::parseDec(columns(piece, kDec1Column, coord::kDecTextChars));
  seg.raHours2 = coord::parseRa(columns(piece, kRa2Column, coord::kRaTextChars));
  seg.decDegrees2 = coord::parseDec(columns(piece, kDec2Column, coord::kDecTextChars));
  return seg;
}

void addNdxPiece(Catalogue& cat, std::string_view piece) {
  switch (ndxKindOf(piece)) {
    case NdxKind::Label: {
      const std::int32_t n = cat.labelCount.load(std::memory_order_relaxed);
      if (n >= kLabelCapacity || !cat.labels) return;
      cat.labels[static_cast<std::size_t>(n)] = ndxLabelFrom(piece);
      cat.labelCount.store(n + 1, std::memory_order_release);
      return;
    }
    case NdxKind::FigureLine: {
      const std::int32_t n = cat.lineCount.load(std::memory_order_relaxed);
      if (n >= kLineCapacity || !cat.lines) return;
      cat.lines[static_cast<std::size_t>(n)] = ndxSegmentFrom(piece);
      cat.lineCount.store(n + 1, std::memory_order_release);
      return;
    }
    case NdxKind::Boundary: {
      const std::int32_t n = cat.boundaryCount.load(std::memory_order_relaxed);
      if (n >= kBoundaryCapacity || !cat.boundaries) return;
      cat.boundaries[static_cast<std::size_t>(n)] = ndxSegmentFrom(piece);
      cat.boundaryCount.store(n + 1, std::memory_order_release);
      return;
    }
    case NdxKind::Ignored:
      return;
  }
}

void readNdxFile(std::FILE* file, Catalogue& cat) {
  if (file == nullptr) return;
  // Read in blocks: one call per block rather than one per character.
  char block[16384];
  forEachPiece([&] { return std::string_view(block, std::fread(block, 1, sizeof block, file)); }, cat);
}

void readNdxText(std::string_view text, Catalogue& cat) {
  bool given = false;
  forEachPiece(
      [&] {
        if (given) return std::string_view();
        given = true;
        return text;
      },
      cat);
}

}  // namespace vyr::chart
