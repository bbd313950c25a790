// Helpers for the engine tests: scratch folders, small tables, file bytes.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "db/tabletags.h"
#include "db/xbase/verify.h"
#include "db/xbase/xbase.h"
#include "support/tempdir.h"

namespace xbtest {

namespace fs = std::filesystem;
using namespace vyr::xbase;

// A fresh folder under the system's temporary folder, removed at the end of the test.
class ScratchDir : public vyr::support::TempDir {
 public:
  ScratchDir() : TempDir("xbase-test") {}
  std::string path(const std::string& name) const { return file(name); }
  // Removes everything in the folder (for a test that starts over in it).
  void empty() const {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(TempDir::path(), ec)) fs::remove_all(e.path(), ec);
  }
  // The names in the folder, sorted.
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(TempDir::path(), ec)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
};

inline std::vector<uint8_t> readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline std::string samplePath(const std::string& name) {
  return std::string(VYR_SOURCE_DIR) + "/tests/db/xbase/samples/" + name;
}

inline uint32_t le32At(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}
inline uint16_t le16At(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}
inline void put32At(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

inline std::vector<FieldDef> objectFieldDefs() {
  std::vector<FieldDef> defs;
  for (const auto& f : vyr::ObjectFieldLayout) defs.push_back({std::string(f.name), f.type, f.width, 0});
  return defs;
}

inline std::vector<FieldDef> logFieldDefs() {
  std::vector<FieldDef> defs;
  for (const auto& f : vyr::LogFieldLayout) defs.push_back({std::string(f.name), f.type, f.width, 0});
  return defs;
}

template <typename Tags>
std::vector<TagDef> tagDefsOf(const Tags& tags) {
  std::vector<TagDef> defs;
  for (const auto& t : tags)
    defs.push_back({std::string(t.name), std::string(t.key), std::string(t.filter), t.unique, t.descending});
  return defs;
}
inline std::vector<TagDef> objectTagDefs() { return tagDefsOf(vyr::ObjectTags); }
inline std::vector<TagDef> logTagDefs() { return tagDefsOf(vyr::LogTags); }

// Context for tests: quiet on standard output.
inline Context quietContext() {
  Context ctx;
  code4init(ctx);
  ctx.reportToStdout = false;
  return ctx;
}

// Appends one record whose fields take the texts in order.
inline int appendRecord(Table& t, const std::vector<std::string>& texts, bool deleted = false) {
  int rc = d4append_start(t, 1);
  if (rc != 0) return rc;
  d4blank(t);
  for (size_t i = 0; i < texts.size(); ++i) f4assign(*d4fieldJ(t, static_cast<int>(i) + 1), texts[i]);
  if (deleted) d4delete(t);
  return d4append(t);
}

// Every tag of the open index agrees with the records.
inline void expectVerified(Table& t) {
  ASSERT_NE(t.index(), nullptr);
  for (const auto& c : verifyIndex(t)) {
    EXPECT_EQ(c.problems, 0) << "tag " << c.tag << ": " << (c.details.empty() ? "" : c.details.front());
  }
}

// The record numbers of a tag in tag order.
inline std::vector<long> walkRecnos(Table& t, const std::string& tagName) {
  std::vector<long> out;
  Tag* tag = d4tag(t, tagName);
  if (!tag) return out;
  tag->index->forEach(*tag, [&](const uint8_t*, long r) {
    out.push_back(r);
    return true;
  });
  return out;
}

}  // namespace xbtest
