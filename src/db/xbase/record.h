// The layout of one field in a record buffer, shared by the data file and the expressions.
#pragma once

#include <string>

namespace vyr::xbase {

struct FieldInfo {
  std::string name;  // upper case, at most 10 characters
  char type = 'C';   // C, N, F, D, L (others are read as text)
  int width = 0;     // characters in the record
  int decimals = 0;
  int offset = 0;    // from the start of the record, after the deletion mark (so >= 1)
};

}  // namespace vyr::xbase
