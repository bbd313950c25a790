// The catalogue index file "vyrlume.ndx": fixed-column text, one record per line, with
// constellation labels ("="), figure lines ("L") and boundary segments ("B").
//
//   columns  0-2 tag | 3 kind | 4-22 label name (its last character is dropped) | 23 unused
//           24-33 RA of point 1 | 34-42 Dec of point 1 | 43-52 RA of point 2 | 53-61 Dec of point 2
//
// The file is read as text (a carriage return before a line feed is dropped) in pieces of at
// most 125 characters, the line feed included: a longer line is read as several pieces, and
// each piece is classified like a line of its own. Columns beyond the end of a piece read as
// empty and give 0; any other kind character (comments, headings) makes the piece ignored.
//
// Thread: CatalogLoaderThread (or any single thread loading a Catalogue of its own).
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "chart/catalog.h"

namespace vyr::chart {

inline constexpr std::size_t kNdxPieceChars = 125;

enum class NdxKind { Label, FigureLine, Boundary, Ignored };

// The kind of one piece, by its column 3.
NdxKind ndxKindOf(std::string_view piece);
// The fields of one piece (as read, line feed included when it has one).
ConstellationLabel ndxLabelFrom(std::string_view piece);
CatalogSegment ndxSegmentFrom(std::string_view piece);

// Adds one piece to the catalogue's label, line or boundary buffer when it is of that kind and
// the buffer has room; the counter is advanced after the entry is complete. The buffers must
// have been allocated.
void addNdxPiece(Catalogue& cat, std::string_view piece);

// Reads a whole opened file, piece by piece, into the catalogue.
void readNdxFile(std::FILE* file, Catalogue& cat);
// The same for text already in memory (tests and the fuzz target).
void readNdxText(std::string_view text, Catalogue& cat);

}  // namespace vyr::chart
