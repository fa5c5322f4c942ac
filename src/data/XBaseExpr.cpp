/*
 * Parses an xBase expression once into a tree of TNode and then evaluates that tree against raw
 * record bytes. TParser is a recursive-descent parser whose methods run from lowest to highest
 * precedence (Or, And, NotE, Cmp, Add, Mul, Unary, Primary), each calling the next and folding
 * left-associative operators into Bin nodes. Field names are resolved to column indexes, and
 * function names and argument counts are checked, while parsing. Eval walks the tree recursively,
 * reading fields at their offsets in the record and raising EDbfError on mismatched types.
 */
#include "XBaseExpr.h"

#include <cmath>
#include <vector>

#include "DbfCodePage.h"
#include "DbfTable.h"
#include "DbfValue.h"

namespace data {

// One node of the parsed tree: Lit uses lit, Field uses field as an index into the table's field
// list, Bin uses name as the operator and Func uses name as the upper-case function name; args
// holds one child for Not and Neg, two for Bin and any count for Func.
struct TXBaseExpr::TNode {
  enum Kind { Lit, Field, Func, Bin, Not, Neg } kind = Lit;
  TXValue lit;
  int field = -1;
  std::string name;  // function name or operator
  std::vector<std::unique_ptr<TNode>> args;
};

namespace {

using TNode = TXBaseExpr::TNode;

// ASCII-only upper-casing, so identifiers compare case-insensitively; bytes outside a-z, including
// code-page letters, stay as they are.
std::string Upper(std::string_view s) {
  std::string r(s);
  for (auto& c : r)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return r;
}

// Parse state: s is the text, p the read position that every method advances, table resolves field
// names, and text is the copy quoted in error messages.
struct TParser {
  std::string_view s;
  size_t p = 0;
  const TDbfTable& table;
  std::string text;

  [[noreturn]] void Fail(const std::string& why) const {
    throw EDbfError("Expressão não suportada \"" + text + "\": " + why);
  }
  void Ws() {
    while (p < s.size() && (s[p] == ' ' || s[p] == '\t' || s[p] == '\r' || s[p] == '\n')) ++p;
  }
  // Matches tok case-insensitively after skipping blanks by upper-casing only the input byte, so
  // each tok passed in must already be upper case; on no match p stays past the blanks and nothing
  // else is consumed. Example: ".and." matches ".AND.".
  bool Eat(std::string_view tok) {
    Ws();
    // Fails when fewer than tok.size() characters remain, so the loop below never reads past the
    // text.
    if (s.substr(p, tok.size()).size() == tok.size()) {
      bool same = true;
      for (size_t i = 0; i < tok.size(); ++i) {
        char a = s[p + i], b = tok[i];
        if (a >= 'a' && a <= 'z') a = static_cast<char>(a - 32);
        if (a != b) {
          same = false;
          break;
        }
      }
      if (same) {
        p += tok.size();
        return true;
      }
    }
    return false;
  }
  // Builds a unary node when b is null and a binary node otherwise.
  std::unique_ptr<TNode> Make(TNode::Kind k, std::string name, std::unique_ptr<TNode> a,
                              std::unique_ptr<TNode> b = nullptr) {
    auto n = std::make_unique<TNode>();
    n->kind = k;
    n->name = std::move(name);
    n->args.push_back(std::move(a));
    if (b) n->args.push_back(std::move(b));
    return n;
  }

  // Lowest precedence; the loop makes "a .OR. b .OR. c" into ((a OR b) OR c).
  std::unique_ptr<TNode> Or() {
    auto l = And();
    while (Eat(".OR.")) l = Make(TNode::Bin, "OR", std::move(l), And());
    return l;
  }
  std::unique_ptr<TNode> And() {
    auto l = NotE();
    while (Eat(".AND.")) l = Make(TNode::Bin, "AND", std::move(l), NotE());
    return l;
  }
  // .NOT. and ! bind tighter than .AND. but looser than comparisons, so "!a = b" negates the whole
  // comparison.
  std::unique_ptr<TNode> NotE() {
    Ws();
    if (Eat(".NOT.")) return Make(TNode::Not, "", NotE());
    // A '!' followed by '=' is the "!=" operator and is left for Cmp.
    if (p < s.size() && s[p] == '!' && !(p + 1 < s.size() && s[p + 1] == '=')) {
      ++p;
      return Make(TNode::Not, "", NotE());
    }
    return Cmp();
  }
  std::unique_ptr<TNode> Cmp() {
    auto l = Add();
    // Two-character operators come before their one-character prefixes, so "==" is not read as "="
    // nor "<=" as "<"; "!=" and "#" are then stored as "<>".
    static const char* ops[] = {"==", "<>", "!=", "<=", ">=", "=", "#", "<", ">", "$"};
    // The loop keeps chaining, so "a < b < c" parses as ((a < b) < c).
    for (;;) {
      bool found = false;
      for (const char* op : ops) {
        if (Eat(op)) {
          std::string o = op;
          if (o == "!=" || o == "#") o = "<>";
          l = Make(TNode::Bin, o, std::move(l), Add());
          found = true;
          break;
        }
      }
      if (!found) return l;
    }
  }
  std::unique_ptr<TNode> Add() {
    auto l = Mul();
    for (;;) {
      Ws();
      // A '-' followed by '>' is the alias arrow, not subtraction, so it ends the sum.
      if (p < s.size() && (s[p] == '+' || s[p] == '-') &&
          !(s[p] == '-' && p + 1 < s.size() && s[p + 1] == '>')) {
        std::string op(1, s[p++]);
        l = Make(TNode::Bin, op, std::move(l), Mul());
      } else {
        return l;
      }
    }
  }
  std::unique_ptr<TNode> Mul() {
    auto l = Unary();
    for (;;) {
      Ws();
      if (p < s.size() && (s[p] == '*' || s[p] == '/')) {
        std::string op(1, s[p++]);
        l = Make(TNode::Bin, op, std::move(l), Unary());
      } else {
        return l;
      }
    }
  }
  // A leading '-' builds a Neg node; a leading '+' is simply dropped.
  std::unique_ptr<TNode> Unary() {
    Ws();
    if (p < s.size() && s[p] == '-') {
      ++p;
      return Make(TNode::Neg, "", Unary());
    }
    if (p < s.size() && s[p] == '+') {
      ++p;
      return Unary();
    }
    return Primary();
  }
  std::unique_ptr<TNode> Primary() {
    Ws();
    if (p >= s.size()) Fail("fim inesperado");
    char c = s[p];
    if (c == '(') {
      ++p;
      auto e = Or();
      if (!Eat(")")) Fail("falta ')'");
      return e;
    }
    // Quoted text ends at the next matching quote and has no escapes, so a string may hold the
    // other quote character, as in "it's".
    if (c == '\'' || c == '"') {
      size_t end = s.find(c, p + 1);
      if (end == std::string_view::npos) Fail("texto sem fim");
      auto n = std::make_unique<TNode>();
      n->lit.Type = 'C';
      n->lit.Str = std::string(s.substr(p + 1, end - p - 1));
      p = end + 1;
      return n;
    }
    // Logical literals are tried before numbers because they also start with '.'.
    if (Eat(".T.") || Eat(".Y.")) {
      auto n = std::make_unique<TNode>();
      n->lit.Type = 'L';
      n->lit.Log = true;
      return n;
    }
    if (Eat(".F.") || Eat(".N.")) {
      auto n = std::make_unique<TNode>();
      n->lit.Type = 'L';
      n->lit.Log = false;
      return n;
    }
    // Dec counts the digits after the dot: "12.50" gives Dec 2, "7" gives Dec 0.
    if ((c >= '0' && c <= '9') || c == '.') {
      size_t b = p;
      while (p < s.size() && ((s[p] >= '0' && s[p] <= '9') || s[p] == '.')) ++p;
      auto n = std::make_unique<TNode>();
      n->lit.Type = 'N';
      std::string num(s.substr(b, p - b));
      n->lit.Num = ParseNumber(num);
      auto dot = num.find('.');
      n->lit.Dec = dot == std::string::npos ? 0 : static_cast<int>(num.size() - dot - 1);
      return n;
    }
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_') {
      size_t b = p;
      while (p < s.size() && ((s[p] >= 'A' && s[p] <= 'Z') || (s[p] >= 'a' && s[p] <= 'z') ||
                              (s[p] >= '0' && s[p] <= '9') || s[p] == '_'))
        ++p;
      std::string id = Upper(s.substr(b, p - b));
      Ws();
      // The alias and arrow are skipped and what follows is parsed as a Primary against this same
      // table, so both ALIAS->NAME and ALIAS->(expr) resolve within it.
      if (p + 1 < s.size() && s[p] == '-' && s[p + 1] == '>') {  // ALIAS->FIELD or ALIAS->(expr)
        p += 2;
        Ws();
        if (p < s.size() && s[p] == '(') return Primary();
        return Primary();
      }
      if (p < s.size() && s[p] == '(') {
        ++p;
        auto n = std::make_unique<TNode>();
        n->kind = TNode::Func;
        n->name = id;
        // An immediate ')' gives an empty argument list, as DELETED() and RECNO() need; otherwise
        // each argument is a full Or expression, separated by commas.
        if (!Eat(")")) {
          for (;;) {
            n->args.push_back(Or());
            if (Eat(")")) break;
            if (!Eat(",")) Fail("falta ',' ou ')'");
          }
        }
        CheckFunc(*n);
        return n;
      }
      auto n = std::make_unique<TNode>();
      n->kind = TNode::Field;
      n->field = table.FieldIndex(id);
      // A name longer than 10 characters is retried with only its first 10 characters.
      if (n->field < 0 && id.size() > 10) n->field = table.FieldIndex(id.substr(0, 10));
      if (n->field < 0) Fail("campo " + id + " não existe");
      // Only these field types can be read by Eval; any other type is rejected while parsing.
      char t = table.Fields()[n->field].Type;
      if (std::string_view("CNFDLIYBT").find(t) == std::string_view::npos)
        Fail("campo " + id + " de tipo " + std::string(1, t));
      return n;
    }
    Fail(std::string("caractere '") + c + "'");
  }
  // Checks the name against the table and the argument count against min and max; unknown names
  // fail, so Eval only meets listed functions with a valid count.
  void CheckFunc(const TNode& n) {
    struct F {
      const char* name;
      size_t min, max;
    };
    static const F fs[] = {{"UPPER", 1, 1},   {"LOWER", 1, 1},   {"TRIM", 1, 1}, {"RTRIM", 1, 1},
                           {"LTRIM", 1, 1},   {"ALLTRIM", 1, 1}, {"LEFT", 2, 2}, {"RIGHT", 2, 2},
                           {"SUBSTR", 2, 3},  {"STR", 1, 3},     {"DTOS", 1, 1}, {"VAL", 1, 1},
                           {"DELETED", 0, 0}, {"RECNO", 0, 0},   {"IIF", 3, 3},  {"EMPTY", 1, 1}};
    for (const auto& f : fs)
      if (n.name == f.name) {
        if (n.args.size() < f.min || n.args.size() > f.max) Fail("argumentos de " + n.name);
        return;
      }
    Fail("função " + n.name);
  }
};

// Builds a numeric value; Len and Dec default to width 10 with no decimals, which STR falls back
// on.
TXValue Num(double v, int len = 10, int dec = 0) {
  TXValue r;
  r.Type = 'N';
  r.Num = v;
  r.Len = len;
  r.Dec = dec;
  return r;
}
TXValue Str(std::string s) {
  TXValue r;
  r.Type = 'C';
  r.Str = std::move(s);
  return r;
}
TXValue Log(bool b) {
  TXValue r;
  r.Type = 'L';
  r.Log = b;
  return r;
}

[[noreturn]] void TypeError(const std::string& what) {
  throw EDbfError("Expressão com tipos incompatíveis: " + what);
}

// Returns -1, 0 or 1. Both sides must have the same type, otherwise TypeError; exact only affects
// text.
int Compare(const TXValue& a, const TXValue& b, bool exact) {
  if (a.Type == 'C' && b.Type == 'C') {
    if (exact) {
      int c = a.Str.compare(b.Str);
      return c < 0 ? -1 : c > 0;
    }
    // Non-exact comparison: the left side is compared over the right side's length.
    std::string_view l = a.Str;
    // Example: "ABCD" = "AB" cuts the left side to "AB" and is equal, while "AB" = "ABCD" compares
    // "AB" with "ABCD" and is less.
    if (l.size() > b.Str.size()) l = l.substr(0, b.Str.size());
    int c = l.compare(b.Str);
    return c < 0 ? -1 : c > 0;
  }
  double x, y;
  if (a.Type == 'N' && b.Type == 'N') {
    x = a.Num;
    y = b.Num;
  } else if (a.Type == 'D' && b.Type == 'D') {
    x = a.Jdn;
    y = b.Jdn;
  } else if (a.Type == 'T' && b.Type == 'T') {
    // Date-times compare by Num, the day plus the fraction of a day.
    x = a.Num;
    y = b.Num;
  } else if (a.Type == 'L' && b.Type == 'L') {
    x = a.Log;
    y = b.Log;
  } else
    TypeError("comparação");
  return x < y ? -1 : x > y;
}

}  // namespace

TXBaseExpr::TXBaseExpr(std::string_view text, const TDbfTable& table) : text_(text), table_(&table) {
  TParser ps{text, 0, table, std::string(text)};
  root_ = ps.Or();
  // Trailing blanks are allowed; any other leftover text fails.
  ps.Ws();
  if (ps.p != text.size()) ps.Fail("texto a mais");
  // Evaluate once on a blank record, so type errors show at open time.
  auto blank = table.Blank();
  // The blank record only checks the paths it takes: .AND. and .OR. may skip their right side and
  // IIF evaluates one branch, so a type error there can still appear later.
  Evaluate(blank.Bytes(), 1);
}

TXBaseExpr::~TXBaseExpr() = default;
TXBaseExpr::TXBaseExpr(TXBaseExpr&&) noexcept = default;

namespace {

// Evaluates node n on record rec; recno feeds RECNO() and t supplies the field layouts and the
// code page. Children are evaluated first and their types checked per operator.
TXValue Eval(const TNode& n, std::string_view rec, uint32_t recno, const TDbfTable& t) {
  switch (n.kind) {
    case TNode::Lit:
      return n.lit;
    case TNode::Field: {
      const TDbfField& f = t.Fields()[n.field];
      // Field bytes sit at the field's offset in the record, which starts with the delete flag
      // that DELETED reads.
      std::string_view raw = rec.substr(f.Offset, f.Length);
      TXValue v;
      // FieldType marks the value as a bare field so STR() can use its own width; operators that
      // build a new value clear it.
      v.FieldType = f.Type;
      switch (f.Type) {
        case 'C':
          v.Type = 'C';
          v.Str = std::string(raw);
          break;
        case 'N':
        case 'F':
          v.Type = 'N';
          v.Num = ParseNumber(raw);
          v.Len = f.Length;
          v.Dec = f.Decimals;
          break;
        case 'I':
          v.Type = 'N';
          v.Num = static_cast<int32_t>(GetLE32(raw.data()));
          v.Len = 10;
          break;
        case 'Y':
          v.Type = 'N';
          v.Cur = ReadI64(raw.data());
          // Y fields hold the value times 10 000: 123456 becomes 12.3456.
          v.Num = static_cast<double>(v.Cur) / 10000.0;
          v.Len = 20;
          v.Dec = 4;
          break;
        case 'B':
          v.Type = 'N';
          v.Num = ReadF64(raw.data());
          v.Len = 20;
          v.Dec = f.Decimals;
          break;
        case 'D':
          v.Type = 'D';
          v.Jdn = ParseDate(raw);
          break;
        case 'L':
          v.Type = 'L';
          // Only T, t, Y or y in the first byte count as true; a blank or any other byte is false.
          v.Log = !raw.empty() && (raw[0] == 'T' || raw[0] == 't' || raw[0] == 'Y' || raw[0] == 'y');
          break;
        case 'T': {
          v.Type = 'T';
          int32_t d = static_cast<int32_t>(GetLE32(raw.data()));
          int32_t ms = static_cast<int32_t>(GetLE32(raw.data() + 4));
          // Day number plus milliseconds as a fraction of a day: 43 200 000 ms adds 0.5.
          v.Num = d + ms / 86400000.0;
          break;
        }
      }
      return v;
    }
    case TNode::Not: {
      TXValue a = Eval(*n.args[0], rec, recno, t);
      if (a.Type != 'L') TypeError("!");
      return Log(!a.Log);
    }
    case TNode::Neg: {
      TXValue a = Eval(*n.args[0], rec, recno, t);
      if (a.Type != 'N') TypeError("-");
      a.Num = -a.Num;
      // Negation yields a computed value, so STR(-FIELD) falls back to width 10 with no decimals.
      a.FieldType = 0;
      return a;
    }
    case TNode::Bin: {
      const std::string& op = n.name;
      // AND and OR short-circuit: the right side is evaluated only when the left does not decide
      // the result.
      if (op == "AND" || op == "OR") {
        TXValue a = Eval(*n.args[0], rec, recno, t);
        if (a.Type != 'L') TypeError(op);
        if (op == "AND" && !a.Log) return Log(false);
        if (op == "OR" && a.Log) return Log(true);
        TXValue b = Eval(*n.args[1], rec, recno, t);
        if (b.Type != 'L') TypeError(op);
        return Log(b.Log);
      }
      TXValue a = Eval(*n.args[0], rec, recno, t);
      TXValue b = Eval(*n.args[1], rec, recno, t);
      if (op == "+") {
        if (a.Type == 'C' && b.Type == 'C') return Str(a.Str + b.Str);
        if (a.Type == 'N' && b.Type == 'N')
          return Num(a.Num + b.Num, std::max(a.Len, b.Len), std::max(a.Dec, b.Dec));
        if (a.Type == 'D' && b.Type == 'N') {
          // Adding a number to a date moves it that many days, dropping any fraction.
          a.Jdn += static_cast<int32_t>(b.Num);
          a.FieldType = 0;
          return a;
        }
        TypeError("+");
      }
      if (op == "-") {
        if (a.Type == 'C' && b.Type == 'C') {
          // Text minus text moves the left side's trailing blanks to the end: "AB  " - "CD" gives
          // "ABCD  ".
          std::string l(TrimRight(a.Str));
          size_t pad = a.Str.size() - l.size();
          return Str(l + b.Str + std::string(pad, ' '));
        }
        if (a.Type == 'N' && b.Type == 'N')
          return Num(a.Num - b.Num, std::max(a.Len, b.Len), std::max(a.Dec, b.Dec));
        // Date minus date gives the count of days between them.
        if (a.Type == 'D' && b.Type == 'D') return Num(a.Jdn - b.Jdn);
        if (a.Type == 'D' && b.Type == 'N') {
          a.Jdn -= static_cast<int32_t>(b.Num);
          a.FieldType = 0;
          return a;
        }
        TypeError("-");
      }
      if (op == "*" || op == "/") {
        if (a.Type != 'N' || b.Type != 'N') TypeError(op);
        // Division by zero yields 0 instead of failing; quotients always carry 2 decimals,
        // products the sum of both sides' decimals.
        if (op == "/") return Num(b.Num == 0 ? 0 : a.Num / b.Num, 10, 2);
        return Num(a.Num * b.Num, 10, a.Dec + b.Dec);
      }
      if (op == "$") {
        if (a.Type != 'C' || b.Type != 'C') TypeError("$");
        // a $ b is true when a occurs anywhere in b.
        return Log(b.Str.find(a.Str) != std::string::npos);
      }
      // Only == compares text exactly; = and the other comparisons cut the left side to the right
      // side's length.
      int c = Compare(a, b, op == "==");
      if (op == "==" || op == "=") return Log(c == 0);
      if (op == "<>") return Log(c != 0);
      if (op == "<") return Log(c < 0);
      if (op == "<=") return Log(c <= 0);
      if (op == ">") return Log(c > 0);
      if (op == ">=") return Log(c >= 0);
      TypeError(op);
    }
    case TNode::Func:
      // Functions leave the switch and are handled by the code below.
      break;
  }
  const std::string& f = n.name;
  // DELETED reads the delete flag and RECNO the number passed in; neither has arguments, so both
  // come before args[0] is read.
  if (f == "DELETED") return Log(!rec.empty() && rec[0] == '*');
  if (f == "RECNO") return Num(recno);
  TXValue a = Eval(*n.args[0], rec, recno, t);
  auto needC = [&](const TXValue& v) {
    if (v.Type != 'C') TypeError(f);
  };
  auto needN = [&](const TXValue& v) {
    if (v.Type != 'N') TypeError(f);
  };
  if (f == "IIF") {
    if (a.Type != 'L') TypeError(f);
    // Only the chosen branch is evaluated, so the other may hold a type error that never shows.
    return Eval(*n.args[a.Log ? 1 : 2], rec, recno, t);
  }
  if (f == "UPPER" || f == "LOWER") {
    needC(a);
    // Case mapping goes byte by byte through the table's code page, so accented letters map as
    // that page defines.
    const TDbfCodePage& cp = TDbfCodePage::Get(t.CodePage());
    for (auto& ch : a.Str) {
      uint8_t b = static_cast<uint8_t>(ch);
      ch = static_cast<char>(f == "UPPER" ? cp.Upper(b) : cp.Lower(b));
    }
    a.FieldType = 0;
    return a;
  }
  if (f == "TRIM" || f == "RTRIM") {
    needC(a);
    return Str(std::string(TrimRight(a.Str)));
  }
  if (f == "LTRIM") {
    needC(a);
    return Str(std::string(TrimLeft(a.Str)));
  }
  if (f == "ALLTRIM") {
    needC(a);
    return Str(std::string(TrimLeft(TrimRight(a.Str))));
  }
  if (f == "EMPTY") {
    switch (a.Type) {
      case 'C':
        return Log(IsBlank(a.Str));
      case 'N':
        return Log(a.Num == 0);
      case 'D':
        return Log(a.Jdn == 0);
      case 'L':
        return Log(!a.Log);
      default:
        // Date-times and any other type count as empty when Num is 0.
        return Log(a.Num == 0);
    }
  }
  if (f == "LEFT" || f == "RIGHT") {
    needC(a);
    TXValue b = Eval(*n.args[1], rec, recno, t);
    needN(b);
    // k is the count clamped to 0..length: LEFT("ABC", 5) gives "ABC", RIGHT("ABC", 0) gives "".
    size_t k = b.Num <= 0 ? 0 : std::min(a.Str.size(), static_cast<size_t>(b.Num));
    return Str(f == "LEFT" ? a.Str.substr(0, k) : a.Str.substr(a.Str.size() - k));
  }
  if (f == "SUBSTR") {
    needC(a);
    TXValue b = Eval(*n.args[1], rec, recno, t);
    needN(b);
    // start is 1-based and clamped: SUBSTR("HELLO", 2, 3) gives from 1 and len min(4, 3) = 3, so
    // "ELL"; a start past the end gives "".
    long start = static_cast<long>(b.Num);
    if (start < 1) start = 1;
    size_t from = std::min(a.Str.size(), static_cast<size_t>(start - 1));
    size_t len = a.Str.size() - from;
    if (n.args.size() == 3) {
      TXValue c = Eval(*n.args[2], rec, recno, t);
      needN(c);
      len = c.Num <= 0 ? 0 : std::min(len, static_cast<size_t>(c.Num));
    }
    return Str(a.Str.substr(from, len));
  }
  if (f == "STR") {
    needN(a);
    // A bare field uses its own width and decimals, any other number 10 and 0. A given width
    // resets decimals to 0 unless a third argument sets them.
    int width = a.FieldType ? a.Len : 10;
    int dec = a.FieldType ? a.Dec : 0;
    if (n.args.size() >= 2) {
      TXValue b = Eval(*n.args[1], rec, recno, t);
      needN(b);
      width = static_cast<int>(b.Num);
      dec = 0;
    }
    if (n.args.size() == 3) {
      TXValue c = Eval(*n.args[2], rec, recno, t);
      needN(c);
      dec = static_cast<int>(c.Num);
    }
    return Str(XStr(a.Num, width, dec));
  }
  if (f == "DTOS") {
    if (a.Type != 'D') TypeError(f);
    // An empty date becomes eight blanks, the width of YYYYMMDD.
    if (a.Jdn == 0) return Str("        ");
    int y, m, d;
    CivilFromJulian(a.Jdn, y, m, d);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d", y, m, d);
    return Str(buf);
  }
  if (f == "VAL") {
    needC(a);
    // Decimals are the digits after the dot of the trimmed text: VAL(" 3.25 ") gives 3.25 with Dec
    // 2.
    std::string_view sv = TrimLeft(TrimRight(a.Str));
    auto dot = sv.find('.');
    return Num(ParseNumber(sv), 10,
               dot == std::string_view::npos ? 0 : static_cast<int>(sv.size() - dot - 1));
  }
  TypeError(f);
}

}  // namespace

// The record must come from the table given at construction, since field offsets are read from it.
TXValue TXBaseExpr::Evaluate(std::string_view record, uint32_t recno) const {
  return Eval(*root_, record, recno, *table_);
}

// Throws EDbfError naming the expression when the result is not logical.
bool TXBaseExpr::IsTrue(std::string_view record, uint32_t recno) const {
  TXValue v = Evaluate(record, recno);
  if (v.Type != 'L') throw EDbfError("A expressão \"" + text_ + "\" não é lógica");
  return v.Log;
}

}  // namespace data
