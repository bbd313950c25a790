// Checks a table's header against its file, and a tag against its table: every record whose filter holds is in the tag exactly once
// with the key its expression gives, the keys are in tag order, every separator is the highest
// key below it, and no other record is there. For a unique tag each distinct key of the
// records under the filter is there once. Another writer's coding of the same key (a number
// with fewer digits, its own key for a blank date) is a note, not a problem.
#pragma once

#include <string>
#include <vector>

#include "db/xbase/xbase.h"

namespace vyr::xbase {

// What a check found: problems (faults to repair) and notes (worth knowing, no fault), each
// counted and the first few in words.
struct Findings {
  long problems = 0;
  std::vector<std::string> details;
  long noteCount = 0;
  std::vector<std::string> notes;
};

struct TagCheck : Findings {
  std::string tag;
  long keys = 0;       // entries in the tag
  long expected = 0;   // records (unique tags: distinct keys) that belong in it
  int error = 0;       // an engine error that stopped the walk, or 0
  std::vector<uint32_t> freePages;  // the index's free list
  std::string freeListDamage;       // where the free list goes wrong, or empty
};

// The data file's header against the file: the record count it gives against the records the
// file holds, and its length against its field list.
Findings verifyTable(const Table& table);
// A tag against its table (above), and also: no page of its tree is in the index's free list,
// it holds no record number above the header's count, and it could be made again from its
// definition (its reason when not).
TagCheck verifyTag(Table& table, Tag& tag);
// Every tag of the table's open index, in index order.
std::vector<TagCheck> verifyIndex(Table& table);

}  // namespace vyr::xbase
