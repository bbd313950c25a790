/*
 * Compiles the text of a dBASE expression into a tree of typed nodes and computes its value for
 * one record. Expression::compile runs a recursive-descent Parser: each precedence level calls the
 * next tighter one, checks operand types and works out the width of character results as it adds
 * nodes. The nodes lie in one vector and refer to each other by index; after a successful compile
 * the vector is shared and const. evalNode then walks from the root, relying on the types the
 * parser settled, and reads field bytes at their offsets in the record. Dates travel as Julian day
 * numbers, with 0 for an empty date.
 */
#include "db/xbase/expr.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "db/xbase/names.h"

namespace vyr::xbase {

namespace {

// The largest character count a constant argument of SUBSTR, LEFT, RIGHT or STR is taken as.
constexpr double kMaxConstantWidth = 1e6;

// What a node does. The parser picks the value and evalNode switches on it, so a new function
// needs an entry here, a row in the table of parseCall, a width rule there if the default does not
// fit, and a case in evalNode.
enum class Op {
  Literal, Field, Deleted, Recno,
  Not, And, Or,
  Eq, ExactEq, Ne, Lt, Gt, Le, Ge, Contains,
  Add, Sub, Mul, Div, Neg,
  Substr, Left, Right, Upper, Lower, Trim, Ltrim, Alltrim, Str, Val, Dtos, Dtoc, Ctod, Iif,
};

}  // namespace

// One step of a compiled expression. Operands are added before the node that uses them, so the
// links point to lower indexes in the same vector and the tree has no cycles.
struct Expression::Node {
  Op op = Op::Literal;
  // Indexes of the operands, -1 for none. evalNode tells an omitted optional argument by the -1.
  int a = -1, b = -1, c = -1;
  ValueType type = ValueType::Character;
  // The greatest length expected of a character result, known without a record; it stays 0 for the
  // other types.
  int width = 0;
  Value literal;
  FieldInfo field;
};

namespace {

using Node = Expression::Node;

// ---- Dates -------------------------------------------------------------------------------

long jdnFromCivil(long y, long m, long d) {
  // Years are counted from March, so the leap day falls at the end: a is 1 for January and
  // February, else 0. For 2000-01-01, a = 1, yy = 6799 and mm = 10, and the sum is 2451545.
  const long a = (14 - m) / 12;
  const long yy = y + 4800 - a;
  const long mm = m + 12 * a - 3;
  return d + (153 * mm + 2) / 5 + 365 * yy + yy / 4 - yy / 100 + yy / 400 - 32045;
}

// The inverse of jdnFromCivil, peeling off centuries (b), years (dd) and March-based months (mm)
// in turn. For 2451545: b = 67, dd = 99, e = 306, mm = 10, which gives day 1, month 1, year 2000.
void civilFromJdn(long jdn, long& y, long& m, long& d) {
  const long a = jdn + 32044;
  const long b = (4 * a + 3) / 146097;
  const long c = a - 146097 * b / 4;
  const long dd = (4 * c + 3) / 1461;
  const long e = c - 1461 * dd / 4;
  const long mm = (5 * e + 2) / 153;
  d = e - (153 * mm + 2) / 5 + 1;
  m = mm + 3 - 12 * (mm / 10);
  y = 100 * b + dd - 4800 + mm / 10;
}

// Checks the day against the length of its month by a round trip: 1999-02-30 becomes a day number
// that reads back as 1999-03-02, so it is refused. The year limits keep dates to four digits.
bool validCivil(long y, long m, long d) {
  if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1 || d > 31) return false;
  long yy, mm, dd;
  civilFromJdn(jdnFromCivil(y, m, d), yy, mm, dd);
  return yy == y && mm == m && dd == d;
}

// Empty text does not count as digits.
bool digitsOnly(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Needs digits alone, and few enough not to overflow; julianDay checks with digitsOnly first and
// passes four at most.
long toLong(std::string_view s) {
  long v = 0;
  for (char c : s) v = v * 10 + (c - '0');
  return v;
}

// ---- Numbers -------------------------------------------------------------------------------

double valueOfText(std::string_view s) {
  // Reads blanks, one sign, digits and a fraction, and stops at the first character that does not
  // fit, so trailing blanks or letters are ignored: " -1.25x" gives -1.25. There is no exponent
  // form, and the result does not depend on the locale's decimal point.
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  bool neg = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
  double v = 0;
  bool any = false;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
    v = v * 10 + (s[i++] - '0');
    any = true;
  }
  if (i < s.size() && s[i] == '.') {
    ++i;
    double scale = 0.1;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
      v += (s[i++] - '0') * scale;
      scale /= 10;
      any = true;
    }
  }
  // Without a single digit the value is 0, which is how a blank numeric field, or a lone sign,
  // reads as a number.
  if (!any) return 0;
  return neg ? -v : v;
}

// Formats a number right-aligned in exactly len characters: 3.14159 with length 6 and 2 decimals
// gives "  3.14". A number that does not fit turns into len asterisks instead of being cut, so
// 12345 in length 3 gives "***".
std::string strOf(double v, int len, int dec) {
  if (len < 1) len = 1;
  if (len > 255) len = 255;
  if (dec < 0) dec = 0;
  if (dec > len) dec = len;
  char buf[400];
  // Infinities, NaN and huge magnitudes are sent to the asterisks before any formatting.
  if (!std::isfinite(v) || std::fabs(v) >= 1e250) return std::string(static_cast<size_t>(len), '*');
  // Large numbers with many decimals can exceed the buffer. snprintf then cuts the text at 399
  // characters, still more than the largest len of 255, so the test below yields asterisks and no
  // cut number gets out.
  std::snprintf(buf, sizeof buf, "%.*f", dec, v);
  std::string s = buf;
  if (static_cast<int>(s.size()) > len) return std::string(static_cast<size_t>(len), '*');
  return std::string(static_cast<size_t>(len) - s.size(), ' ') + s;
}

// ---- Tokens --------------------------------------------------------------------------------

enum class Tok { End, Ident, Number, String, LParen, RParen, Comma, Plus, Minus, Star, Slash,
                 Eq, ExactEq, Ne, Lt, Gt, Le, Ge, Dollar, Not, And, Or, True, False, Bad };

// The defaults matter: next() resets to an empty Token, and at the end of the text that leaves
// kind at End.
struct Token {
  Tok kind = Tok::End;
  size_t pos = 0;  // 0-based
  std::string text;
};

// Parses with one token of lookahead in tok_. The parse methods return the index of the node they
// built, or -1 after fail(), and each caller passes the -1 straight up. A Parser serves for one
// run, since its nodes, depth and error are not reset.
class Parser {
 public:
  // Both arguments are kept as views, so the text and the field list must outlive the parser.
  // Nodes copy the FieldInfo they need, so the compiled tree does not refer to the list.
  Parser(std::string_view src, std::span<const FieldInfo> fields) : src_(src), fields_(fields) {}

  // Parses the whole text. A complete expression followed by anything else is an error, as in "A
  // B", where the parse stops before B. nodes is filled on success alone.
  bool run(std::vector<Node>& nodes, int& root, std::string& error) {
    next();
    root = parseOr();
    if (root >= 0 && tok_.kind == Tok::Bad)
      fail(tok_.pos, tok_.text == "unterminated text" ? tok_.text : "unknown character \"" + tok_.text + "\"");
    else if (root >= 0 && tok_.kind != Tok::End)
      fail(tok_.pos, "unexpected \"" + tok_.text + "\"");
    // The error text decides, not root: the checks just above can fail although root is a good
    // index.
    if (!error_.empty()) {
      error = error_;
      return false;
    }
    nodes = std::move(nodes_);
    return true;
  }

 private:
  std::string_view src_;
  std::span<const FieldInfo> fields_;
  std::vector<Node> nodes_;
  Token tok_;
  size_t at_ = 0;
  std::string error_;
  // Nesting of parentheses, arguments, NOT and signs together. Failing paths leave it raised,
  // which does no harm because the first failure ends the parse.
  int depth_ = 0;

  // Keeps the first error, the one nearest the cause, and ignores later ones. Positions are
  // 0-based inside and 1-based in the message. The -1 lets callers write return fail(...).
  int fail(size_t pos, const std::string& what) {
    if (error_.empty())
      error_ = "expression \"" + std::string(src_) + "\" at " + std::to_string(pos + 1) + ": " + what;
    return -1;
  }

  // Moves tok_ to the next token. Text that fits no token becomes Bad rather than an error here;
  // parsePrimary or run reports it once the parser reaches it.
  void next() {
    while (at_ < src_.size() && (src_[at_] == ' ' || src_[at_] == '\t')) ++at_;
    tok_ = Token{};
    tok_.pos = at_;
    if (at_ >= src_.size()) return;
    const char c = src_[at_];
    // Copies the text before moving at_, as the copy starts from at_.
    auto take = [&](Tok k, size_t n) {
      tok_.kind = k;
      tok_.text = std::string(src_.substr(at_, n));
      at_ += n;
    };
    // Gives a zero character past the end. compile refuses text with zero bytes, so this cannot be
    // mistaken for a real character.
    auto peek = [&](size_t k) { return at_ + k < src_.size() ? src_[at_ + k] : '\0'; };
    if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
      size_t n = 1;
      while (at_ + n < src_.size() &&
             (std::isalnum(static_cast<unsigned char>(src_[at_ + n])) || src_[at_ + n] == '_'))
        ++n;
      return take(Tok::Ident, n);
    }
    // This test comes before the one for a lone dot, so ".5" is a number while ".T." goes on to
    // the dotted words.
    if (std::isdigit(static_cast<unsigned char>(c)) ||
        (c == '.' && std::isdigit(static_cast<unsigned char>(peek(1))))) {
      size_t n = 0;
      while (at_ + n < src_.size() && std::isdigit(static_cast<unsigned char>(src_[at_ + n]))) ++n;
      if (at_ + n < src_.size() && src_[at_ + n] == '.') {
        ++n;
        while (at_ + n < src_.size() && std::isdigit(static_cast<unsigned char>(src_[at_ + n]))) ++n;
      }
      return take(Tok::Number, n);
    }
    // There is no escape for the closing mark; text holding one kind of quote is written with
    // another, as in "it's" or [say "x"].
    if (c == '"' || c == '\'' || c == '[') {
      const char close = c == '[' ? ']' : c;
      const size_t end = src_.find(close, at_ + 1);
      if (end == std::string_view::npos) {
        tok_.kind = Tok::Bad;
        tok_.text = "unterminated text";
        at_ = src_.size();
        return;
      }
      tok_.kind = Tok::String;
      tok_.text = std::string(src_.substr(at_ + 1, end - at_ - 1));
      at_ = end + 1;
      return;
    }
    // Dotted words are matched without regard to case, and both dots belong to the token. An
    // unknown word makes just the first dot a Bad token.
    if (c == '.') {
      const size_t end = src_.find('.', at_ + 1);
      if (end != std::string_view::npos) {
        const std::string word = upperCase(src_.substr(at_ + 1, end - at_ - 1));
        Tok k = Tok::Bad;
        if (word == "NOT") k = Tok::Not;
        else if (word == "AND") k = Tok::And;
        else if (word == "OR") k = Tok::Or;
        else if (word == "T" || word == "Y") k = Tok::True;
        else if (word == "F" || word == "N") k = Tok::False;
        if (k != Tok::Bad) return take(k, end - at_ + 1);
      }
      tok_.kind = Tok::Bad;
      tok_.text = ".";
      ++at_;
      return;
    }
    switch (c) {
      case '(': return take(Tok::LParen, 1);
      case ')': return take(Tok::RParen, 1);
      case ',': return take(Tok::Comma, 1);
      case '+': return take(Tok::Plus, 1);
      case '-': return take(Tok::Minus, 1);
      case '*': return take(Tok::Star, 1);
      case '/': return take(Tok::Slash, 1);
      case '$': return take(Tok::Dollar, 1);
      case '#': return take(Tok::Ne, 1);
      case '=': return peek(1) == '=' ? take(Tok::ExactEq, 2) : take(Tok::Eq, 1);
      // A lone "!" leaves the switch and ends as a Bad token; it is not another spelling of .NOT.
      // here.
      case '!': if (peek(1) == '=') return take(Tok::Ne, 2); break;
      case '<':
        if (peek(1) == '>') return take(Tok::Ne, 2);
        if (peek(1) == '=') return take(Tok::Le, 2);
        return take(Tok::Lt, 1);
      case '>': return peek(1) == '=' ? take(Tok::Ge, 2) : take(Tok::Gt, 1);
      default: break;
    }
    tok_.kind = Tok::Bad;
    tok_.text = std::string(1, c);
    ++at_;
  }

  // Appending may move the vector, so a reference obtained from at() must not be used after the
  // next add(). The returned index stays good.
  int add(Node n) {
    nodes_.push_back(std::move(n));
    return static_cast<int>(nodes_.size()) - 1;
  }
  const Node& at(int i) const { return nodes_[static_cast<size_t>(i)]; }

  static const char* typeName(ValueType t) {
    switch (t) {
      case ValueType::Character: return "character";
      case ValueType::Numeric: return "numeric";
      case ValueType::Date: return "date";
      case ValueType::Logical: return "logical";
    }
    return "?";
  }

  // Checks an operand's type. A node of -1 has already been reported, so it returns false without
  // adding a message.
  bool expect(int node, ValueType t, size_t pos) {
    if (node < 0) return false;
    if (at(node).type != t) {
      fail(pos, std::string(typeName(t)) + " value expected, " + typeName(at(node).type) + " found");
      return false;
    }
    return true;
  }

  // The loosest level, and the entry point for parentheses and arguments too. The loop makes
  // chains group to the left: "A .OR. B .OR. C" becomes (A .OR. B) .OR. C.
  int parseOr() {
    // Bounds the parser's own recursion, so a long run of "(" ends in an error message and not in
    // a stack overflow. parseNot and parseUnary, which call themselves, count on the same depth.
    if (++depth_ > 200) return fail(tok_.pos, "expression nested too deeply");
    size_t pos = tok_.pos;
    int left = parseAnd();
    while (left >= 0 && tok_.kind == Tok::Or) {
      const size_t opPos = tok_.pos;
      next();
      pos = tok_.pos;
      const int right = parseAnd();
      if (right < 0) return -1;
      // A wrong left operand is reported at the operator, a wrong right one at its own start.
      if (!expect(left, ValueType::Logical, opPos) || !expect(right, ValueType::Logical, pos)) return -1;
      Node n;
      n.op = Op::Or;
      n.a = left;
      n.b = right;
      n.type = ValueType::Logical;
      left = add(n);
    }
    --depth_;
    return left;
  }

  // Binds tighter than OR: "A .OR. B .AND. C" becomes A .OR. (B .AND. C).
  int parseAnd() {
    int left = parseNot();
    while (left >= 0 && tok_.kind == Tok::And) {
      const size_t opPos = tok_.pos;
      next();
      const size_t pos = tok_.pos;
      const int right = parseNot();
      if (right < 0) return -1;
      if (!expect(left, ValueType::Logical, opPos) || !expect(right, ValueType::Logical, pos)) return -1;
      Node n;
      n.op = Op::And;
      n.a = left;
      n.b = right;
      n.type = ValueType::Logical;
      left = add(n);
    }
    return left;
  }

  // NOT takes in a whole comparison: ".NOT. A = 1" means .NOT. (A = 1). It calls itself so that
  // NOT may be repeated.
  int parseNot() {
    if (tok_.kind == Tok::Not) {
      next();
      if (++depth_ > 200) return fail(tok_.pos, "expression nested too deeply");
      const size_t pos = tok_.pos;
      const int inner = parseNot();
      --depth_;
      if (inner < 0 || !expect(inner, ValueType::Logical, pos)) return -1;
      Node n;
      n.op = Op::Not;
      n.a = inner;
      n.type = ValueType::Logical;
      return add(n);
    }
    return parseRel();
  }

  // At most one comparison, with no loop. In "A = B = C" the second "=" is left over, and run
  // reports it as unexpected unless parentheses group the parts.
  int parseRel() {
    const int left = parseAdd();
    if (left < 0) return -1;
    Op op;
    switch (tok_.kind) {
      case Tok::Eq: op = Op::Eq; break;
      case Tok::ExactEq: op = Op::ExactEq; break;
      case Tok::Ne: op = Op::Ne; break;
      case Tok::Lt: op = Op::Lt; break;
      case Tok::Gt: op = Op::Gt; break;
      case Tok::Le: op = Op::Le; break;
      case Tok::Ge: op = Op::Ge; break;
      case Tok::Dollar: op = Op::Contains; break;
      default: return left;
    }
    const size_t opPos = tok_.pos;
    next();
    const int right = parseAdd();
    if (right < 0) return -1;
    const ValueType lt = at(left).type, rt = at(right).type;
    // The types must match exactly, since evalNode looks at the left value's type alone to choose
    // how to compare.
    if (lt != rt) return fail(opPos, std::string("cannot compare ") + typeName(lt) + " with " + typeName(rt));
    if (op == Op::Contains && lt != ValueType::Character)
      return fail(opPos, "$ needs character values");
    if (lt == ValueType::Logical && op != Op::Eq && op != Op::Ne && op != Op::ExactEq)
      return fail(opPos, "logical values can only be tested for equality");
    Node n;
    n.op = op;
    n.a = left;
    n.b = right;
    n.type = ValueType::Logical;
    return add(n);
  }

  int parseAdd() {
    int left = parseMul();
    while (left >= 0 && (tok_.kind == Tok::Plus || tok_.kind == Tok::Minus)) {
      const bool plus = tok_.kind == Tok::Plus;
      const size_t opPos = tok_.pos;
      next();
      const int right = parseMul();
      if (right < 0) return -1;
      const ValueType lt = at(left).type, rt = at(right).type;
      // The pairs allowed are text with text, number with number, date plus or minus days, days
      // plus date, and date minus date, which gives a number of days.
      Node n;
      n.op = plus ? Op::Add : Op::Sub;
      n.a = left;
      n.b = right;
      if (lt == ValueType::Character && rt == ValueType::Character) {
        n.type = ValueType::Character;
        // Both operators keep every character of both sides, "-" merely moving blanks, so the
        // widths add up: fields of 10 and 5 give 15.
        n.width = at(left).width + at(right).width;
      } else if (lt == ValueType::Numeric && rt == ValueType::Numeric) {
        n.type = ValueType::Numeric;
      } else if (lt == ValueType::Date && rt == ValueType::Numeric) {
        n.type = ValueType::Date;
      } else if (plus && lt == ValueType::Numeric && rt == ValueType::Date) {
        n.type = ValueType::Date;
      } else if (!plus && lt == ValueType::Date && rt == ValueType::Date) {
        n.type = ValueType::Numeric;
      } else {
        return fail(opPos, std::string("cannot ") + (plus ? "add " : "subtract ") + typeName(rt) +
                               (plus ? " to " : " from ") + typeName(lt));
      }
      left = add(n);
    }
    return left;
  }

  // Multiplication and division, grouped to the left: "8 / 4 / 2" is 1.
  int parseMul() {
    int left = parseUnary();
    while (left >= 0 && (tok_.kind == Tok::Star || tok_.kind == Tok::Slash)) {
      const bool mul = tok_.kind == Tok::Star;
      const size_t opPos = tok_.pos;
      next();
      const size_t pos = tok_.pos;
      const int right = parseUnary();
      if (right < 0) return -1;
      if (!expect(left, ValueType::Numeric, opPos) || !expect(right, ValueType::Numeric, pos)) return -1;
      Node n;
      n.op = mul ? Op::Mul : Op::Div;
      n.a = left;
      n.b = right;
      n.type = ValueType::Numeric;
      left = add(n);
    }
    return left;
  }

  // A sign binds tighter than "*" and may be repeated; "A - -5" works because parseMul asks here
  // for its right operand.
  int parseUnary() {
    if (tok_.kind == Tok::Minus || tok_.kind == Tok::Plus) {
      const bool neg = tok_.kind == Tok::Minus;
      next();
      if (++depth_ > 200) return fail(tok_.pos, "expression nested too deeply");
      const size_t pos = tok_.pos;
      const int inner = parseUnary();
      --depth_;
      if (inner < 0 || !expect(inner, ValueType::Numeric, pos)) return -1;
      // A plus sign adds no node, so "+QTY" compiles to the same tree as "QTY".
      if (!neg) return inner;
      Node n;
      n.op = Op::Neg;
      n.a = inner;
      n.type = ValueType::Numeric;
      return add(n);
    }
    return parsePrimary();
  }

  int parsePrimary() {
    // A copy, because next() overwrites tok_ while the kind, text and position are still needed.
    const Token t = tok_;
    switch (t.kind) {
      case Tok::End: return fail(t.pos, "value expected at the end");
      case Tok::Bad: return fail(t.pos, t.text == "unterminated text" ? t.text : "unknown character \"" + t.text + "\"");
      case Tok::String: {
        next();
        Node n;
        n.op = Op::Literal;
        n.type = ValueType::Character;
        n.literal.text = t.text;
        n.width = static_cast<int>(t.text.size());
        return add(n);
      }
      case Tok::Number: {
        next();
        Node n;
        n.op = Op::Literal;
        n.type = ValueType::Numeric;
        n.literal.type = ValueType::Numeric;
        n.literal.number = valueOfText(t.text);
        return add(n);
      }
      case Tok::True:
      case Tok::False: {
        next();
        Node n;
        n.op = Op::Literal;
        n.type = ValueType::Logical;
        n.literal.type = ValueType::Logical;
        n.literal.logical = t.kind == Tok::True;
        return add(n);
      }
      case Tok::LParen: {
        next();
        // Starts again at the loosest level. Parentheses leave no node of their own; they show
        // only in the shape of the tree.
        const int inner = parseOr();
        if (inner < 0) return -1;
        if (tok_.kind != Tok::RParen) return fail(tok_.pos, "\")\" expected");
        next();
        return inner;
      }
      case Tok::Ident: break;
      default: return fail(t.pos, "value expected before \"" + t.text + "\"");
    }
    next();
    const std::string name = upperCase(t.text);
    // Only a following "(" makes a name a function, so a field named LEFT can still be used. Names
    // are compared in upper case, which requires the names in the field list to be upper case as
    // well.
    if (tok_.kind != Tok::LParen) {
      for (const auto& f : fields_) {
        if (f.name == name) {
          Node n;
          n.op = Op::Field;
          n.field = f;
          switch (f.type) {
            case 'N': case 'F': n.type = ValueType::Numeric; break;
            case 'D': n.type = ValueType::Date; break;
            case 'L': n.type = ValueType::Logical; break;
            // Types other than N, F, D and L are read as the plain text of the field, over its
            // full width.
            default: n.type = ValueType::Character; n.width = f.width; break;
          }
          return add(n);
        }
      }
      return fail(t.pos, "no field named " + name);
    }
    return parseCall(name, t.pos);
  }

  // Parses "( args )" after a function name and checks the argument types.
  int parseCall(const std::string& name, size_t pos) {
    struct Spec {
      const char* name;
      Op op;
      const char* args;  // C N D L, lower case = optional, '?' = any
      ValueType result;
    };
    static const Spec specs[] = {
        {"SUBSTR", Op::Substr, "CNn", ValueType::Character},
        {"LEFT", Op::Left, "CN", ValueType::Character},
        {"RIGHT", Op::Right, "CN", ValueType::Character},
        {"UPPER", Op::Upper, "C", ValueType::Character},
        {"LOWER", Op::Lower, "C", ValueType::Character},
        {"TRIM", Op::Trim, "C", ValueType::Character},
        {"RTRIM", Op::Trim, "C", ValueType::Character},
        {"LTRIM", Op::Ltrim, "C", ValueType::Character},
        {"ALLTRIM", Op::Alltrim, "C", ValueType::Character},
        {"STR", Op::Str, "Nnn", ValueType::Character},
        {"VAL", Op::Val, "C", ValueType::Numeric},
        {"DTOS", Op::Dtos, "D", ValueType::Character},
        {"DTOC", Op::Dtoc, "D", ValueType::Character},
        {"CTOD", Op::Ctod, "C", ValueType::Date},
        {"IIF", Op::Iif, "L??", ValueType::Character},
        {"DELETED", Op::Deleted, "", ValueType::Logical},
        {"RECNO", Op::Recno, "", ValueType::Numeric},
    };
    const Spec* spec = nullptr;
    for (const auto& s : specs)
      if (name == s.name) spec = &s;
    if (!spec) return fail(pos, "unknown function " + name + "()");
    next();  // (
    std::vector<int> args;
    // Start of each argument, kept so that a type error can point at the argument and not at the
    // function name.
    std::vector<size_t> argPos;
    if (tok_.kind != Tok::RParen) {
      for (;;) {
        argPos.push_back(tok_.pos);
        const int arg = parseOr();
        if (arg < 0) return -1;
        args.push_back(arg);
        if (tok_.kind == Tok::Comma) {
          next();
          continue;
        }
        break;
      }
    }
    if (tok_.kind != Tok::RParen) return fail(tok_.pos, "\")\" expected after the arguments of " + name + "()");
    next();
    const std::string sig = spec->args;
    size_t required = 0;
    for (char c : sig)
      if (std::isupper(static_cast<unsigned char>(c)) || c == '?') ++required;
    if (args.size() < required || args.size() > sig.size())
      return fail(pos, name + "() takes " +
                           (required == sig.size() ? std::to_string(required)
                                                   : std::to_string(required) + " to " + std::to_string(sig.size())) +
                           " arguments");
    for (size_t i = 0; i < args.size(); ++i) {
      const char want = static_cast<char>(std::toupper(static_cast<unsigned char>(sig[i])));
      if (want == '?') continue;
      const ValueType t = want == 'C' ? ValueType::Character
                          : want == 'N' ? ValueType::Numeric
                          : want == 'D' ? ValueType::Date
                                        : ValueType::Logical;
      if (!expect(args[i], t, argPos[i])) return -1;
    }
    Node n;
    n.op = spec->op;
    n.type = spec->result;
    if (args.size() > 0) n.a = args[0];
    if (args.size() > 1) n.b = args[1];
    if (args.size() > 2) n.c = args[2];
    // A constant argument as a count of characters: any literal is held to a range no key
    // reaches, so a huge, negative or non-finite one cannot overflow the width arithmetic.
    auto constNumber = [&](int i, double& v) {
      // Only a bare number literal counts as constant. Nothing is folded, so 2+1 or -3 is an
      // operator node and fails this test.
      if (i < 0 || at(i).op != Op::Literal || at(i).type != ValueType::Numeric) return false;
      const double x = at(i).literal.number;
      v = x != x ? 0.0 : std::clamp(x, -kMaxConstantWidth, kMaxConstantWidth);
      return true;
    };
    // Width of the first argument; 0 when there is none or it is not text.
    const int argWidth = n.a >= 0 ? at(n.a).width : 0;
    double k = 0, k2 = 0;
    switch (n.op) {
      case Op::Substr:
        // A constant length wins; otherwise a constant start leaves the rest of the text:
        // SUBSTR(NAME,3) on a field of 10 gives 10 - 3 + 1 = 8. With neither, the result may be as
        // long as the argument.
        if (n.c >= 0 && constNumber(n.c, k)) n.width = std::max(0, static_cast<int>(k));
        else if (constNumber(n.b, k)) n.width = std::max(0, argWidth - static_cast<int>(k) + 1);
        else n.width = argWidth;
        // Taking a part cannot make text longer. This also corrects a start of 0, for which the
        // formula above gives 11 from a width of 10.
        if (argWidth > 0 && n.width > argWidth) n.width = argWidth;
        break;
      case Op::Left:
      case Op::Right:
        n.width = constNumber(n.b, k) ? std::max(0, static_cast<int>(k)) : argWidth;
        if (argWidth > 0 && n.width > argWidth) n.width = argWidth;
        break;
      case Op::Str:
        // Without a length STR() makes 10 characters, the same default as in evalNode; the two
        // must change together.
        n.width = n.b < 0 ? 10 : constNumber(n.b, k) ? std::max(1, static_cast<int>(k)) : 10;
        // The length must be a literal because the width has to be known before any record is
        // read.
        if (n.b >= 0 && !constNumber(n.b, k2)) return fail(argPos[1], "STR() length must be a number");
        break;
      case Op::Dtos:
      case Op::Dtoc: n.width = 8; break;
      case Op::Iif: {
        // The type in the table is only a placeholder for IIF. The branches must agree so that the
        // type of the whole does not vary from record to record.
        const ValueType t1 = at(n.b).type, t2 = at(n.c).type;
        if (t1 != t2) return fail(argPos[2], "both results of IIF() must have the same type");
        n.type = t1;
        n.width = std::max(at(n.b).width, at(n.c).width);
        break;
      }
      // Changing case keeps the length and trimming can only shorten it, so the argument's width
      // is an upper bound.
      default: n.width = argWidth; break;
    }
    // Clears the width that VAL or CTOD took over from a text argument.
    if (n.type != ValueType::Character) n.width = 0;
    return add(n);
  }
};

// ---- Evaluation ------------------------------------------------------------------------------

int compareText(const std::string& a, const std::string& b) {
  // Orders texts as if the shorter one were padded with blanks, so "AB" and "AB  " are equal.
  // Bytes are compared unsigned, which puts those above 127 after the ASCII letters instead of
  // before them.
  const size_t n = std::max(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const unsigned char x = i < a.size() ? static_cast<unsigned char>(a[i]) : ' ';
    const unsigned char y = i < b.size() ? static_cast<unsigned char>(b[i]) : ' ';
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

// dBASE "=" on text: the left side is compared for the length of the right side.
bool textEquals(const std::string& a, const std::string& b) {
  for (size_t i = 0; i < b.size(); ++i) {
    // A left side that is too short is padded with blanks. So "SMITH" = "SM" is true, "SM" =
    // "SMITH" is false, and an empty right side matches any text.
    const char x = i < a.size() ? a[i] : ' ';
    if (x != b[i]) return false;
  }
  return true;
}

std::string rtrim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

std::string ltrim(const std::string& s) {
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  return s.substr(i);
}

Value evalNode(const std::vector<Node>& nodes, int i, RecordView rec);

Value character(std::string s) {
  Value v;
  v.type = ValueType::Character;
  v.text = std::move(s);
  return v;
}
Value numeric(double d) {
  Value v;
  v.type = ValueType::Numeric;
  v.number = d;
  return v;
}
Value logical(bool b) {
  Value v;
  v.type = ValueType::Logical;
  v.logical = b;
  return v;
}
Value date(double jdn) {
  Value v;
  v.type = ValueType::Date;
  v.number = jdn;
  return v;
}

// Turns a computed count into a whole number from 0 to 1000000, cutting off the fraction. The
// negated test also catches NaN, whose conversion to an integer would be undefined.
long clampCount(double d) {
  if (!(d > 0)) return 0;
  if (d > 1e6) return 1000000;
  return static_cast<long>(d);
}

// Computes node i by computing its operands first. Types are not checked again, as the parser did
// that. rec.data must reach to the end of each field the expression names, with the deletion mark
// at byte 0.
Value evalNode(const std::vector<Node>& nodes, int i, RecordView rec) {
  const Node& n = nodes[static_cast<size_t>(i)];
  switch (n.op) {
    case Op::Literal: {
      Value v = n.literal;
      // A text literal is stored without setting literal.type, so the node's type is the one to
      // rely on.
      v.type = n.type;
      return v;
    }
    case Op::Field: {
      const std::string_view text(rec.data + n.field.offset, static_cast<size_t>(n.field.width));
      switch (n.type) {
        case ValueType::Numeric: return numeric(valueOfText(text));
        case ValueType::Date: return date(static_cast<double>(julianDay(text)));
        case ValueType::Logical: {
          // The first character that is not blank decides: T or Y in either case is true, anything
          // else, a blank field included, is false.
          size_t k = 0;
          while (k < text.size() && text[k] == ' ') ++k;
          const char c = k < text.size() ? text[k] : ' ';
          return logical(c == 'T' || c == 't' || c == 'Y' || c == 'y');
        }
        default: return character(std::string(text));
      }
    }
    case Op::Deleted: return logical(rec.data[0] == '*');
    case Op::Recno: return numeric(static_cast<double>(rec.recno));
    case Op::Not: return logical(!evalNode(nodes, n.a, rec).logical);
    // The right side is not computed when the left one is false; OR likewise stops at a true left
    // side.
    case Op::And: return logical(evalNode(nodes, n.a, rec).logical && evalNode(nodes, n.b, rec).logical);
    case Op::Or: return logical(evalNode(nodes, n.a, rec).logical || evalNode(nodes, n.b, rec).logical);
    case Op::Eq: case Op::ExactEq: case Op::Ne: case Op::Lt: case Op::Gt: case Op::Le: case Op::Ge:
    case Op::Contains: {
      const Value a = evalNode(nodes, n.a, rec), b = evalNode(nodes, n.b, rec);
      int cmp = 0;
      bool eq = false;
      if (a.type == ValueType::Character) {
        if (n.op == Op::Contains) return logical(b.text.find(a.text) != std::string::npos);
        // Order tests use the padded comparison, while "=" and its negation go by the length of
        // the right side. "==" needs the same bytes and length, so there "AB" and "AB " differ.
        cmp = compareText(a.text, b.text);
        eq = n.op == Op::ExactEq ? a.text == b.text : textEquals(a.text, b.text);
      } else if (a.type == ValueType::Logical) {
        eq = a.logical == b.logical;
      } else {
        cmp = a.number < b.number ? -1 : a.number > b.number ? 1 : 0;
        eq = cmp == 0;
      }
      switch (n.op) {
        case Op::Eq: case Op::ExactEq: return logical(eq);
        case Op::Ne: return logical(!eq);
        case Op::Lt: return logical(cmp < 0);
        case Op::Gt: return logical(cmp > 0);
        case Op::Le: return logical(cmp <= 0);
        default: return logical(cmp >= 0);
      }
    }
    case Op::Add: {
      Value a = evalNode(nodes, n.a, rec);
      const Value b = evalNode(nodes, n.b, rec);
      if (n.type == ValueType::Character) return character(a.text + b.text);
      if (n.type == ValueType::Date) {
        const double base = a.type == ValueType::Date ? a.number : b.number;
        // An empty date stays empty whatever is added to it; otherwise 0 + 30 would turn into a
        // real day number.
        return date(base == 0 ? 0 : a.number + b.number);
      }
      return numeric(a.number + b.number);
    }
    case Op::Sub: {
      const Value a = evalNode(nodes, n.a, rec), b = evalNode(nodes, n.b, rec);
      if (n.type == ValueType::Character) {
        // The blanks that end the left text move to the end of the result.
        const std::string t = rtrim(a.text);
        // "AB  " - "CD" gives "ABCD  ". The length is still the sum of both sides, which matches
        // the width set in parseAdd.
        return character(t + b.text + std::string(a.text.size() - t.size(), ' '));
      }
      if (n.type == ValueType::Date) return date(a.number == 0 ? 0 : a.number - b.number);
      return numeric(a.number - b.number);
    }
    case Op::Mul: return numeric(evalNode(nodes, n.a, rec).number * evalNode(nodes, n.b, rec).number);
    case Op::Div: {
      const double d = evalNode(nodes, n.b, rec).number;
      // Division by zero gives 0, and the dividend is then not computed at all.
      return numeric(d == 0 ? 0 : evalNode(nodes, n.a, rec).number / d);
    }
    case Op::Neg: return numeric(-evalNode(nodes, n.a, rec).number);
    case Op::Substr: {
      const Value s = evalNode(nodes, n.a, rec);
      long start = clampCount(evalNode(nodes, n.b, rec).number);
      // Positions count from 1, and smaller starts are taken as 1. SUBSTR("ABCDEF",5,4) has from =
      // 4 and 2 characters left, so it returns "EF"; a start past the end returns empty text.
      if (start < 1) start = 1;
      const size_t from = static_cast<size_t>(start - 1);
      if (from >= s.text.size()) return character("");
      size_t len = s.text.size() - from;
      if (n.c >= 0) len = std::min(len, static_cast<size_t>(clampCount(evalNode(nodes, n.c, rec).number)));
      return character(s.text.substr(from, len));
    }
    case Op::Left: {
      const Value s = evalNode(nodes, n.a, rec);
      const size_t k = static_cast<size_t>(clampCount(evalNode(nodes, n.b, rec).number));
      return character(s.text.substr(0, std::min(k, s.text.size())));
    }
    case Op::Right: {
      const Value s = evalNode(nodes, n.a, rec);
      // Limited to the text's length before the subtraction below, which is unsigned and would
      // wrap around.
      const size_t k = std::min(static_cast<size_t>(clampCount(evalNode(nodes, n.b, rec).number)), s.text.size());
      return character(s.text.substr(s.text.size() - k));
    }
    case Op::Upper:
    case Op::Lower: {
      Value s = evalNode(nodes, n.a, rec);
      for (auto& c : s.text)
        c = static_cast<char>(n.op == Op::Upper ? std::toupper(static_cast<unsigned char>(c))
                                                : std::tolower(static_cast<unsigned char>(c)));
      return s;
    }
    case Op::Trim: return character(rtrim(evalNode(nodes, n.a, rec).text));
    case Op::Ltrim: return character(ltrim(evalNode(nodes, n.a, rec).text));
    case Op::Alltrim: return character(ltrim(rtrim(evalNode(nodes, n.a, rec).text)));
    case Op::Str: {
      const double v = evalNode(nodes, n.a, rec).number;
      const int len = n.b >= 0 ? static_cast<int>(clampCount(evalNode(nodes, n.b, rec).number)) : 10;
      const int dec = n.c >= 0 ? static_cast<int>(clampCount(evalNode(nodes, n.c, rec).number)) : 0;
      return character(strOf(v, len, dec));
    }
    case Op::Val: return numeric(valueOfText(evalNode(nodes, n.a, rec).text));
    // The form YYYYMMDD makes text order equal date order, and an empty date, being 8 blanks,
    // comes before the others.
    case Op::Dtos: return character(dateText(static_cast<long>(evalNode(nodes, n.a, rec).number)));
    case Op::Dtoc: {
      const std::string s = dateText(static_cast<long>(evalNode(nodes, n.a, rec).number));
      // A blank first character marks the empty date from dateText. Otherwise the parts are
      // rearranged: "19991231" becomes "12/31/99", dropping the century.
      if (s[0] == ' ') return character("  /  /  ");
      return character(s.substr(4, 2) + "/" + s.substr(6, 2) + "/" + s.substr(2, 2));
    }
    case Op::Ctod: {
      const std::string s = evalNode(nodes, n.a, rec).text;
      int m = 0, d = 0, y = 0;
      char tail = 0;
      // Month, day and year must all be read, else the date is empty. Text after the year is
      // accepted and ignored.
      if (std::sscanf(s.c_str(), "%d/%d/%d%c", &m, &d, &y, &tail) < 3) return date(0);
      // Two-digit years belong to the 1900s: "12/31/99" is 1999-12-31.
      if (y < 100) y += 1900;
      if (!validCivil(y, m, d)) return date(0);
      return date(static_cast<double>(jdnFromCivil(y, m, d)));
    }
    case Op::Iif:
      // Only the chosen branch is computed.
      return evalNode(nodes, n.a, rec).logical ? evalNode(nodes, n.b, rec) : evalNode(nodes, n.c, rec);
  }
  // Each operation returns from the switch; this line covers a value outside the enum.
  return Value{};
}

}  // namespace

// Reads YYYYMMDD from the first 8 characters and ignores the rest. Blank, short, non-digit or
// impossible dates all give 0, the empty date that the arithmetic in evalNode looks for.
long julianDay(std::string_view s) {
  if (s.size() < 8) return 0;
  s = s.substr(0, 8);
  if (!digitsOnly(s)) return 0;
  const long y = toLong(s.substr(0, 4)), m = toLong(s.substr(4, 2)), d = toLong(s.substr(6, 2));
  if (!validCivil(y, m, d)) return 0;
  return jdnFromCivil(y, m, d);
}

std::string dateText(long jdn) {
  // 5373484 is 9999-12-31, the last day with a four-digit year. Day numbers outside the range give
  // 8 blanks, the form of an empty date field.
  if (jdn <= 0 || jdn > 5373484) return std::string(8, ' ');
  long y, m, d;
  civilFromJdn(jdn, y, m, d);
  char buf[40];  // room for any long, though a valid date needs 8
  std::snprintf(buf, sizeof buf, "%04ld%02ld%02ld", y, m, d);
  return buf;
}

// Returns the compiled expression, or nullopt with the reason in *error. error may be null, and it
// is left untouched on success.
std::optional<Expression> Expression::compile(std::string_view text, std::span<const FieldInfo> fields,
                                              std::string* error) {
  Parser parser(text, fields);
  std::vector<Node> nodes;
  int root = -1;
  std::string why;
  // Zero bytes are refused before parsing. The tokenizer uses a zero character for the end of the
  // text, and the message quotes only the part before the byte.
  const size_t zero = text.find('\0');
  if (zero != std::string_view::npos)
    why = "expression \"" + std::string(text.substr(0, zero)) + "\" at " + std::to_string(zero + 1) + ": zero byte";
  else if (!parser.run(nodes, root, why) && why.empty())
    why = "expression \"" + std::string(text) + "\" at 1: cannot be read";
  if (!why.empty() || root < 0) {
    if (error) *error = why.empty() ? "expression \"" + std::string(text) + "\" at 1: value expected" : why;
    return std::nullopt;
  }
  Expression e;
  e.source_ = std::string(text);
  // Copies of an Expression share this vector. It is const, so evaluating one copy cannot disturb
  // another.
  e.nodes_ = std::make_shared<const std::vector<Node>>(std::move(nodes));
  e.root_ = root;
  return e;
}

// type and width read the root node without a check, so they need an expression that came from
// compile.
ValueType Expression::type() const { return (*nodes_)[static_cast<size_t>(root_)].type; }
int Expression::width() const { return (*nodes_)[static_cast<size_t>(root_)].width; }

// Gives the byte offset of the field in the record, not its number, when the whole expression is
// one field, else -1. "(NAME)" qualifies because parentheses add no node; UPPER(NAME) does not.
int Expression::plainField() const {
  const Node& n = (*nodes_)[static_cast<size_t>(root_)];
  return n.op == Op::Field ? n.field.offset : -1;
}

// Leaves the tree unchanged and returns a value of its own, so the result does not point into the
// record buffer.
Value Expression::evaluate(RecordView record) const { return evalNode(*nodes_, root_, record); }

}  // namespace vyr::xbase
