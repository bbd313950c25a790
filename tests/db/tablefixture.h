// Small VyrData and VyrLogf tables made through the engine, in a fresh temporary folder.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <map>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "db/tabletags.h"
#include "db/xbase/xbase.h"
#include "platform/messagebox.h"
#include "support/tempdir.h"

namespace vyr::fixture {

using support::TempDir;

// One record: field name -> text; a "*" key marks it deleted.
using Record = std::map<std::string, std::string>;

// Keeps the layout's order and leaves out the entry named by skip, so a test can build a table
// that lacks one field. A skip that matches no entry leaves the list complete.
template <std::size_t N>
std::vector<xbase::FieldDef> fieldDefs(const std::array<FieldLayout, N>& layout, const char* skip = nullptr) {
  std::vector<xbase::FieldDef> defs;
  for (const FieldLayout& f : layout) {
    if (skip != nullptr && f.name == skip) continue;
    defs.push_back({std::string(f.name), f.type, f.width, 0});
  }
  return defs;
}

// Name, key and filter are copied into strings, so the definitions do not depend on the layout's
// storage.
inline std::vector<xbase::TagDef> tagList(std::span<const TagLayout> tags) {
  std::vector<xbase::TagDef> defs;
  for (const TagLayout& t : tags)
    defs.push_back({std::string(t.name), std::string(t.key), std::string(t.filter), t.unique, t.descending});
  return defs;
}

// Creates a table with the given fields and records; with tags, also its production index.
// Returns false when the engine refused.
inline bool makeTable(const std::string& path, const std::vector<xbase::FieldDef>& fields,
                      const std::vector<Record>& records, std::span<const TagLayout> tags = {}) {
  // This context lives only for the call; a test opens the finished table through a context of its
  // own.
  xbase::Context ctx;
  xbase::code4init(ctx);
  auto table = xbase::d4create(ctx, path, fields);
  if (!table) return false;
  for (const Record& r : records) {
    if (xbase::d4append_start(*table, 0) != 0) return false;
    // Blanking comes before the assignments, so a field the record does not name is stored as
    // blanks.
    xbase::d4blank(*table);
    for (const auto& [name, text] : r) {
      if (name == "*") continue;
      xbase::Field* f = xbase::d4field(*table, name);
      // A misspelt field name fails the whole table instead of silently losing its text.
      if (f == nullptr) return false;
      xbase::f4assign(*f, text);
    }
    // The mark is set before the append, so the record goes into the file already deleted. Only
    // the presence of the "*" key counts, not its text.
    if (r.count("*")) xbase::d4delete(*table);
    if (xbase::d4append(*table) != 0) return false;
  }
  if (!tags.empty()) {
    const auto defs = tagList(tags);
    if (xbase::i4create(*table, defs) == nullptr) return false;
  }
  return xbase::d4close(table) == 0;
}

inline Record object(const std::string& name, char type = '5', const std::string& ra = "01:00:00.0",
                     const std::string& dec = "+10:00:00", const std::string& mag = " 5.0",
                     const std::string& con = "And") {
  return {{"DNAME1", name}, {"DDSPLY", std::string(1, type)}, {"DRA", ra}, {"DDEC", dec},
          {"DMAG1", mag}, {"DCON", con}};
}

// Records the boxes shown (from any thread) and answers them.
class BoxRecorder {
 public:
  explicit BoxRecorder(BoxAnswer warningAnswer = BoxAnswer::Yes) {
    // The handler captures this object's address, which is why the class cannot be copied.
    setMessageBoxHandler([this, warningAnswer](const BoxRequest& r) {
      std::lock_guard<std::mutex> lock(mutex_);
      boxes_.push_back(r);
      switch (r.kind) {
        case BoxKind::Warning: return warningAnswer;
        case BoxKind::Information: return BoxAnswer::Enter;
        default: return BoxAnswer::Ok;
      }
    });
  }
  // The handler is removed before the members it uses are destroyed.
  ~BoxRecorder() { setMessageBoxHandler(nullptr); }
  BoxRecorder(const BoxRecorder&) = delete;
  BoxRecorder& operator=(const BoxRecorder&) = delete;
  // Returns a copy made under the lock, so a caller can walk it while another thread shows a box.
  std::vector<BoxRequest> boxes() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return boxes_;
  }
  // The lock is taken inside boxes(); taking it here as well would lock a non-recursive mutex
  // twice.
  std::vector<std::string> texts() const {
    std::vector<std::string> out;
    for (const BoxRequest& b : boxes()) out.push_back(b.text);
    return out;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<BoxRequest> boxes_;
};

}  // namespace vyr::fixture
