// Reading the suite's event tables into event values. A suite keeps keys as numbers or text,
// dates as dates or text, amounts with two or four decimals (or as binary doubles), and periods
// as "MM/YYYY" or "YYYY-MM": every field is read through its text and converted here, so a folder
// written by any program gives the same events. Amounts are exact (fixed point, 1/10 000 units)
// until they become the event's value, so sums never drift.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "DbfQuery.h"
#include "ZIVuDFeDateTime.h"
#include "sDM1.h"

namespace app {

// A sourcing step stopped for the company's data (nothing found, a value that cannot be read):
// its lines go to the memo and nothing is sent.
class EParadaDados : public std::runtime_error {
 public:
  explicit EParadaDados(std::vector<std::string> linhas)
      : std::runtime_error(linhas.empty() ? std::string() : linhas.front()), Linhas(std::move(linhas)) {}
  explicit EParadaDados(const std::string& linha) : EParadaDados(std::vector<std::string>{linha}) {}
  std::vector<std::string> Linhas;
};

// An amount in 1/10 000 units (the suite's fixed-point currency), exact under addition.
struct TValor {
  int64_t DezMilesimos = 0;
  TValor& operator+=(TValor v) {
    DezMilesimos += v.DezMilesimos;
    return *this;
  }
  // The double nearest to the exact decimal, so that its shortest form is that decimal again
  // (the XML writer rounds that form to two places).
  double ComoDouble() const;
  // "-123.4568", without trailing zeros in the fraction.
  std::string Texto() const;
};

// Decimal text ("123.45", "-0,5", "1.234,56", "1e-05") to 1/10 000 units, further digits
// rounded half away from zero. False for anything else; blank text is 0.
bool LerValor(std::string_view texto, TValor& valor);

// A stored period as "YYYY-MM": "MM/YYYY" (also with "-" or "." as separator) or "YYYY-MM"
// (also "YYYY/MM"), blanks around ignored, month 01 to 12. False for anything else.
bool PeriodoAnoMes(std::string_view armazenado, std::string& anoMes);
// "YYYY-MM" (or "MM/YYYY") as "MM/YYYY", the form the suite keeps in the invoice tables; false
// when the text is neither.
bool PeriodoMesAno(std::string_view periodo, std::string& mesAno);

// The current row of a query over one table, read by field name. Errors name the table, the
// field and the record key.
class TRegistroTabela {
 public:
  TRegistroTabela(const data::TDbfQuery& q, std::string tabela, std::string chave)
      : q_(q), tabela_(std::move(tabela)), chave_(std::move(chave)) {}

  // The text as stored, right-trimmed.
  std::string Texto(const char* campo) const;
  // The text without blanks at either end (codes, numbers, keys).
  std::string Codigo(const char* campo) const;
  TValor Valor(const char* campo) const;
  // A date stored as a date or as "dd/mm/yyyy", "yyyy-mm-dd" or "yyyymmdd" text; 0 when blank.
  TDateTime Data(const char* campo) const;
  // An integer stored as a number or as digits; blank or anything else is an error.
  int64_t Inteiro(const char* campo) const;
  // The period as "YYYY-MM"; any other text (blank included) is an error.
  std::string Periodo(const char* campo) const;

 private:
  [[noreturn]] void Invalido(const char* campo, const std::string& oque, const std::string& lido) const;
  const data::TDbfQuery& q_;
  std::string tabela_;
  std::string chave_;  // "NO_REG 7", for the messages
};

// The text to bind for an integer key compared with `campo` of `tabela`: numeric columns compare
// as numbers; a character column may keep the key padded ("0007", "   7"), so the stored text of
// the first row holding that integer is bound (the plain digits when no row has it).
std::string ParametroChave(TsDM& dm, const std::string& tabela, const std::string& campo, int64_t chave);

}  // namespace app
