// What may be stored in each field of VyrData and VyrLogf, so that what is written reads back
// as meant: the same checks guard the detail dialogs before they write, vyrlume-db's import
// before it appends, and vyrlume-db verify over what a table already holds. Each field has a
// label in words, which the dialogs show and every message names.
//
//   if (auto p = vyr::db::checkObjectFields(typed)) refuse(p->field, p->message);
//   // "Right ascension: \"5h36m\" is not a right ascension; type it as HH:MM:SS.T, ..."
//
// Dates: OBDATE keeps its two-digit year ("%y%m%d"); it is read in the window 1950-2049 and
// shown with four digits ("2026-01-10"), and lists order entries by that real date.
//
// Thread: any; no state.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/tables.h"

namespace vyr::db {

// The label in words of each field, in field order (ObjectFieldLayout, LogFieldLayout).
extern const std::array<const char*, kObjectFieldCount> kObjectFieldLabels;
extern const std::array<const char*, kLogFieldCount> kLogFieldLabels;

struct FieldProblem {
  std::size_t field;    // its place in the layout
  std::string message;  // begins with the field's label
};

// The display type of the bodies the program computes; a user's object cannot take it.
inline constexpr char kComputedBodyType = '*';
inline constexpr const char* kDisplayTypes = "0123456789ABCDGOPQX";

// Magnitudes are blank or a number in this range.
inline constexpr double kLowestMagnitude = -30.0;
inline constexpr double kHighestMagnitude = 30.0;

// The first two-digit year of the window: 50 to 99 are 1950-1999, 00 to 49 are 2000-2049.
inline constexpr int kFirstWindowYear = 1950;

// Every problem of an object's texts (trailing blanks trimmed or not). `computedBody`: the
// record is one of the program's own bodies (DDSPLY "*"), whose place and magnitude are
// placeholders it rewrites; without it "*" is refused.
std::vector<FieldProblem> objectFieldProblems(const ObjectFields& fields, bool computedBody = false);
std::vector<FieldProblem> logFieldProblems(const LogFields& fields);
// The first problem, as a dialog reports it.
std::optional<FieldProblem> checkObjectFields(const ObjectFields& fields, bool computedBody = false);
std::optional<FieldProblem> checkLogFields(const LogFields& fields);

// The year of a two-digit OBDATE year in the window.
int windowYear(int twoDigits);

// A typed date ("2026-01-10", "20260110" or the stored "260110"; blank stays blank) as OBDATE.
// False, with the reason, for any other text, a date that does not exist or a year outside
// the window.
bool obdateOf(std::string_view typed, std::string& obdate, std::string& why);
// OBDATE shown with its four-digit year; blank for a blank date; an unreadable text as it is.
std::string shownDate(std::string_view obdate);
// The real date of OBDATE as YYYYMMDD; 0 for a blank or unreadable one (they sort first).
long dateKey(std::string_view obdate);

// Which of the program's tables a table is, by its fields.
enum class TableKind { Other, Objects, Log };
TableKind tableKindOf(const xbase::Table& table);
// The problems of one stored record of such a table (the record's bytes as the engine holds
// them); none for a table of another kind.
std::vector<FieldProblem> storedRecordProblems(const xbase::Table& table, TableKind kind, const char* record);
// The field's name in the table: "DRA".
std::string_view fieldName(TableKind kind, std::size_t field);

}  // namespace vyr::db
