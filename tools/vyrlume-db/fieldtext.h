// A field's value as the export and import verbs of vyrlume-db write and read it: texts in
// UTF-8 without the trailing blanks that pad them, numbers, dates (YYYYMMDD) and logicals
// without any blank.
#pragma once

#include <string>
#include <string_view>

#include "db/xbase/record.h"

namespace vyr::dbtool {

// A value as messages quote it: in double quotes, cut to its first 40 characters (followed by
// "..." and its length in characters) when it is longer.
std::string quotedValue(std::string_view value);

// The value of a field as stored (its width of code page 437 bytes), for a CSV field.
std::string exportValue(const xbase::FieldInfo& field, std::string_view stored);

// What to store for a value read from a CSV field: `stored` gets exactly the field's width.
// False, with the reason in `why`, for a text longer than the field or with a character that
// code page 437 lacks, a number that does not parse or fit, a date that is not one, a logical
// that is not T, F, Y, N or ?.
bool importValue(const xbase::FieldInfo& field, std::string_view value, std::string& stored, std::string& why);

}  // namespace vyr::dbtool
