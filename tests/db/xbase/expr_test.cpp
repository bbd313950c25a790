// dBASE expressions: values, precedence, the program's own tag expressions, and refusals.
#include <gtest/gtest.h>

#include "db/tabletags.h"
#include "db/xbase/expr.h"

namespace {

using namespace vyr::xbase;

// NAME C(8), CODE C(3), AMOUNT N(7,2), WHEN D(8), FLAG L(1).
struct Fixture {
  // The last number is the field's offset in the record. Byte 0 is the deletion flag, so NAME
  // starts at 1, CODE at 1+8=9, AMOUNT at 9+3=12, and so on.
  std::vector<FieldInfo> fields{{"NAME", 'C', 8, 0, 1}, {"CODE", 'C', 3, 0, 9}, {"AMOUNT", 'N', 7, 2, 12},
                                {"WHEN", 'D', 8, 0, 19}, {"FLAG", 'L', 1, 0, 27}};
  // Each piece must be padded to its field's exact width, 28 bytes in all with the flag; one blank
  // too few would shift every later field.
  std::string record = std::string(" ") + "Ab cd   " + "X1 " + " -12.50" + "19991231" + "T";
};

// A failed compile is recorded and a default Value returned, because ASSERT macros work only in
// functions returning void. The default record number is the one the RECNO() case expects.
Value eval(const std::string& text, const Fixture& f, long recno = 7) {
  std::string why;
  auto e = Expression::compile(text, f.fields, &why);
  EXPECT_TRUE(e.has_value()) << why;
  if (!e) return Value{};
  return e->evaluate(RecordView{f.record.data(), recno});
}

TEST(Expressions, CharacterResults) {
  const Fixture f;
  struct Case {
    const char* expr;
    const char* text;
    int width;
  } cases[] = {
      {"NAME", "Ab cd   ", 8},
      {"CODE+NAME", "X1 Ab cd   ", 11},
      {"NAME-CODE", "Ab cdX1    ", 11},  // the left side's trailing blanks move to the end
      {"SUBSTR(NAME,4,2)", "cd", 2},
      {"SUBSTR(NAME,4)", "cd   ", 5},
      // Constant counts far outside any field (a fuzzer's find) give empty texts, no overflow.
      {"SUBSTR(NAME,111111111111)", "", 0},
      {"SUBSTR(NAME,-99999999999)", "Ab cd   ", 8},
      {"LEFT(NAME,2)", "Ab", 2},
      {"RIGHT(CODE,2)", "1 ", 2},
      {"UPPER(NAME)", "AB CD   ", 8},
      {"LOWER(NAME)", "ab cd   ", 8},
      {"TRIM(NAME)+\"|\"", "Ab cd|", 9},
      {"RTRIM(NAME)", "Ab cd", 8},
      {"LTRIM(\"  x \")", "x ", 4},
      {"STR(AMOUNT,8,1)", "   -12.5", 8},
      {"STR(AMOUNT)", "       -12", 10},
      {"STR(123456,3)", "***", 3},
      {"DTOS(WHEN)", "19991231", 8},
      {"DTOS(WHEN+1)", "20000101", 8},
      {"'single'+[brackets]", "singlebrackets", 14},
      {"[say \"x\"]", "say \"x\"", 7},
      {"IIF(FLAG,\"yes\",\"no \")", "yes", 3},
  };
  for (const auto& c : cases) {
    std::string why;
    auto e = Expression::compile(c.expr, f.fields, &why);
    ASSERT_TRUE(e.has_value()) << c.expr << ": " << why;
    EXPECT_EQ(e->type(), ValueType::Character) << c.expr;
    EXPECT_EQ(e->evaluate(RecordView{f.record.data(), 1}).text, c.text) << c.expr;
    // The width is what the expression can need at most, known before a record is read, so it may
    // exceed the text: TRIM(NAME)+"|" yields 6 characters here but has width 8+1=9. Constant
    // arguments narrow it: SUBSTR(NAME,4) leaves 8-3=5.
    EXPECT_EQ(e->width(), c.width) << c.expr;
  }
}

TEST(Expressions, LogicalResultsAndPrecedence) {
  const Fixture f;
  struct Case {
    const char* expr;
    bool value;
  } cases[] = {
      {"NAME = \"Ab\"", true},  // = compares for the length of the right side
      {"\"Ab\" = NAME", false},
      {"NAME == \"Ab cd   \"", true},
      {"NAME == \"Ab cd\"", false},
      {"NAME <> \"Ab\"", false},
      {"NAME # \"Zz\"", true},
      {"NAME != \"Zz\"", true},
      {"CODE < \"X2\"", true},
      {"CODE > \"X1\"", false},
      {"CODE >= \"X1\"", true},
      {"CODE <= \"X0\"", false},
      {"\"cd\" $ NAME", true},
      {"\"zz\" $ NAME", false},
      {"AMOUNT < 0", true},
      {"AMOUNT = -12.5", true},
      {"VAL(\" 3.25x\") = 3.25", true},
      {"WHEN > CTOD(\"12/30/99\")", true},
      {"FLAG", true},
      {"DELETED()", false},
      {"RECNO() = 7", true},
      {".NOT. .T. .AND. .F.", false},    // .NOT. binds tighter than .AND.
      {".T. .OR. .F. .AND. .F.", true},  // .AND. binds tighter than .OR.
      {".NOT. (.T. .AND. .F.)", true},
      {"\"a\"+\"b\" = \"ab\"", true},  // + binds tighter than =
      {"2+3*4 = 14", true},
      {"-AMOUNT > 12 .AND. AMOUNT*2 = -25", true},
      {".t. .and. .y.", true},
      {"SUBSTR(NAME,1,1) <> \" \"", true},
  };
  for (const auto& c : cases) {
    // The precedence cases are chosen so that the wrong grouping flips the result: .T. .OR. .F.
    // .AND. .F. would be false if read from left to right.
    const Value v = eval(c.expr, f);
    EXPECT_EQ(v.type, ValueType::Logical) << c.expr;
    EXPECT_EQ(v.logical, c.value) << c.expr;
  }
  Fixture deleted = f;
  // Only the flag byte changes, and DELETED() must follow it.
  deleted.record[0] = '*';
  EXPECT_TRUE(eval("DELETED()", deleted).logical);
  EXPECT_FALSE(eval(".NOT. DELETED()", deleted).logical);
}

// Every tag of both tables, exactly as stored, against records with and without blank
// first characters.
TEST(Expressions, ProgramTagExpressions) {
  struct Layout {
    std::vector<FieldInfo> fields;
    // Starts at 1 for the deletion flag, and doubles as the offset of the next field while the
    // layout is built.
    int recordLength = 1;
  };
  auto layout = [](const auto& fields) {
    Layout t;
    for (const auto& f : fields) {
      // The offset must be taken before the width is added: a first field of width 8 gets offset
      // 1, the second gets 9.
      t.fields.push_back(FieldInfo{std::string(f.name), f.type, f.width, 0, t.recordLength});
      t.recordLength += f.width;
    }
    return t;
  };
  const Layout data = layout(vyr::ObjectFieldLayout), log = layout(vyr::LogFieldLayout);
  // An ASSERT that fails in here leaves only this lambda, so the remaining tags of that table are
  // skipped but the other table is still checked.
  auto check = [](const Layout& t, const auto& tags) {
    std::string blank(static_cast<size_t>(t.recordLength), ' ');
    std::string filled(static_cast<size_t>(t.recordLength), 'x');
    // Byte 0 must be blank again, since it is the flag and not field data.
    filled[0] = ' ';
    std::string deleted = filled;
    deleted[0] = '*';
    for (const auto& tag : tags) {
      std::string why;
      auto key = Expression::compile(tag.key, t.fields, &why);
      ASSERT_TRUE(key) << why;
      auto filter = Expression::compile(tag.filter, t.fields, &why);
      ASSERT_TRUE(filter) << why;
      EXPECT_EQ(key->type(), ValueType::Character) << tag.name;
      EXPECT_EQ(filter->type(), ValueType::Logical) << tag.name;
      // With no blanks in the fields, the key text has to fill the width announced at compile time
      // exactly.
      EXPECT_EQ(key->evaluate(RecordView{filled.data(), 1}).text.size(), static_cast<size_t>(key->width())) << tag.name;
      EXPECT_TRUE(filter->evaluate(RecordView{filled.data(), 1}).logical) << tag.name;
      // This record differs from the accepted one only in its flag, so a false result shows that
      // the filter itself leaves out deleted records.
      EXPECT_FALSE(filter->evaluate(RecordView{deleted.data(), 1}).logical) << tag.name;
      // A blank record passes only the filters that do not look at a first character.
      const bool blankPasses = std::string(tag.filter) == ".NOT. DELETED()";
      EXPECT_EQ(filter->evaluate(RecordView{blank.data(), 1}).logical, blankPasses) << tag.name;
    }
  };
  check(data, vyr::ObjectTags);
  check(log, vyr::LogTags);
  std::string why;
  // The width of a sum is the sum of its parts, so these numbers also change when the width of a
  // field used here changes in the layout tables.
  EXPECT_EQ(Expression::compile("DRA+DDEC", data.fields, &why)->width(), 19);
  EXPECT_EQ(Expression::compile("OBINDX+OBDATE+OBTIME", log.fields, &why)->width(), 33);
  EXPECT_EQ(Expression::compile("OBG+OBHER+OBT", log.fields, &why)->width(), 5);
}

TEST(Expressions, RefusedWithExpressionAndPlace) {
  const Fixture f;
  struct Case {
    const char* expr;
    const char* where;  // "at N" in the message (1-based column)
    const char* what;
  } cases[] = {
      {"NOSUCH", "at 1", "no field named NOSUCH"},
      {"SUBSTR(NAME,1", "at 14", "\")\" expected"},
      {"FOO(NAME)", "at 1", "unknown function FOO()"},
      {"NAME + 1", "at 6", "cannot add numeric to character"},
      {"NAME .AND. .T.", "at 6", "logical value expected"},
      {"\"abc", "at 1", "unterminated text"},
      {"NAME = ", "at 8", "value expected at the end"},
      {"'it''s'", "at 5", "unexpected"},
      {"NAME = 3", "at 6", "cannot compare character with numeric"},
      {"UPPER()", "at 1", "UPPER() takes 1 arguments"},
      {"NAME ~ CODE", "at 6", "unknown character"},
      {"", "at 1", "value expected"},
      {"A->NAME", "at 1", "no field named A"},
  };
  // Columns point at the token that fails: in NAME + 1 the operator stands at 6. When something is
  // missing at the end, the column is one past the text, as 14 for the 13 characters of
  // SUBSTR(NAME,1. A doubled quote is no escape: 'it' ends at column 4, and a new text at 5 is
  // unexpected.
  for (const auto& c : cases) {
    std::string why;
    auto e = Expression::compile(c.expr, f.fields, &why);
    EXPECT_FALSE(e.has_value()) << c.expr;
    // The message must quote the whole expression, even the empty one, which appears as two quotes
    // side by side.
    EXPECT_NE(why.find(std::string("\"").append(c.expr).append("\"")), std::string::npos) << why;
    EXPECT_NE(why.find(c.where), std::string::npos) << c.expr << " -> " << why;
    EXPECT_NE(why.find(c.what), std::string::npos) << c.expr << " -> " << why;
  }
  // Deep nesting is refused, not a stack overflow.
  const std::string deep(100000, '(');
  std::string why;
  EXPECT_FALSE(Expression::compile(deep + "NAME", f.fields, &why).has_value());
  // The closing brackets are missing as well, but the depth limit has to be reported first, while
  // the opening brackets are still being read.
  EXPECT_NE(why.find("nested too deeply"), std::string::npos);
}

TEST(Expressions, Dates) {
  // Dates become Julian day numbers, so adding 1 crosses month and year ends correctly, as
  // DTOS(WHEN+1) shows above.
  EXPECT_EQ(julianDay("20000101"), 2451545);
  EXPECT_EQ(dateText(2451545), "20000101");
  EXPECT_EQ(julianDay("        "), 0);
  // 2001 is no leap year. An impossible date gives 0 just like a blank one, so callers cannot tell
  // the two apart by the number.
  EXPECT_EQ(julianDay("20010229"), 0);
  // Zero turns back into eight blanks, which keeps the text at the full width of a date field.
  EXPECT_EQ(dateText(0), "        ");
}

}  // namespace
