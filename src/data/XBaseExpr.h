// xBase expressions as index keys and FOR clauses use them: field names (also ALIAS->FIELD),
// string and number literals, + and -, UPPER, LOWER, TRIM, RTRIM, LTRIM, ALLTRIM, LEFT, RIGHT,
// SUBSTR, STR (1-3 arguments), DTOS, VAL, RECNO, DELETED, IIF, the comparisons (=, ==, <>, #, !=,
// <, <=, >, >=), !, .NOT., .AND., .OR. Text stays in the table's code page.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace data {

class TDbfTable;

struct TXValue {
  char Type = 'U';        // C text, N number, D date, L logical, T date-time, U unknown
  std::string Str;        // C: bytes in the table code page
  double Num = 0;         // N: value; T: Julian day + fraction
  int32_t Jdn = 0;        // D: Julian day number, 0 when empty
  bool Log = false;       // L
  int Len = 10, Dec = 0;  // N: the width STR() uses when none is given
  char FieldType = 0;     // when the value is a bare field: its DBF type (I, Y, B, N ...)
  int64_t Cur = 0;        // Y field: value x 10 000
};

class TXBaseExpr {
 public:
  // Parses text against a table's fields; throws EDbfError with the reason when it cannot.
  TXBaseExpr(std::string_view text, const TDbfTable& table);
  ~TXBaseExpr();
  TXBaseExpr(TXBaseExpr&&) noexcept;

  const std::string& Text() const { return text_; }
  // Evaluates on a raw record image (delete flag first) with its record number.
  TXValue Evaluate(std::string_view record, uint32_t recno) const;
  bool IsTrue(std::string_view record, uint32_t recno) const;

  struct TNode;

 private:
  std::string text_;
  const TDbfTable* table_;
  std::unique_ptr<TNode> root_;
};

}  // namespace data
