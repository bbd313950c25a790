// The object filter: a window in right ascension and declination, an optional constellation
// and magnitude limit, and a switch with an optional magnitude limit for each of the eleven
// object types. Three program-wide filters of this form exist (load, display, query); each is
// kept in the profile as the 161-byte record below, so that byte layout is a file format.
//
//   vyr::settings::ObjectFilter f;                               // the defaults: everything passes
//   bool drawn = vyr::db::passesFilter(f, "UMa", 11.0f, 56.0f, 2.3f, '2');
//
// Record layout (little-endian integers and floats; texts NUL-terminated and zero-filled):
//   offset size  field
//      0    3    right-ascension low, text (up to 2 characters)        "00"
//      3    2    right-ascension low, int16, hours                      0
//      5    3    right-ascension high, text                             "24"
//      8    2    right-ascension high, int16, hours                     24
//     10    4    declination low, text (up to 3 characters)             "-90"
//     14    2    declination low, int16, degrees                        -90
//     16    4    declination high, text                                 "+90"
//     20    2    declination high, int16, degrees                       90
//     22    4    constellation, text (up to 3 characters)               ""
//     26    5    magnitude limit, text (up to 4 characters)             ""
//     31    4    magnitude limit, float32                               99.9
//     35   11    type group Stars (0-9)          a group is: switch int16 at +0 (nonzero on),
//     46   16    type group Solar System (*)     text of 5 bytes at +2, float32 at +7; the
//     62..150    groups A B C D G O P Q X        solar-system group alone has a 10-byte text
//                (11 bytes each)                 (up to 9 characters), so its float is at +12
//
// Thread: any; no state. The record itself is the settings' (settings/objectfilter.h).
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "settings/objectfilter.h"

namespace vyr::db {

using settings::ObjectFilter;
using settings::TypeGroup;
using settings::kTypeGroupCount;

// The type group of a display type character, or -1 for a character that no filter passes.
int typeGroupOf(char displayType);

// The test of one object against a filter, in this order; the first failing step rejects:
// right ascension window (ends included, no wrap past 24 h), declination window, constellation
// (exact, letter case included) when the filter names one, the overall magnitude limit when its
// text is not empty (equal passes), and the type group: unknown types fail, a switched-off group
// fails, and a group with a limit text rejects magnitudes above its limit.
// raHours in hours, decDegrees in degrees north positive.
bool passesFilter(const ObjectFilter& filter, std::string_view constellation, float raHours,
                  float decDegrees, float magnitude, char displayType);

// The usual leading-number reading of a typed text: leading blanks skipped, an optional sign,
// then digits (and for decimals a point, more digits and an optional exponent); reading stops
// at the first character that does not fit, and no number gives 0. Locale-independent.
long leadingInteger(std::string_view text);
double leadingDecimal(std::string_view text);

// The texts of the filter dialog's entries and the states of its check boxes, as the dialog
// shows them: the bridge between the record and the widgets, kept free of the window system.
struct FilterEntries {
  std::string raLow, raHigh, decLow, decHigh, constellation, magnitude;
  std::array<bool, kTypeGroupCount> groupOn{};
  std::array<std::string, kTypeGroupCount> groupMag{};
};

// Dialog fill: the record's texts (the constellation after trimBlanks) and switches.
FilterEntries filterEntriesFrom(const ObjectFilter& filter);
// Dialog read: every text trimmed of trailing blanks and cut to its field's characters, each
// number derived from its text (empty texts give 0, 24, -90, 90 and 99.9); nothing is
// range-checked.
ObjectFilter filterFromEntries(const FilterEntries& entries);

}  // namespace vyr::db
