// Code page 437, in which the tables hold their texts, to and from UTF-8, for the export and
// import verbs of vyrlume-db.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vyr::dbtool {

// True when a table's language driver byte (header byte 29) names code page 437, or none.
bool isCodePage437(uint8_t languageDriver);

// A table's text as UTF-8: bytes below 0x80 as they are, the others as the code page has them.
std::string cp437ToUtf8(std::string_view bytes);

// UTF-8 text as code page 437. False when the text is not UTF-8 or holds a character the code
// page has no code for; `bad` then says which ("U+20AC", or "bytes that are not UTF-8").
bool utf8ToCp437(std::string_view utf8, std::string& out, std::string& bad);

}  // namespace vyr::dbtool
