// Small text helpers both file formats use: upper case, a file's base name, and today's date
// as the headers stamp it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vyr::xbase {

// `s` in upper case (ASCII letters only: names of fields, tags and files).
std::string upperCase(std::string_view s);
// The file name without its folder and its extension ("data/VyrData.dbf" -> "VyrData").
std::string baseName(const std::string& path);
// Today's local date as the headers hold it: years since 1900, month, day (3 bytes at `p`).
// The local time is looked up at most once a minute, since every change stamps a header.
void stampDate(uint8_t* p);

}  // namespace vyr::xbase
