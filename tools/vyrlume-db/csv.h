// Comma-separated values as RFC 4180 writes them, for the export and import verbs of
// vyrlume-db: rows end with CR LF; a field that holds a comma, a double quote, a line break or
// a blank at either end is set in double quotes, with its double quotes doubled.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vyr::dbtool {

// One row, with its line end.
std::string csvRow(const std::vector<std::string>& fields);

struct CsvRow {
  long number = 0;  // 1 for the first row (the header), as a spreadsheet counts them
  std::vector<std::string> fields;
};

// Every row of `text`. Rows may end with CR LF or LF alone, the last one with nothing; empty
// lines and a UTF-8 byte order mark at the start are passed over. False, with the row and the
// reason in `error`, at a quote that is never closed or text after a closing quote.
bool parseCsv(std::string_view text, std::vector<CsvRow>& rows, std::string& error);

}  // namespace vyr::dbtool
