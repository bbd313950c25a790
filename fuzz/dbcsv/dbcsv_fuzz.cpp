// Fuzz target: the CSV reader of vyrlume-db's import. Any bytes as a CSV file: every row read,
// every field converted for a text, a number, a date and a logical field (UTF-8 to code page
// 437 included); nothing may crash, loop or read out of bounds, and what is stored always has
// the field's width.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "csv.h"
#include "fieldtext.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vyr;
  static const xbase::FieldInfo fields[] = {
      {"NAME", 'C', 18, 0, 1}, {"AMOUNT", 'N', 10, 2, 19}, {"WHEN", 'D', 8, 0, 29}, {"OK", 'L', 1, 0, 37}};
  std::vector<dbtool::CsvRow> rows;
  std::string error;
  if (!dbtool::parseCsv(std::string_view(reinterpret_cast<const char*>(data), size), rows, error)) return 0;
  for (const auto& row : rows) {
    for (size_t i = 0; i < row.fields.size(); ++i) {
      const auto& field = fields[i % 4];
      std::string stored, why;
      if (dbtool::importValue(field, row.fields[i], db::CodePage::Cp437, stored, why) && stored.size() != static_cast<size_t>(field.width))
        std::abort();
      dbtool::exportValue(field, row.fields[i], db::CodePage::Cp437);
    }
  }
  return 0;
}
