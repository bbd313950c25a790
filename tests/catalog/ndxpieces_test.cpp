// The index file reader's pieces over every kind of line end and block boundary: reading a
// file and reading the same text in memory give what splitting the text one character at a
// time by the piece rule gives.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "chart/ndxfile.h"

namespace vyr::chart {
namespace {

// The rule itself: at most 125 characters, ending at a line feed; "\r\n" counts as "\n".
std::vector<std::string> piecesOf(const std::string& text) {
  std::vector<std::string> out;
  std::string piece;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') c = text[++i];
    piece += c;
    if (c == '\n' || piece.size() == kNdxPieceChars) {
      out.push_back(piece);
      piece.clear();
    }
  }
  if (!piece.empty()) out.push_back(piece);
  return out;
}

struct Loaded {
  Loaded() { allocateCatalogue(cat, 0); }
  Catalogue cat;
};

void expectSame(const Catalogue& a, const Catalogue& b, const char* how) {
  ASSERT_EQ(a.labelCount.load(), b.labelCount.load()) << how;
  ASSERT_EQ(a.lineCount.load(), b.lineCount.load()) << how;
  ASSERT_EQ(a.boundaryCount.load(), b.boundaryCount.load()) << how;
  EXPECT_EQ(std::memcmp(a.labels.get(), b.labels.get(), sizeof(ConstellationLabel) * kLabelCapacity), 0) << how;
  EXPECT_EQ(std::memcmp(a.lines.get(), b.lines.get(), sizeof(CatalogSegment) * kLineCapacity), 0) << how;
  EXPECT_EQ(std::memcmp(a.boundaries.get(), b.boundaries.get(), sizeof(CatalogSegment) * kBoundaryCapacity), 0)
      << how;
}

// Lines of every length around the piece size, with line feeds, carriage returns alone and
// before line feeds, and enough of them that they cross the reader's blocks at many places.
std::string mixedText(unsigned seed) {
  std::mt19937 rng(seed);
  const std::string body = "AND=L B:+-0123456789.  Ursa Major ";
  std::string text;
  while (text.size() < 100000) {
    std::string line = "Tag";
    line += "=LB*"[rng() % 4];
    const std::size_t len = rng() % 4 == 0 ? 100 + rng() % 200 : rng() % 70;
    for (std::size_t i = 0; i < len; ++i) {
      const unsigned r = rng() % 60;
      line += r == 0 ? '\r' : r == 1 ? '\n' : body[rng() % body.size()];
    }
    const unsigned end = rng() % 4;
    text += line + (end == 0 ? "\r\n" : end == 1 ? "\r" : "\n");
  }
  return text;
}

TEST(NdxPieces, FileAndTextReadAsTheRuleSplits) {
  for (unsigned seed : {1u, 2u, 3u, 4u}) {
    const std::string text = mixedText(seed);
    Loaded byRule, fromText, fromFile;
    for (const std::string& p : piecesOf(text)) addNdxPiece(byRule.cat, p);
    readNdxText(text, fromText.cat);
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fwrite(text.data(), 1, text.size(), f), text.size());
    std::rewind(f);
    readNdxFile(f, fromFile.cat);
    std::fclose(f);
    EXPECT_GT(byRule.cat.lineCount.load(), 100);
    expectSame(byRule.cat, fromText.cat, "text");
    expectSame(byRule.cat, fromFile.cat, "file");
  }
}

TEST(NdxPieces, CarriageReturnAtTheVeryEnd) {
  for (const std::string text : {"ABC=Name\r", "ABC=Name\r\r", "ABC=Name\r\n\r"}) {
    Loaded byRule, fromText;
    for (const std::string& p : piecesOf(text)) addNdxPiece(byRule.cat, p);
    readNdxText(text, fromText.cat);
    expectSame(byRule.cat, fromText.cat, "text");
  }
}

}  // namespace
}  // namespace vyr::chart
