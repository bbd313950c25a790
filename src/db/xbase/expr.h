// dBASE expressions for index keys and filters.
//
// Supported: field names; character literals in "double quotes", 'single quotes' and
// [brackets]; numbers; .T. .F.; + and - on character, numeric and date values; * and /;
// SUBSTR, LEFT, RIGHT, UPPER, LOWER, TRIM, RTRIM, LTRIM, ALLTRIM, STR, VAL, DTOS, DTOC, CTOD,
// IIF, DELETED(), RECNO(); the comparisons = == <> # != < > <= >= $; .NOT. .AND. .OR.
// with dBASE precedence (arithmetic, then comparison, then .NOT., .AND., .OR.).
// Anything else is refused at compile time with the expression and the position named.
//
//   std::string why;
//   auto e = Expression::compile("SUBSTR(DNAME2,1,1)<>\" \"", fields, &why);
//   if (e && e->evaluate(record, recno).logical) ...
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "db/xbase/record.h"

namespace vyr::xbase {

enum class ValueType { Character, Numeric, Date, Logical };

struct Value {
  ValueType type = ValueType::Character;
  std::string text;     // Character
  double number = 0;    // Numeric; Date as the Julian day number (0 for a blank date)
  bool logical = false; // Logical
};

// One record as the expressions see it: the buffer starts with the deletion mark.
struct RecordView {
  const char* data = nullptr;
  long recno = 0;
};

class Expression {
 public:
  // Compiles `text` against the record layout. On failure returns nothing and puts a message
  // such as: expression "SUBSTR(A,1" at 10: ')' expected  into *error.
  static std::optional<Expression> compile(std::string_view text, std::span<const FieldInfo> fields,
                                           std::string* error);

  ValueType type() const;
  // Width of a character result as dBASE fixes it for keys (field widths, literal lengths,
  // constant SUBSTR lengths ...); 0 when it cannot be known in advance.
  int width() const;
  const std::string& source() const { return source_; }
  // When the expression is one field and nothing else: that field's offset in the record
  // (keys are then copied straight from the record); otherwise -1.
  int plainField() const;

  Value evaluate(RecordView record) const;

  struct Node;

 private:
  std::string source_;
  std::shared_ptr<const std::vector<Node>> nodes_;
  int root_ = -1;
};

// Date text "YYYYMMDD" to the Julian day number; 0 for blanks or an impossible date.
long julianDay(std::string_view yyyymmdd);
// Julian day number to "YYYYMMDD"; eight blanks for 0.
std::string dateText(long julianDayNumber);

}  // namespace vyr::xbase
