// A query list line for the tests: kListLineChars blanks with the given texts at their columns.
#pragma once

#include <initializer_list>
#include <string>
#include <utility>

#include "db/querylist.h"

namespace vyr::fixture {

inline std::string listLine(std::initializer_list<std::pair<std::size_t, std::string>> columns) {
  std::string l(db::kListLineChars, ' ');
  for (const auto& [column, text] : columns) l.replace(column, text.size(), text);
  return l;
}

}  // namespace vyr::fixture
