// The code page a table holds its texts in, named by its header's language driver byte, and
// the conversions between those bytes and UTF-8 (and Qt's text, which takes UTF-8). The
// shipped tables are in code page 437; the detail dialogs and vyrlume-db's export and import
// all go through these, so a text reads back as it was typed whoever wrote it.
//
//   std::string bytes, bad;
//   if (!vyr::db::fromUtf8("Très", bytes, bad, CodePage::Cp437)) refuse(bad);  // "Tr\x8As"
//
// Thread: any; no state.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vyr::xbase {
class Table;
}

namespace vyr::db {

enum class CodePage {
  Cp437,    // the dBASE U.S. and western European OEM drivers, and a byte that names none
  Cp1252,   // the Windows ANSI drivers
  Unknown,  // another code page: only ASCII is read and written
};

// The code page of a language driver byte (header byte 29); 0 names none and is taken as
// 437, the engine's own.
CodePage codePageOf(std::uint8_t languageDriver);
CodePage codePageOf(const xbase::Table& table);
// "code page 437", "code page 1252", "an unknown code page".
const char* codePageName(CodePage page);

// Stored bytes as UTF-8: bytes below 0x80 as they are, the others as the code page has them
// (U+FFFD where it has none).
std::string toUtf8(std::string_view bytes, CodePage page = CodePage::Cp437);

// UTF-8 text as stored bytes. False when the text is not UTF-8 or holds a character the code
// page has no code for; `bad` then says which ("U+20AC", or "bytes that are not UTF-8").
bool fromUtf8(std::string_view utf8, std::string& out, std::string& bad, CodePage page = CodePage::Cp437);

}  // namespace vyr::db
