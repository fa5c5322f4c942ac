/*
 * Turns field values into XML text and alert lines for TGerador. The anonymous-namespace helpers
 * read a TValorCampo as a number, integer, date-time or boolean, and format decimals, dates and
 * padding. wCampo chooses a conversion by field kind, checks the occurrence and length rules
 * through wAlerta, and then appends the element to ArquivoFormatoXML unless SomenteValidar is set.
 * wGrupo keeps FTagNivel (the %TAGNIVEL% chain of the alert lines) and Opcoes.NivelIdentacao in
 * step as groups open and close, so the indentation depth returns to its start only when every
 * opened group is closed.
 */
#include "pcnGerador.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "ZIVuDFeException.h"

namespace {

// Day counts of 0001-01-01 and of the day after 9999-12-31: the range a date can take.
constexpr double kPrimeiroDia = -693593.0;
// The upper bound is exclusive: LerDataHora accepts a day count only when it is below this value,
// so any time of the last day still passes.
constexpr double kAposUltimoDia = 2958466.0;

void SubstituirTodos(std::string& s, std::string_view de, std::string_view para) {
  if (de.empty()) return;
  // The next search starts after the inserted replacement, so a replacement that contains `de` is
  // not replaced again. An empty `de` returns early because it would match at every position.
  for (std::size_t pos = s.find(de); pos != std::string::npos; pos = s.find(de, pos + para.size()))
    s.replace(pos, de.size(), para);
}

// Left-pads with "0" up to `tamanho` characters, after the sign of a negative number.
void PreencherZeros(std::string& s, int tamanho) {
  // Length is measured with ContarCaracteres, as in wCampo's rules. Example: "-5" with tamanho 4
  // gives atual 2, so 2 zeros go in after the sign, giving "-005".
  const std::size_t atual = ContarCaracteres(s);
  if (tamanho <= 0 || atual >= static_cast<std::size_t>(tamanho)) return;
  const std::size_t pos = !s.empty() && s[0] == '-' ? 1 : 0;
  s.insert(pos, static_cast<std::size_t>(tamanho) - atual, '0');
}

// Reads a text as a number: an optional sign, digits and one decimal separator ("." or, when the
// text holds no ".", a single ","), an optional exponent. No thousands separators.
bool LerRealTexto(std::string_view texto, double& out) {
  // from_chars does not accept a leading '+', so it is removed here.
  std::string t(TextoAparado(texto));
  if (!t.empty() && t[0] == '+') t.erase(0, 1);
  if (t.empty()) return false;
  // "1,5" becomes "1.5". "1,000,5" keeps both commas and "1.000,5" keeps its comma, so in both
  // cases from_chars stops early and the end-of-text check rejects the text.
  if (t.find('.') == std::string::npos) {
    const std::size_t virgula = t.find(',');
    if (virgula != std::string::npos && t.find(',', virgula + 1) == std::string::npos) t[virgula] = '.';
  }
  double v = 0;
  const auto r = std::from_chars(t.data(), t.data() + t.size(), v, std::chars_format::general);
  // The whole text must be consumed. The general format also parses "inf" and "nan", which the
  // isfinite check rejects.
  if (r.ec != std::errc() || r.ptr != t.data() + t.size() || !std::isfinite(v)) return false;
  out = v;
  return true;
}

// Booleans read as 0 or 1; non-finite floating-point values count as unreadable.
bool LerReal(const TValorCampo& valor, double& out) {
  switch (valor.Tipo()) {
    case TValorCampo::tvTexto:
      return LerRealTexto(valor.Texto(), out);
    case TValorCampo::tvInteiro:
    case TValorCampo::tvLogico:
      out = static_cast<double>(valor.Inteiro());
      return true;
    case TValorCampo::tvReal:
      if (!std::isfinite(valor.Real())) return false;
      out = valor.Real();
      return true;
  }
  return false;
}

// The value as a 32-bit integer; 0 when it cannot be read as one (fractions are rounded half away
// from zero, values outside the 32-bit range are unreadable).
int32_t LerInteiro(const TValorCampo& valor) {
  int64_t n = 0;
  if (valor.Tipo() == TValorCampo::tvInteiro || valor.Tipo() == TValorCampo::tvLogico) {
    n = valor.Inteiro();
  } else {
    bool lido = false;
    // A text is first tried as an exact integer, so long digit strings are not rounded through
    // double.
    if (valor.Tipo() == TValorCampo::tvTexto) {
      std::string_view t = TextoAparado(valor.Texto());
      if (!t.empty() && t[0] == '+') t.remove_prefix(1);
      const auto r = std::from_chars(t.data(), t.data() + t.size(), n);
      lido = !t.empty() && r.ec == std::errc() && r.ptr == t.data() + t.size();
    }
    if (!lido) {
      double v = 0;
      // Fallback for fractions and exponents. "2.5" rounds to 3 and "-2.5" to -3; "3e9" is out of
      // range and gives 0.
      if (!LerReal(valor, v)) return 0;
      v = std::round(v);
      if (v < -2147483648.0 || v > 2147483647.0) return 0;
      n = static_cast<int64_t>(v);
    }
  }
  // This also covers integer values whose int64 does not fit 32 bits, which likewise give 0.
  if (n < std::numeric_limits<int32_t>::min() || n > std::numeric_limits<int32_t>::max()) return 0;
  return static_cast<int32_t>(n);
}

// Writes `v` with exactly `casas` decimal places, rounding half away from zero on the shortest
// decimal form of the number (the one a user sees: 2.675 rounds to 2.68, 10.125 to 10.13), not on
// its binary value. A result of zero carries no sign.
std::string FormatarDecimal(double v, int casas, char separador) {
  const bool negativo = std::signbit(v);
  char buf[512];
  // Fixed format without a precision gives the shortest digits that read back to the same double,
  // so the 512-byte buffer holds even the largest double written out in full.
  const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::fixed);
  const std::string_view forma(buf, static_cast<std::size_t>(r.ptr - buf));
  const std::size_t ponto = forma.find('.');
  std::string inteira(forma.substr(0, ponto));
  std::string fracao(ponto == std::string_view::npos ? std::string_view() : forma.substr(ponto + 1));

  bool arredondarAcima = false;
  if (fracao.size() > static_cast<std::size_t>(casas)) {
    // Only the first dropped digit decides. Example: 2.675 gives fracao "675"; its third digit '5'
    // rounds up, so the result is "2.68".
    arredondarAcima = fracao[static_cast<std::size_t>(casas)] >= '5';
    fracao.resize(static_cast<std::size_t>(casas));
  } else {
    fracao.append(static_cast<std::size_t>(casas) - fracao.size(), '0');
  }
  if (arredondarAcima) {
    bool vaiUm = true;
    for (auto it = fracao.rbegin(); vaiUm && it != fracao.rend(); ++it) {
      if (*it == '9') {
        *it = '0';
      } else {
        ++*it;
        vaiUm = false;
      }
    }
    // A carry out of the fraction runs on into the integer part. Example: 9.996 with 2 places
    // gives "99" → "00" with carry, then "9" → "0" with carry, and a leading '1' makes "10.00".
    for (auto it = inteira.rbegin(); vaiUm && it != inteira.rend(); ++it) {
      if (*it == '9') {
        *it = '0';
      } else {
        ++*it;
        vaiUm = false;
      }
    }
    if (vaiUm) inteira.insert(inteira.begin(), '1');
  }

  // A value such as -0.001 at 2 places becomes "0.00" with no minus sign.
  const bool zero = inteira.find_first_not_of('0') == std::string::npos &&
                    fracao.find_first_not_of('0') == std::string::npos;
  std::string out;
  out.reserve(inteira.size() + fracao.size() + 2);
  if (negativo && !zero) out += '-';
  out += inteira;
  if (casas > 0) {
    out += separador;
    out += fracao;
  }
  return out;
}

// Any kind other than the six decimal kinds gives 0 places.
int CasasDecimais(TpcnTipoCampo tipo) {
  switch (tipo) {
    case tcDe2:
      return 2;
    case tcDe3:
      return 3;
    case tcDe4:
      return 4;
    case tcDe6:
      return 6;
    case tcDe8:
      return 8;
    case tcDe10:
      return 10;
    default:
      return 0;
  }
}

// A small cursor over a date or time text.
struct TLeitorData {
  std::string_view s;
  std::size_t pos = 0;

  bool Fim() const { return pos >= s.size(); }
  bool Caractere(char c) {
    if (pos < s.size() && s[pos] == c) {
      ++pos;
      return true;
    }
    return false;
  }
  // Reads between `minimo` and `maximo` digits.
  bool Numero(int minimo, int maximo, int& out) {
    int n = 0, lidos = 0;
    while (lidos < maximo && pos < s.size() && s[pos] >= '0' && s[pos] <= '9') {
      n = n * 10 + (s[pos++] - '0');
      ++lidos;
    }
    out = n;
    return lidos >= minimo;
  }
  // The hour takes 1 or 2 digits and the minutes exactly 2. Seconds are optional, but a second ':'
  // must be followed by 2 digits.
  bool Hora(int& h, int& n, int& seg) {
    seg = 0;
    if (!Numero(1, 2, h) || !Caractere(':') || !Numero(2, 2, n)) return false;
    if (Caractere(':') && !Numero(2, 2, seg)) return false;
    return true;
  }
};

// Reads "yyyy-mm-dd", "dd/mm/yyyy" (each optionally followed by " " or "T" and a time) or a time
// "hh:nn[:ss]" alone.
bool LerDataHoraTexto(std::string_view texto, TDateTime& out) {
  TLeitorData l{TextoAparado(texto)};
  // Without a date part the value keeps the date EhDataZero treats as no date, at 00:00:00.
  int ano = 1899, mes = 12, dia = 30, h = 0, n = 0, seg = 0;
  const std::size_t doisPontos = l.s.find(':');
  // A ':' in the first three characters means the text starts with a time ("9:30", "09:30"); in a
  // date text the first ':' comes later.
  const bool soHora = doisPontos != std::string_view::npos && doisPontos <= 2;
  if (soHora) {
    if (!l.Hora(h, n, seg)) return false;
  } else {
    int a = 0, b = 0;
    if (!l.Numero(1, 4, a)) return false;
    // Exactly four leading digits followed by '-' select yyyy-mm-dd, with 2-digit month and day.
    // One or two digits followed by '/' select dd/mm/yyyy, with a 1–2 digit month and a 4-digit
    // year.
    if (l.pos == 4 && l.Caractere('-')) {
      ano = a;
      if (!l.Numero(2, 2, mes) || !l.Caractere('-') || !l.Numero(2, 2, dia)) return false;
    } else if (l.pos <= 2 && l.Caractere('/')) {
      dia = a;
      if (!l.Numero(1, 2, b) || !l.Caractere('/') || !l.Numero(4, 4, ano)) return false;
      mes = b;
    } else {
      return false;
    }
    if (!l.Fim() && (l.Caractere(' ') || l.Caractere('T')))
      if (!l.Hora(h, n, seg)) return false;
  }
  // Any leftover characters, including a separator other than ' ' or 'T', reject the text.
  if (!l.Fim()) return false;
  // Whether the day, month and time values are possible is left to TryEncodeDateTime; if it fails,
  // the read fails.
  return TryEncodeDateTime(ano, mes, dia, h, n, seg, 0, out);
}

TDateTime LerDataHora(const TValorCampo& valor, std::string_view nome) {
  TDateTime dt = 0;
  bool lido = false;
  switch (valor.Tipo()) {
    case TValorCampo::tvTexto:
      lido = LerDataHoraTexto(valor.Texto(), dt);
      break;
    case TValorCampo::tvInteiro:
    case TValorCampo::tvReal:
      dt = valor.Tipo() == TValorCampo::tvReal ? valor.Real() : static_cast<double>(valor.Inteiro());
      // Numbers are day counts and must fall in the range of the constants above; booleans never
      // read as dates.
      lido = std::isfinite(dt) && dt >= kPrimeiroDia && dt < kAposUltimoDia;
      break;
    case TValorCampo::tvLogico:
      break;
  }
  if (!lido)
    throw EZIVuDFeException("Não foi possível converter o valor \"" + valor.ComoTexto() +
                            "\" em data/hora no campo " + std::string(nome));
  return dt;
}

bool LerLogico(const TValorCampo& valor, std::string_view nome) {
  switch (valor.Tipo()) {
    case TValorCampo::tvLogico:
    case TValorCampo::tvInteiro:
      return valor.Inteiro() != 0;
    case TValorCampo::tvReal:
      if (!std::isnan(valor.Real())) return valor.Real() != 0;
      break;
    case TValorCampo::tvTexto: {
      std::string t(TextoAparado(valor.Texto()));
      // Only ASCII letters are lowered, so "TRUE" and "True" match; other texts fall back to a
      // number, where nonzero means true.
      for (char& c : t)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      if (t == "true") return true;
      if (t == "false") return false;
      double v = 0;
      if (LerRealTexto(t, v)) return v != 0;
      break;
    }
  }
  throw EZIVuDFeException("Não foi possível converter o valor \"" + valor.ComoTexto() +
                          "\" em valor lógico no campo " + std::string(nome));
}

// Only the date is compared, so any time on that day still counts as empty for the date kinds.
bool EhDataZero(const TDateTimeParts& p) {
  return p.Ano == 1899 && p.Mes == 12 && p.Dia == 30;
}

bool SoDigitos(std::string_view s) {
  if (s.empty()) return false;
  for (const char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

void DoisDigitos(std::string& out, int n) {
  // Writes only the last two digits, so the output is always two characters; QuatroDigitos pads a
  // year such as 987 to "0987".
  out += static_cast<char>('0' + n / 10 % 10);
  out += static_cast<char>('0' + n % 10);
}

void QuatroDigitos(std::string& out, int n) {
  DoisDigitos(out, n / 100);
  DoisDigitos(out, n % 100);
}

}  // namespace

std::string TValorCampo::ComoTexto() const {
  switch (FTipo) {
    case tvTexto:
      return FTexto;
    case tvInteiro:
      return std::to_string(FInteiro);
    case tvLogico:
      return FInteiro ? "True" : "False";
    case tvReal: {
      char buf[64];
      // Without a format argument, to_chars writes the shortest round-trip form; 64 bytes hold any
      // double.
      const auto r = std::to_chars(buf, buf + sizeof buf, FReal);
      return std::string(buf, r.ptr);
    }
  }
  return {};
}

void TGerador::Identacao() {
  // Computed in 64 bits so large option values do not overflow; a zero or negative product writes
  // nothing.
  const int64_t n = static_cast<int64_t>(Opcoes.TamanhoIdentacao) * Opcoes.NivelIdentacao;
  if (n > 0) ArquivoFormatoXML.append(static_cast<std::size_t>(n), ' ');
}

void TGerador::wGrupo(std::string_view TAG, std::string_view /*ID*/, bool Identar) {
  const bool fecha = !TAG.empty() && TAG.front() == '/';
  std::string nome;
  nome.reserve(Prefixo.size() + TAG.size());
  if (fecha) nome += '/';
  nome += Prefixo;
  // A closing TAG gets the prefix after its '/': "/evt" with Prefixo "ns:" gives "/ns:evt".
  nome += fecha ? TAG.substr(1) : TAG;

  if (fecha) {
    const std::string_view fechado = std::string_view(nome).substr(1);
    // Closing a name that starts with "det" cuts FTagNivel at its first "<det", which drops any
    // pieces after it too. Any other name removes only the first exact "<name>" piece.
    if (fechado.starts_with("det")) {
      const std::size_t pos = FTagNivel.find("<det");
      if (pos != std::string::npos) FTagNivel.resize(pos);
    } else {
      std::string peca;
      peca.reserve(fechado.size() + 2);
      peca += '<';
      peca += fechado;
      peca += '>';
      const std::size_t pos = FTagNivel.find(peca);
      if (pos != std::string::npos) FTagNivel.erase(pos, peca.size());
    }
    // The depth drops before the closing tag is indented, so the tag lines up with its opening
    // tag, which was written before the depth rose.
    if (Identar) --Opcoes.NivelIdentacao;
  } else {
    FTagNivel += '<';
    FTagNivel += nome;
    FTagNivel += '>';
  }

  if (Opcoes.IdentarXML) Identacao();
  ArquivoFormatoXML += '<';
  ArquivoFormatoXML += nome;
  ArquivoFormatoXML += '>';
  if (Opcoes.IdentarXML) ArquivoFormatoXML += "\r\n";

  if (Identar && !fecha) ++Opcoes.NivelIdentacao;
}

void TGerador::wCampo(TpcnTipoCampo Tipo, std::string_view ID, std::string_view TAG, int16_t min, int16_t max,
                      int16_t ocorrencias, const TValorCampo& valor, std::string_view Descricao,
                      bool ParseTextoXML, std::string_view Atributo) {
  if (ocorrencias < 0) return;
  const std::string_view id = TextoAparado(ID);
  const std::string_view atributo = TextoAparado(Atributo);
  std::string nome = Prefixo;
  nome += TextoAparado(TAG);

  int minimo = min;
  int maximo = max;
  std::string conteudo;
  bool vazio = false;

  switch (Tipo) {
    case tcStr:
    case tcStrOrig:
    case tcNumStr:
    case tcEsp:
      if (valor.Tipo() == TValorCampo::tvTexto)
        conteudo = Tipo == tcStrOrig ? valor.Texto() : std::string(TextoAparado(valor.Texto()));
      else
        conteudo = Tipo == tcStrOrig ? valor.ComoTexto() : std::string(TextoAparado(valor.ComoTexto()));
      if (Tipo == tcEsp) {
        // SoDigitos is false for empty text, so an empty tcEsp also raises the invalid alert. Only
        // a literally empty text counts as empty; a text of spaces counts as informed.
        if (!SoDigitos(conteudo)) wAlerta(id, nome, Descricao, ERR_MSG_INVALIDO);
        vazio = valor.Tipo() == TValorCampo::tvTexto && valor.Texto().empty();
      } else {
        vazio = conteudo.empty();
        // Example: "12" with min 4 is written "0012".
        if (Tipo == tcNumStr) PreencherZeros(conteudo, minimo);
      }
      break;

    case tcInt: {
      const int32_t n = LerInteiro(valor);
      conteudo = std::to_string(n);
      PreencherZeros(conteudo, minimo);
      // Zero is empty only in an optional field, so it is omitted there; a mandatory zero is
      // written as "0", padded.
      vazio = n == 0 && ocorrencias == 0;
      break;
    }

    case tcDe2:
    case tcDe3:
    case tcDe4:
    case tcDe6:
    case tcDe8:
    case tcDe10: {
      if (!Opcoes.SuprimirDecimais) {
        // The limits grow by one to count the decimal separator: tcDe2 with min 4 now needs 5
        // characters, e.g. "12.34".
        ++minimo;
        ++maximo;
      }
      double v = 0;
      if (LerReal(valor, v)) {
        conteudo = FormatarDecimal(v, CasasDecimais(Tipo), Opcoes.DecimalChar);
      } else {
        v = 0;
        // An unreadable value becomes "0.00" whatever the number of places, and v is set to 0 so
        // an optional field is omitted.
        conteudo = "0.00";
      }
      // The unrounded value is tested: 15.0 is written "15", but 2.999 stays "3.00".
      if (Opcoes.SuprimirDecimais && v == std::trunc(v)) conteudo = FormatarDecimal(v, 0, Opcoes.DecimalChar);
      // Padding goes after the sign: -1.5 as tcDe2 with min 6 (7 after the step above) gives
      // "-001.50".
      PreencherZeros(conteudo, minimo);
      vazio = v == 0 && ocorrencias == 0;
      break;
    }

    case tcDat:
    case tcDatCFe:
    case tcDatHor:
    case tcDatVcto:
    case tcHor:
    case tcHorCFe: {
      // Throws EZIVuDFeException when the value is not a readable date-time.
      const TDateTimeParts p = DecodeDateTime(LerDataHora(valor, nome));
      conteudo.reserve(19);
      switch (Tipo) {
        case tcDat:
        case tcDatHor:
        case tcDatCFe:
          QuatroDigitos(conteudo, p.Ano);
          // tcDatCFe writes yyyymmdd without separators.
          if (Tipo != tcDatCFe) conteudo += '-';
          DoisDigitos(conteudo, p.Mes);
          if (Tipo != tcDatCFe) conteudo += '-';
          DoisDigitos(conteudo, p.Dia);
          if (Tipo == tcDatHor) {
            conteudo += 'T';
            DoisDigitos(conteudo, p.Hora);
            conteudo += ':';
            DoisDigitos(conteudo, p.Minuto);
            conteudo += ':';
            DoisDigitos(conteudo, p.Segundo);
          }
          vazio = EhDataZero(p);
          break;
        case tcDatVcto:
          DoisDigitos(conteudo, p.Dia);
          conteudo += '/';
          DoisDigitos(conteudo, p.Mes);
          conteudo += '/';
          QuatroDigitos(conteudo, p.Ano);
          vazio = EhDataZero(p);
          break;
        default:  // tcHor, tcHorCFe
          DoisDigitos(conteudo, p.Hora);
          if (Tipo == tcHor) conteudo += ':';
          DoisDigitos(conteudo, p.Minuto);
          if (Tipo == tcHor) conteudo += ':';
          DoisDigitos(conteudo, p.Segundo);
          // Midnight counts as empty, so a mandatory time of 00:00:00 is written as an empty
          // element.
          vazio = p.Hora == 0 && p.Minuto == 0 && p.Segundo == 0;
          break;
      }
      break;
    }

    case tcBoolStr:
      conteudo = LerLogico(valor, nome) ? "true" : "false";
      break;

    case tcDatHorCFe:
      // No formatting rule: the content stays empty and the element counts as informed.
      break;
  }

  // Rules of the field, each an alert line; lengths count characters of the unfiltered content.
  const std::size_t tamanho = ContarCaracteres(conteudo);
  std::string_view regra;
  // The empty alert applies only to mandatory fields with a positive minimum. The too-short alert
  // applies only to non-empty content. The too-long alert replaces either of them.
  if (ocorrencias == 1 && vazio && minimo > 0)
    regra = ERR_MSG_VAZIO;
  else if (tamanho > 0 && static_cast<int64_t>(tamanho) < minimo)
    regra = ERR_MSG_MENOR;
  if (static_cast<int64_t>(tamanho) > maximo) regra = ERR_MSG_MAIOR;
  if (!regra.empty()) {
    // Alerts other than the empty one carry the raw value in brackets, unless the value counts as
    // empty.
    if (regra != ERR_MSG_VAZIO && !vazio) {
      std::string alerta(regra);
      alerta += " [";
      alerta += valor.ComoTexto();
      alerta += ']';
      wAlerta(id, nome, Descricao, alerta);
    } else {
      wAlerta(id, nome, Descricao, regra);
    }
  }

  // In validate-only mode the alerts above are the whole result.
  if (Opcoes.SomenteValidar) return;

  // A mandatory empty field still appears, as "<tag/>" or as an open/close pair, depending on
  // TagVaziaNoFormatoResumido.
  if (ocorrencias == 1 && vazio) {
    if (Opcoes.IdentarXML) Identacao();
    ArquivoFormatoXML += '<';
    ArquivoFormatoXML += nome;
    if (!Opcoes.IdentarXML && !atributo.empty()) {
      ArquivoFormatoXML += ' ';
      ArquivoFormatoXML += atributo;
    }
    if (Opcoes.TagVaziaNoFormatoResumido) {
      ArquivoFormatoXML += "/>";
    } else {
      ArquivoFormatoXML += "></";
      ArquivoFormatoXML += nome;
      ArquivoFormatoXML += '>';
    }
    if (Opcoes.IdentarXML) ArquivoFormatoXML += "\r\n";
  } else if (ocorrencias == 1 || !vazio) {
    if (Opcoes.IdentarXML) Identacao();
    ArquivoFormatoXML += '<';
    ArquivoFormatoXML += nome;
    if (!atributo.empty()) {
      ArquivoFormatoXML += ' ';
      ArquivoFormatoXML += atributo;
    }
    ArquivoFormatoXML += '>';
    if (ParseTextoXML)
      ::FiltrarConteudo(conteudo, Opcoes.RetirarAcentos, Opcoes.RetirarEspacos, Opcoes.QuebraLinha,
                        ArquivoFormatoXML);
    else
      ArquivoFormatoXML += conteudo;
    ArquivoFormatoXML += "</";
    ArquivoFormatoXML += nome;
    ArquivoFormatoXML += '>';
    if (Opcoes.IdentarXML) ArquivoFormatoXML += "\r\n";
  }
}

void TGerador::wAlerta(std::string_view ID, std::string_view TAG, std::string_view Descricao,
                       std::string_view Alerta) {
  // A blank message is dropped, so callers can pass an empty one without producing a line.
  if (TextoAparado(Alerta).empty()) return;
  std::string linha = Opcoes.FormatoAlerta;
  // Each marker is replaced everywhere in the format; markers missing from FormatoAlerta are
  // simply left out of the line.
  SubstituirTodos(linha, "%TAGNIVEL%", FTagNivel);
  SubstituirTodos(linha, "%TAG%", TAG);
  SubstituirTodos(linha, "%ID%", ID);
  SubstituirTodos(linha, "%MSG%", Alerta);
  SubstituirTodos(linha, "%DESCRICAO%", TextoAparado(Descricao));
  ListaDeAlertas.push_back(std::move(linha));
}

void TGerador::wTexto(std::string_view Texto) {
  ArquivoFormatoXML += Texto;
}

// Returns the filtered text instead of appending it to the document, unlike the call inside
// wCampo.
std::string TGerador::FiltrarConteudo(std::string_view texto) const {
  return ::FiltrarConteudo(texto, Opcoes.RetirarAcentos, Opcoes.RetirarEspacos, Opcoes.QuebraLinha);
}
