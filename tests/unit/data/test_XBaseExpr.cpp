// The xBase expression evaluator on real rows.
#include <gtest/gtest.h>

#include "DbfTable.h"
#include "DbfTestUtil.h"
#include "XBaseExpr.h"

using namespace data;

TEST(XBaseExpr, FunctionsAndOperators) {
  TDbfOptions opt;
  opt.ReadOnly = true;
  auto t = TDbfTable::Open(dbftest::FixtureDir() + "/minigui_test1/test1.dbf", opt);
  TDbfRecord r = t->Read(1);  // Homer Simpson, 1991-06-05, married, 44, 436.00
  struct {
    const char* expr;
    const char* text;  // expected text, or "T"/"F" for logical results
  } cases[] = {
      {"UPPER(TEST1->FIRST)", "HOMER               "},
      {"LOWER (LAST )", "simpson             "},
      {"TRIM(FIRST) + '/' + RTRIM(LAST)", "Homer/Simpson"},
      {"ALLTRIM('  a b  ')", "a b"},
      {"LTRIM('  x')", "x"},
      {"LEFT(LAST, 3) + RIGHT(TRIM(LAST), 2)", "Simon"},
      {"SUBSTR(LAST, 2, 3)", "imp"},
      {"SUBSTR(LAST, 5)", "son             "},
      {"STR(AGE)", "44"},
      {"STR(AGE, 5)", "   44"},
      {"STR(SALARY, 8, 1)", "   436.0"},
      {"STR(SALARY)", "436.00"},
      {"DTOS(HIREDATE)", "19910605"},
      {"STR(VAL('12.5') * 2, 6, 2)", " 25.00"},
      {"MARRIED", "T"},
      {"!MARRIED .OR. AGE > 40", "T"},
      {".NOT. DELETED()", "T"},
      {"TRIM(UPPER(FIRST)) == 'HOMER'", "T"},
      {"FIRST = 'Hom'", "T"},
      {"FIRST == 'Hom'", "F"},
      {"AGE <> 44", "F"},
      {"STR(RECNO(), 3)", "  1"},
  };
  for (const auto& c : cases) {
    // The expression is checked against the table's fields when it is built, so unknown names and
    // type errors throw here and never reach Evaluate.
    TXBaseExpr e(c.expr, *t);
    // Evaluate takes the raw record bytes and the record number; that number is what RECNO()
    // returns, so STR(RECNO(), 3) gives two spaces then 1.
    TXValue v = e.Evaluate(r.Bytes(), 1);
    // Logical results are compared as the letter T or F, and every other type by its Str text.
    std::string got = v.Type == 'L' ? (v.Log ? "T" : "F") : v.Str;
    EXPECT_EQ(got, c.text) << c.expr;
  }
  for (const char* bad : {"NOSUCH", "FOO(FIRST)", "UPPER(AGE)", "FIRST +", "STR()", "NOTES"})
    EXPECT_THROW(TXBaseExpr(bad, *t), EDbfError) << bad;
}

TEST(XBaseExpr, BlankNumberCountsAsZeroInStr) {
  TDbfOptions opt;
  opt.ReadOnly = true;
  auto t = TDbfTable::Open(dbftest::FixtureDir() + "/harbour_forfilter/test.dbf", opt);
  // The blank record leaves F0 empty, and STR still gives a number: zero, right-aligned in seven
  // characters.
  TXBaseExpr e("STR(F0)", *t);
  EXPECT_EQ(e.Evaluate(t->Blank().Bytes(), 1).Str, "      0");
}
