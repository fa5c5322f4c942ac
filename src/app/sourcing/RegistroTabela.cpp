/*
 * Reads typed values from the query's current row for the event builders: raw and trimmed text,
 * decimal amounts held as ten-thousandths, dates, integers and periods normalized to YYYY-MM. Any
 * field that cannot be read throws EParadaDados naming the table, field, key label and the text
 * read. Decimal text is split by Decompor into digits and decimal places, then LerValor scales it
 * to four places. TValor::Texto prints it back, and ComoDouble parses that text. ParametroChave
 * turns an integer key into the form its column stores.
 */
#include "RegistroTabela.h"

#include <charconv>
#include <cstdio>

#include "DbfError.h"
#include "Utilitarios.h"

namespace app {

namespace {

bool Digitos(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// The string comparison is valid only because both sides are exactly two digits.
bool MesValido(std::string_view mm) {
  return Digitos(mm) && mm.size() == 2 && mm >= "01" && mm <= "12";
}

// Digits of a decimal text with the position of its decimal point: value = digits x 10^-casas.
struct TDecimalLido {
  std::string digitos;
  int casas = 0;
  bool negativo = false;
};

// Example "1.234,5e1": exponent 1, the last separator ',' is the decimal point, digits "12345",
// casas 1, then 1-1=0, so the value is 12345.
bool Decompor(std::string_view t, TDecimalLido& d) {
  if (!t.empty() && (t.front() == '-' || t.front() == '+')) {
    d.negativo = t.front() == '-';
    t.remove_prefix(1);
  }
  int expoente = 0;
  if (const auto e = t.find_first_of("eE"); e != std::string_view::npos) {
    std::string_view ex = t.substr(e + 1);
    if (!ex.empty() && ex.front() == '+') ex.remove_prefix(1);
    const auto r = std::from_chars(ex.data(), ex.data() + ex.size(), expoente);
    if (ex.empty() || r.ec != std::errc() || r.ptr != ex.data() + ex.size() || expoente > 30 ||
        expoente < -30)
      return false;
    t = t.substr(0, e);
  }
  // The last "." or "," is the decimal point; earlier ones group thousands.
  const auto ponto = t.find_last_of(".,");
  for (size_t i = 0; i < t.size(); ++i) {
    const char c = t[i];
    if (c >= '0' && c <= '9') {
      d.digitos += c;
      if (ponto != std::string_view::npos && i > ponto) ++d.casas;
    } else if ((c == '.' || c == ',') && (i == ponto || ponto == std::string_view::npos || i < ponto)) {
      if (i != ponto && c == t[ponto]) return false;  // "1.2.3": two points of the same kind
    } else {
      return false;
    }
  }
  if (d.digitos.empty()) return false;
  // A positive exponent moves the point right: "5e2" ends with casas -2.
  d.casas -= expoente;
  return true;
}

}  // namespace

// Parsing the exact decimal text keeps the double as close to the stored amount as possible.
double TValor::ComoDouble() const {
  const std::string t = Texto();
  double v = 0;
  std::from_chars(t.data(), t.data() + t.size(), v);
  return v;
}

std::string TValor::Texto() const {
  const bool negativo = DezMilesimos < 0;
  // Unsigned negation takes the magnitude without signed overflow, even for the most negative
  // value.
  const uint64_t a = negativo ? 0 - static_cast<uint64_t>(DezMilesimos) : static_cast<uint64_t>(DezMilesimos);
  std::string t = std::to_string(a / 10000);
  // A zero fraction is omitted and trailing zeros are trimmed: 12500 prints "1.25" and 10000
  // prints "1".
  if (const uint64_t f = a % 10000) {
    char buf[8];
    std::snprintf(buf, sizeof buf, ".%04u", static_cast<unsigned>(f));
    std::string fracao = buf;
    while (fracao.back() == '0') fracao.pop_back();
    t += fracao;
  }
  return negativo ? "-" + t : t;
}

bool LerValor(std::string_view texto, TValor& valor) {
  const std::string t = Aparar(std::string(texto));
  valor = {};
  // Blank text is a valid zero.
  if (t.empty()) return true;
  TDecimalLido d;
  if (!Decompor(t, d)) return false;
  // Scale to 4 decimals: drop the extra digits rounding half away from zero, or append zeros.
  std::string inteiro = d.digitos;
  bool arredonda = false;
  // "1.23456" has digits 123456 and casas 5. The cut at 5 keeps "12345", and the '6' rounds it to
  // 12346, which is 1.2346.
  if (d.casas > 4) {
    const size_t corte =
        inteiro.size() > static_cast<size_t>(d.casas - 4) ? inteiro.size() - (d.casas - 4) : 0;
    arredonda = corte < inteiro.size() && inteiro[corte] >= '5';
    inteiro = inteiro.substr(0, corte);
  } else {
    inteiro.append(static_cast<size_t>(4 - d.casas), '0');
  }
  const auto inicio = inteiro.find_first_not_of('0');
  inteiro = inicio == std::string::npos ? "0" : inteiro.substr(inicio);
  // 18 digits always fit in int64_t.
  if (inteiro.size() > 18) return false;  // beyond any amount a table holds
  int64_t v = 0;
  std::from_chars(inteiro.data(), inteiro.data() + inteiro.size(), v);
  // The increment is added to the magnitude before the sign, so rounding goes half away from zero.
  if (arredonda) ++v;
  valor.DezMilesimos = d.negativo ? -v : v;
  return true;
}

// The text is trimmed and must be exactly 7 characters. "03/2024" and "2024/03" both give
// "2024-03". The month-first form is tried first, and the year is checked only for digits.
bool PeriodoAnoMes(std::string_view armazenado, std::string& anoMes) {
  const std::string t = Aparar(std::string(armazenado));
  if (t.size() != 7) return false;
  const std::string_view s = t;
  if ((s[2] == '/' || s[2] == '-' || s[2] == '.') && MesValido(s.substr(0, 2)) && Digitos(s.substr(3, 4))) {
    anoMes = std::string(s.substr(3, 4)) + "-" + std::string(s.substr(0, 2));
    return true;
  }
  if ((s[4] == '-' || s[4] == '/') && Digitos(s.substr(0, 4)) && MesValido(s.substr(5, 2))) {
    anoMes = std::string(s.substr(0, 4)) + "-" + std::string(s.substr(5, 2));
    return true;
  }
  return false;
}

// Going through PeriodoAnoMes lets either stored form yield MM/YYYY.
bool PeriodoMesAno(std::string_view periodo, std::string& mesAno) {
  std::string anoMes;
  if (!PeriodoAnoMes(periodo, anoMes)) return false;
  mesAno = anoMes.substr(5, 2) + "/" + anoMes.substr(0, 4);
  return true;
}

std::string TRegistroTabela::Texto(const char* campo) const {
  return q_.FieldByName(campo).AsString();
}

std::string TRegistroTabela::Codigo(const char* campo) const {
  return Aparar(Texto(campo));
}

// Always throws, so callers never continue with the unread value.
void TRegistroTabela::Invalido(const char* campo, const std::string& oque, const std::string& lido) const {
  throw EParadaDados("Tabela " + tabela_ + ", campo " + campo + ", " + chave_ + ": " + oque + " (lido: \"" +
                     lido + "\").");
}

TValor TRegistroTabela::Valor(const char* campo) const {
  const std::string t = Texto(campo);
  TValor v;
  if (!LerValor(t, v)) Invalido(campo, "valor numérico inválido", t);
  return v;
}

// A blank date returns 0 with no error. A count of exactly 3 means nothing follows the date,
// because a trailing character would fill %c and make the count 4. TryEncodeDateTime rejects
// impossible dates such as 31/02.
TDateTime TRegistroTabela::Data(const char* campo) const {
  const std::string t = Codigo(campo);
  if (t.empty()) return 0;
  int d = 0, m = 0, a = 0;
  char resto = 0;
  const bool lida = std::sscanf(t.c_str(), "%2d/%2d/%4d%c", &d, &m, &a, &resto) == 3 ||
                    std::sscanf(t.c_str(), "%4d-%2d-%2d%c", &a, &m, &d, &resto) == 3 ||
                    (t.size() == 8 && Digitos(t) && std::sscanf(t.c_str(), "%4d%2d%2d", &a, &m, &d) == 3);
  TDateTime dt = 0;
  if (!lida || !TryEncodeDateTime(a, m, d, 0, 0, 0, 0, dt)) Invalido(campo, "data inválida", t);
  return dt;
}

int64_t TRegistroTabela::Inteiro(const char* campo) const {
  const std::string t = Codigo(campo);
  // A numeric column may show "7.00"; the key is its integer value.
  std::string inteiro = t;
  // "7.00" becomes "7". "7.50" stays whole and is passed to TextoInteiro as it is.
  if (const auto p = t.find('.');
      p != std::string::npos && t.find_first_not_of('0', p + 1) == std::string::npos)
    inteiro = t.substr(0, p);
  if (!TextoInteiro(inteiro)) Invalido(campo, "número inteiro inválido", t);
  return std::stoll(inteiro);
}

std::string TRegistroTabela::Periodo(const char* campo) const {
  const std::string t = Texto(campo);
  std::string anoMes;
  if (!PeriodoAnoMes(t, anoMes)) Invalido(campo, "período inválido, use MM/AAAA ou AAAA-MM", t);
  return anoMes;
}

// For a character column ('C' or 'V'), the record holding the key is found and its stored text is
// returned, so the parameter matches that column's text. If the column is of another type, or the
// lookup gives record number 0, the key is returned as plain decimal text.
std::string ParametroChave(TsDM& dm, const std::string& tabela, const std::string& campo, int64_t chave) {
  const data::TDbfTable& t = dm.Tabela(tabela);
  const int f = t.FieldIndexOrThrow(campo);
  const char tipo = t.Fields()[f].Type;
  if (tipo == 'C' || tipo == 'V') {
    if (const uint32_t rec = LocalizarChaveInteira(t, campo, chave)) return t.Read(rec).AsString(f);
  }
  return std::to_string(chave);
}

}  // namespace app
