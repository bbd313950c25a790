/*
 * Turns lists of field texts into CSV lines, and CSV text back into numbered rows. No state is
 * kept between calls: the writer returns one finished line, and the reader goes through the text
 * once with a single position that moves past each field, comma and line end. Fields are handled
 * as plain bytes, so their type and code page are left to the callers.
 */
#include "csv.h"

namespace vyr::dbtool {

std::string csvRow(const std::vector<std::string>& fields) {
  std::string row;
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) row += ',';
    const std::string& f = fields[i];
    const bool quote = f.find_first_of(",\"\r\n") != std::string::npos ||
                       (!f.empty() && (f.front() == ' ' || f.back() == ' '));
    if (!quote) {
      row += f;
      continue;
    }
    row += '"';
    for (const char c : f) {
      if (c == '"') row += '"';
      row += c;
    }
    row += '"';
  }
  return row + "\r\n";
}

bool parseCsv(std::string_view text, std::vector<CsvRow>& rows, std::string& error) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  rows.clear();
  size_t at = 0;
  long number = 0;
  while (at < text.size()) {
    ++number;
    if (text[at] == '\n' || text.substr(at, 2) == "\r\n") {  // an empty line
      at += text[at] == '\n' ? 1 : 2;
      continue;
    }
    CsvRow row;
    row.number = number;
    for (;;) {
      std::string field;
      if (at < text.size() && text[at] == '"') {
        ++at;
        for (;;) {
          if (at >= text.size()) {
            error = "row " + std::to_string(number) + ": a quoted field is not closed";
            return false;
          }
          if (text[at] == '"') {
            if (at + 1 < text.size() && text[at + 1] == '"') {
              field += '"';
              at += 2;
              continue;
            }
            ++at;
            break;
          }
          field += text[at++];
        }
        if (at < text.size() && text[at] != ',' && text[at] != '\n' && text.substr(at, 2) != "\r\n") {
          error = "row " + std::to_string(number) + ": text after the closing quote of field " +
                  std::to_string(row.fields.size() + 1);
          return false;
        }
      } else {
        // A CR without an LF after it does not end the field and stays in its text.
        while (at < text.size() && text[at] != ',' && text[at] != '\n' && text.substr(at, 2) != "\r\n")
          field += text[at++];
      }
      row.fields.push_back(std::move(field));
      if (at < text.size() && text[at] == ',') {
        ++at;
        continue;
      }
      // The position is now at the end of the text, at LF or at CR LF, hence 0, 1 or 2.
      at += at >= text.size() ? 0 : text[at] == '\n' ? 1 : 2;
      break;
    }
    rows.push_back(std::move(row));
  }
  return true;
}

}  // namespace vyr::dbtool
