// The object filter: a window in right ascension and declination, an optional constellation
// and magnitude limit, and a switch with an optional magnitude limit for each of the eleven
// object types. Three program-wide filters of this form exist (load, display, query); each is
// kept in the profile as the 161-byte record below, so that byte layout is a file format.
//
//   vyr::settings::ObjectFilter f;                               // the defaults: everything passes
//   bool drawn = vyr::db::passesFilter(f, "UMa", 11.0f, 56.0f, 2.3f, '2');
//
// The record's byte layout: settings/objectfilter.h (ObjectFilterLayout).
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
