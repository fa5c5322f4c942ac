/*
 * Reads values from XML text by string search, without building a tree. TLeitor holds the whole
 * document as level 0 and cut-out groups as levels 1 to NivelMaximo; ExtraiGrupo copies the n-th
 * group with a given tag from level nivel-1 into level nivel and into Grupo, and rCampo and
 * rAtributo then read fields and attributes from Grupo. Results come back as TValorLido, which
 * converts on request to text, integer or floating point. Each level carries a version number that
 * changes whenever its text changes, so the resume position ExtraiGrupo keeps for an older parent
 * text is discarded. Calls therefore go top-down: load the file, extract level 1, then level 2
 * from it, and read fields from the group extracted last.
 */
#include "pcnLeitor.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <fstream>
#include <iterator>
#include <sstream>

#include "ZIVuDFeException.h"

namespace {

constexpr std::size_t npos = std::string_view::npos;

// Every control byte and the space count as blank; bytes above 127, such as UTF-8 sequences, do
// not.
bool EhBranco(char c) {
  return static_cast<unsigned char>(c) <= 32;
}

std::string_view Aparar(std::string_view s) {
  while (!s.empty() && EhBranco(s.front())) s.remove_prefix(1);
  while (!s.empty() && EhBranco(s.back())) s.remove_suffix(1);
  return s;
}

std::string_view ApararDireita(std::string_view s) {
  while (!s.empty() && EhBranco(s.back())) s.remove_suffix(1);
  return s;
}

// Only a to z change; the bytes of accented letters pass unchanged.
char MaiusculaAscii(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string MaiusculoAscii(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = MaiusculaAscii(c);
  return r;
}

// First position of an upper-case needle in s, comparing letters without regard to ASCII case.
// Equivalent to searching an upper-cased copy of s, without making the copy.
std::size_t PosSemCaixa(std::string_view s, std::string_view agulha, std::size_t de = 0) {
  // A start position de past the end simply skips the loop and gives npos.
  if (agulha.empty() || agulha.size() > s.size()) return npos;
  const char primeira = agulha.front();
  for (std::size_t i = de; i + agulha.size() <= s.size(); ++i) {
    if (MaiusculaAscii(s[i]) != primeira) continue;
    std::size_t j = 1;
    while (j < agulha.size() && MaiusculaAscii(s[i + j]) == agulha[j]) ++j;
    if (j == agulha.size()) return i;
  }
  return npos;
}

// Appends the UTF-8 form of one Windows-1252 byte (undefined codes map to the C1 control of the
// same value, as the Windows conversion does).
void AnexarWindows1252(std::string& out, unsigned char b) {
  static const char16_t k80[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                   0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                   0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                   0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
  // Bytes 0x80 to 0x9F are taken from the table; every other byte is its own code point.
  const unsigned cp = (b >= 0x80 && b <= 0x9F) ? k80[b - 0x80] : b;
  // One, two or three UTF-8 bytes, as the code point needs; every value produced here is below
  // 0x10000, so three suffice. 0xE9 becomes C3 A9.
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

int ValorHex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The message carries the raw content, so the caller sees what failed to convert.
[[noreturn]] void ConteudoInvalido(const std::string& tag, std::string_view conteudo) {
  throw EZIVuDFeException("Tag <" + tag + "> com conteúdo inválido. " + std::string(conteudo));
}

// Reads the number written in characters [pos, pos+len) (1-based) of a date or time content.
// Characters beyond the content's end give an empty part: 0 when the part may be absent (the
// time of a date-time), an error otherwise. Anything but digits is an error.
int ParteData(const std::string& tag, std::string_view conteudo, std::size_t pos, std::size_t len,
              bool opcional) {
  // pos is 1-based; a start at or past the end gives an empty part. A part cut short by the end of
  // the content is read with the digits it has.
  std::string_view parte = pos - 1 < conteudo.size() ? conteudo.substr(pos - 1, len) : std::string_view{};
  if (parte.empty()) {
    if (opcional) return 0;
    ConteudoInvalido(tag, conteudo);
  }
  int v = 0;
  for (char c : parte) {
    if (c < '0' || c > '9') ConteudoInvalido(tag, conteudo);
    v = v * 10 + (c - '0');
  }
  return v;
}

TDateTime MontarDataHora(const std::string& tag, std::string_view conteudo, int ano, int mes, int dia,
                         int hora, int minuto, int segundo) {
  TDateTime dt = 0;
  // TryEncodeDateTime rejects impossible values, for example month 13 or day 31 in a 30-day month,
  // and those become the invalid-content error.
  if (!TryEncodeDateTime(ano, mes, dia, hora, minuto, segundo, 0, dt)) ConteudoInvalido(tag, conteudo);
  return dt;
}

TDateTime MontarHora(const std::string& tag, std::string_view conteudo, int hora, int minuto, int segundo) {
  if (hora < 0 || hora > 23 || minuto < 0 || minuto > 59 || segundo < 0 || segundo > 59)
    ConteudoInvalido(tag, conteudo);
  // A fraction of a day: 12:00:00 gives 43200 / 86400 = 0.5.
  return (hora * 3600.0 + minuto * 60.0 + segundo) / 86400.0;
}

// Integer content: every character that is not a digit is dropped; no digits or more than a
// 32-bit integer holds gives 0.
std::int64_t ConverterInteiro(std::string_view conteudo) {
  // Signs and separators are skipped along with every other non-digit: "1.234" gives 1234 and "-5"
  // gives 5. The check runs after each digit, so v cannot overflow 64 bits.
  std::int64_t v = 0;
  bool algum = false;
  for (char c : conteudo) {
    if (c < '0' || c > '9') continue;
    algum = true;
    v = v * 10 + (c - '0');
    if (v > INT_MAX) return 0;
  }
  return algum ? v : 0;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TValorLido

TValorLido TValorLido::Texto(std::string s) {
  // Each factory sets tipo_ and the single member that type reads; the accessors below read
  // nothing else.
  TValorLido v;
  v.tipo_ = vtTexto;
  v.texto_ = std::move(s);
  return v;
}

TValorLido TValorLido::Inteiro(std::int64_t i) {
  TValorLido v;
  v.tipo_ = vtInteiro;
  v.inteiro_ = i;
  return v;
}

TValorLido TValorLido::Decimal(double d) {
  TValorLido v;
  v.tipo_ = vtDecimal;
  v.numero_ = d;
  return v;
}

TValorLido TValorLido::DataHora(TDateTime d) {
  TValorLido v;
  v.tipo_ = vtDataHora;
  v.numero_ = d;
  return v;
}

// Numbers print in to_chars' shortest round-trip form, 0.5 as "0.5"; a date-time prints its serial
// number, not a formatted date.
std::string TValorLido::AsString() const {
  switch (tipo_) {
    case vtTexto:
      return texto_;
    case vtInteiro:
      return std::to_string(inteiro_);
    case vtDecimal:
    case vtDataHora: {
      char buf[64];
      auto r = std::to_chars(buf, buf + sizeof buf, numero_);
      return std::string(buf, r.ptr);
    }
  }
  return {};
}

std::int64_t TValorLido::AsInteger() const {
  switch (tipo_) {
    case vtTexto: {
      // After trimming, the text must be a complete decimal integer: "12" gives 12, while "12a" or
      // "1.5" give 0.
      std::string_view s = Aparar(texto_);
      std::int64_t v = 0;
      auto r = std::from_chars(s.data(), s.data() + s.size(), v);
      return (r.ec == std::errc() && r.ptr == s.data() + s.size()) ? v : 0;
    }
    case vtInteiro:
      return inteiro_;
    case vtDecimal:
    case vtDataHora:
      // Truncates toward zero; a non-finite value or one beyond about 9.2e18, near the int64
      // limit, gives 0 instead of an undefined conversion.
      return (std::isfinite(numero_) && std::fabs(numero_) < 9.2e18) ? static_cast<std::int64_t>(numero_) : 0;
  }
  return 0;
}

double TValorLido::AsFloat() const {
  switch (tipo_) {
    case vtTexto:
      // Goes through ConverterDecimalLeitor, so "1.234,56" gives 1234.56.
      return ConverterDecimalLeitor(texto_);
    case vtInteiro:
      return static_cast<double>(inteiro_);
    case vtDecimal:
    case vtDataHora:
      return numero_;
  }
  return 0;
}

// ---------------------------------------------------------------------------------------------
// Value conversions

std::string DecodificarTextoLeitor(std::string_view texto) {
  std::string r;
  // With a CDATA section, the text before it and the section's content are joined without any
  // entity decoding, and only the first "]]>" is removed: "<![CDATA[a&amp;b]]>" gives "a&amp;b".
  const std::size_t cdata = texto.find("<![CDATA[");
  if (cdata != npos) {
    r.assign(texto.substr(0, cdata));
    r.append(texto.substr(cdata + 9));
    const std::size_t fim = r.find("]]>");
    if (fim != npos) r.erase(fim, 3);
    return std::string(Aparar(r));
  }
  r.reserve(texto.size());
  // Position of the next ";" at or after the current place, found once and reused while it lies
  // ahead, so that many "&#x" without a ";" do not make the decoding quadratic.
  std::size_t proximoPV = 0;
  bool pvBuscado = false;
  auto PontoEVirgula = [&](std::size_t de) {
    // A new search happens only the first time or when the cached ";" lies behind de. A cached
    // npos is kept, since finding no ";" from an earlier point means there is none from a later
    // one.
    if (!pvBuscado || (proximoPV != npos && proximoPV < de)) {
      proximoPV = texto.find(';', de);
      pvBuscado = true;
    }
    return proximoPV;
  };
  for (std::size_t i = 0; i < texto.size();) {
    if (texto[i] != '&') {
      r += texto[i++];
      continue;
    }
    const std::string_view resto = texto.substr(i);
    // Only these five entities are recognised; anything else, "&apos;" for example, is copied as
    // written.
    if (resto.starts_with("&lt;")) {
      r += '<';
      i += 4;
    } else if (resto.starts_with("&gt;")) {
      r += '>';
      i += 4;
    } else if (resto.starts_with("&quot;")) {
      r += '"';
      i += 6;
    } else if (resto.starts_with("&#39;")) {
      r += '\'';
      i += 5;
    } else if (resto.starts_with("&amp;")) {
      r += '&';
      i += 5;
    } else if (resto.starts_with("&#x") && PontoEVirgula(i + 3) != npos) {
      const std::size_t pv = PontoEVirgula(i + 3) - i;
      // The characters between "&#x" and the ";": "&#xE9;" gives "E9", which becomes byte 0xE9 and
      // then UTF-8 C3 A9.
      const std::string_view digitos = resto.substr(3, pv - 3);
      bool valido = !digitos.empty();
      for (char c : digitos) valido = valido && ValorHex(c) >= 0;
      if (valido) {
        // Two hexadecimal digits per character code, in the Windows-1252 code page.
        for (std::size_t k = 0; k < digitos.size(); k += 2) {
          int b = ValorHex(digitos[k]);
          if (k + 1 < digitos.size()) b = b * 16 + ValorHex(digitos[k + 1]);
          AnexarWindows1252(r, static_cast<unsigned char>(b));
        }
      } else {
        // Text that is not hexadecimal is kept without "&#x" and ";": "&#xZZ;" gives "ZZ".
        r.append(digitos);
      }
      i += pv + 1;
    } else {
      r += texto[i++];
    }
  }
  return std::string(Aparar(r));
}

double ConverterDecimalLeitor(std::string_view texto) {
  const std::string_view t = Aparar(texto);
  // Every separator but the last is a thousands mark and is dropped; the last is the decimal point.
  const std::size_t ultimo = t.find_last_of(".,");
  std::string s;
  s.reserve(t.size());
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (t[i] == '.' || t[i] == ',') {
      if (i == ultimo) s += '.';
    } else {
      s += t[i];
    }
  }
  std::string_view v = s;
  // from_chars takes no leading '+', so it is removed here; a leading '-' is parsed.
  if (v.starts_with('+')) v.remove_prefix(1);
  if (v.empty()) return 0;
  double d = 0;
  auto r = std::from_chars(v.data(), v.data() + v.size(), d, std::chars_format::general);
  // A partial parse, an out-of-range value or the "inf" and "nan" that from_chars accepts all give
  // 0.
  if (r.ec != std::errc() || r.ptr != v.data() + v.size() || !std::isfinite(d)) return 0;
  return d;
}

// ---------------------------------------------------------------------------------------------
// TLeitor

void TLeitor::SetArquivo(std::string texto) {
  // New text gets a new version at level 0, and every level is cleared and re-versioned, so no
  // resume position saved for the previous document can match again.
  arquivo_ = std::move(texto);
  versoes_[0] = proximaVersao_++;
  for (int n = 1; n <= NivelMaximo; ++n) {
    niveis_[n] = {};
    versoes_[n] = proximaVersao_++;
  }
}

bool TLeitor::CarregarArquivo(std::istream& Stream) {
  std::ostringstream todo;
  // Reads the stream to its end; the result is true whatever state the stream is in.
  todo << Stream.rdbuf();
  SetArquivo(std::move(todo).str());
  return true;
}

bool TLeitor::CarregarArquivo(const std::filesystem::path& CaminhoArquivo) {
  std::error_code ec;
  std::ifstream f;
  // A directory is never opened and so reaches the "could not open" error; the error_code overload
  // keeps a missing path from throwing here.
  if (!std::filesystem::is_directory(CaminhoArquivo, ec)) f.open(CaminhoArquivo, std::ios::binary);
  if (!f.is_open())
    throw EZIVuDFeException("Não foi possível abrir o arquivo \"" + CaminhoArquivo.string() + "\"");
  std::string texto((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  // Only bad() counts as a read error; reaching the end of the file is expected.
  if (f.bad()) throw EZIVuDFeException("Não foi possível ler o arquivo \"" + CaminhoArquivo.string() + "\"");
  SetArquivo(std::move(texto));
  return true;
}

std::string_view TLeitor::Nivel(int nivel) const {
  // Level 0 is the loaded file and levels 1 to NivelMaximo are extracted groups.
  if (nivel < 0 || nivel > NivelMaximo)
    throw EZIVuDFeException("Nível de leitura inválido: " + std::to_string(nivel));
  return nivel == 0 ? std::string_view(arquivo_) : std::string_view(niveis_[nivel]);
}

void TLeitor::GravarNivel(int nivel, std::string_view texto) {
  // The new version invalidates the resume position of the level below, which was saved against
  // this level's previous text.
  niveis_[nivel] = texto;
  versoes_[nivel] = proximaVersao_++;
}

std::string TLeitor::rExtrai(int nivel, std::string_view TagInicio, std::string_view TagFim, int item) {
  return std::string(ExtraiGrupo(nivel, TagInicio, TagFim, item));
}

std::string_view TLeitor::ExtraiGrupo(int nivel, std::string_view TagInicio, std::string_view TagFim,
                                      int item) {
  // Level 0 can be read but never written, so nivel starts at 1.
  if (nivel < 1 || nivel > NivelMaximo)
    throw EZIVuDFeException("Nível de leitura inválido: " + std::to_string(nivel));
  const std::string_view inicio = Aparar(TagInicio);
  std::string_view fim = Aparar(TagFim);
  if (fim.empty()) fim = inicio;
  // Grupo is cleared first, so a failed extraction leaves rCampo nothing to read; niveis_[nivel]
  // keeps its previous text in that case.
  Grupo.clear();
  // item is 1-based; 0 or less finds nothing.
  if (inicio.empty() || item < 1) return {};

  const std::string_view texto = Nivel(nivel - 1);
  const std::string fechaSimples = "</" + std::string(fim) + ">";
  const std::string fechaPrefixo = "</" + std::string(fim) + ":";

  // Skip the item-1 groups in front of the wanted one. A call for the next item of the same
  // group name in the same text resumes behind the closing tag where the previous call stopped.
  TRetomada& ret = retomadas_[nivel];
  std::size_t de = 0;
  int pulados = 0;
  // Reuse requires the same parent text version, the same end tag and no more groups skipped than
  // this call needs. Reading items 1, 2, 3 in turn, item 3 resumes after the one group item 2
  // skipped and skips one more; asking for item 1 afterwards starts again from the beginning.
  if (ret.versaoPai == versoes_[nivel - 1] && ret.tagFim == fim && ret.itensPulados >= 0 &&
      ret.itensPulados <= item - 1) {
    de = ret.posicao;
    pulados = ret.itensPulados;
  }
  // Only plain "</tag>" closings are counted while skipping, not the "</tag:" form.
  while (pulados < item - 1) {
    const std::size_t p = texto.find(fechaSimples, de);
    if (p == npos) return {};  // fewer groups than item
    de = p + fechaSimples.size();
    ++pulados;
  }
  // Saved before the group is searched for, so the skipping work is kept even when the search
  // below fails.
  ret.versaoPai = versoes_[nivel - 1];
  ret.tagFim.assign(fim);
  ret.itensPulados = pulados;
  ret.posicao = de;

  const std::string_view resto = texto.substr(de);

  // The first closing tag bounds the search for the start tag; an unclosed group is no group.
  std::size_t fecha = resto.find(fechaSimples);
  std::size_t fimFecha = 0;
  if (fecha != npos) {
    fimFecha = fecha + fechaSimples.size();
  } else {
    fecha = resto.find(fechaPrefixo);
    if (fecha == npos) return {};
    const std::size_t gt = resto.find('>', fecha + fechaPrefixo.size());
    // Without a ">" after "</tag:", the group ends right after that prefix.
    fimFecha = gt == npos ? fecha + fechaPrefixo.size() : gt + 1;
  }
  const std::string_view corte = resto.substr(0, fimFecha);
  // The start tag is looked for only before the first closing tag, so the group found is the first
  // opening that precedes the first close.
  const std::string_view cabeca = corte.substr(0, fecha);

  std::size_t abre = npos;
  std::string procura(1, '<');
  procura.append(inicio);
  procura += '>';
  // The forms are tried in a fixed order: "<tag>", then "<tag " with attributes, then "<tag:". The
  // first form found wins, even when another form appears earlier in the text.
  for (const char seguinte : {'>', ' ', ':'}) {
    procura.back() = seguinte;
    abre = cabeca.find(procura);
    if (abre != npos) break;
  }
  if (abre == npos) return {};

  // From the start tag through its closing tag, trailing blanks removed; written to level nivel,
  // which changes its version, and copied to Grupo.
  const std::string_view grupo = ApararDireita(corte.substr(abre));
  GravarNivel(nivel, grupo);
  Grupo.assign(grupo);
  return grupo;
}

TValorLido TLeitor::rCampo(TpcnTipoCampo Tipo, std::string_view TAG, std::string_view TAGparada) {
  // Tags are upper-cased because PosSemCaixa compares an upper-case needle against the group
  // regardless of case.
  const std::string tag = MaiusculoAscii(Aparar(TAG));
  const std::string parada = MaiusculoAscii(Aparar(TAGparada));
  const std::string abre = "<" + tag + ">";
  const std::string fecha = "</" + tag + ">";
  const std::string_view g = Grupo;

  // Positions are 1-based here, 0 meaning "absent", as the stop-tag rule compares them.
  const std::size_t pAbre = PosSemCaixa(g, abre);
  const std::size_t inicio = pAbre == npos ? 0 : pAbre + 1;
  std::size_t parar = 0;
  if (!parada.empty()) {
    const std::size_t p = PosSemCaixa(g, "<" + parada + ">");
    // A stop tag that is given but absent sets parar to inicio, so the field is still read. One
    // found before the field's start makes parar smaller than inicio, so a field appearing only
    // after the stop tag reads as empty.
    parar = p == npos ? inicio : p + 1;
  } else {
    const std::size_t p = PosSemCaixa(g, fecha);
    parar = p == npos ? 0 : p + 1;
  }

  std::string_view conteudo;
  // With no stop tag and no closing tag parar is 0, so a field whose start tag is present reads as
  // empty.
  if (parar >= inicio) {
    std::size_t de = 0;  // 0-based start of the content
    // When no plain "<TAG>" exists (an element with attributes), content begins just past the last
    // ">" before the close. For `<v a="1">7</v>`, the close is at index 10, the last ">" before it
    // at 8, so PosLast gives 9 and the content is "7".
    if (inicio != 0) {
      de = inicio - 1 + abre.size();
    } else {
      // An element with attributes: the content starts behind the last ">" before the stop.
      de = PosLast(">", g.substr(0, parar > 0 ? parar - 1 : 0));
    }
    // Content ends at the first closing tag; if that lies before the start, the content stays
    // empty.
    const std::size_t ate = PosSemCaixa(g, fecha);
    if (ate != npos && ate >= de) conteudo = Aparar(g.substr(de, ate - de));
  }

  switch (Tipo) {
    case tcStr:
      // tcStr content is entity-decoded; tcEsp content is returned raw, only trimmed.
      return TValorLido::Texto(DecodificarTextoLeitor(conteudo));
    case tcEsp:
      return TValorLido::Texto(std::string(conteudo));
    default:
      break;
  }
  // Empty content of any numeric or date type gives integer 0, so AsFloat gives 0 and a date gives
  // serial 0.
  if (conteudo.empty()) return TValorLido::Inteiro(0);

  switch (Tipo) {
    case tcInt:
      return TValorLido::Inteiro(ConverterInteiro(conteudo));
    case tcDe2:
    case tcDe3:
    case tcDe4:
    case tcDe6:
    case tcDe8:
    case tcDe10:
      // All decimal widths parse alike; the number of places is not checked.
      return TValorLido::Decimal(ConverterDecimalLeitor(conteudo));
    case tcDat:
      // "YYYY-MM-DD" read at characters 1-4, 6-7 and 9-10; the separators are not checked, so
      // "YYYY/MM/DD" parses too.
      return TValorLido::DataHora(MontarDataHora(tag, conteudo, ParteData(tag, conteudo, 1, 4, false),
                                                 ParteData(tag, conteudo, 6, 2, false),
                                                 ParteData(tag, conteudo, 9, 2, false), 0, 0, 0));
    case tcDatHor:
      // Without "/", an ISO "YYYY-MM-DDTHH:MM:SS" with an optional time part; a date alone gives
      // midnight, and anything after character 19, such as a zone offset, is ignored.
      if (conteudo.find('/') == npos) {
        return TValorLido::DataHora(MontarDataHora(
            tag, conteudo, ParteData(tag, conteudo, 1, 4, false), ParteData(tag, conteudo, 6, 2, false),
            ParteData(tag, conteudo, 9, 2, false), ParteData(tag, conteudo, 12, 2, true),
            ParteData(tag, conteudo, 15, 2, true), ParteData(tag, conteudo, 18, 2, true)));
      }
      // DD/MM/YYYY HH:MM:SS
      return TValorLido::DataHora(MontarDataHora(
          tag, conteudo, ParteData(tag, conteudo, 7, 4, false), ParteData(tag, conteudo, 4, 2, false),
          ParteData(tag, conteudo, 1, 2, false), ParteData(tag, conteudo, 12, 2, true),
          ParteData(tag, conteudo, 15, 2, true), ParteData(tag, conteudo, 18, 2, true)));
    // "HH:MM:SS", read at characters 1-2, 4-5 and 7-8.
    case tcHor:
      return TValorLido::DataHora(MontarHora(tag, conteudo, ParteData(tag, conteudo, 1, 2, false),
                                             ParteData(tag, conteudo, 4, 2, false),
                                             ParteData(tag, conteudo, 7, 2, false)));
    // Compact "YYYYMMDD".
    case tcDatCFe:
      return TValorLido::DataHora(MontarDataHora(tag, conteudo, ParteData(tag, conteudo, 1, 4, false),
                                                 ParteData(tag, conteudo, 5, 2, false),
                                                 ParteData(tag, conteudo, 7, 2, false), 0, 0, 0));
    case tcHorCFe:
      return TValorLido::DataHora(MontarHora(tag, conteudo, ParteData(tag, conteudo, 1, 2, false),
                                             ParteData(tag, conteudo, 3, 2, false),
                                             ParteData(tag, conteudo, 5, 2, false)));
    // "DD/MM/YYYY".
    case tcDatVcto:
      return TValorLido::DataHora(MontarDataHora(tag, conteudo, ParteData(tag, conteudo, 7, 4, false),
                                                 ParteData(tag, conteudo, 4, 2, false),
                                                 ParteData(tag, conteudo, 1, 2, false), 0, 0, 0));
    case tcDatHorCFe:
      return TValorLido::DataHora(MontarDataHora(
          tag, conteudo, ParteData(tag, conteudo, 1, 4, false), ParteData(tag, conteudo, 5, 2, false),
          ParteData(tag, conteudo, 7, 2, false), ParteData(tag, conteudo, 9, 2, true),
          ParteData(tag, conteudo, 11, 2, true), ParteData(tag, conteudo, 13, 2, true)));
    default:
      // Any other field type throws, so an unsupported type is reported rather than read.
      ConteudoInvalido(tag, conteudo);
  }
}

std::string TLeitor::rAtributo(std::string_view Atributo, std::string_view Tag) {
  const std::string_view nome = Aparar(Atributo);
  const std::string_view tag = Aparar(Tag);
  if (nome.empty()) return {};
  const std::string_view g = Grupo;

  std::string procura(nome);
  // Without a trailing '=', "name=" is tried; when it appears nowhere in Grupo, "name " is tried
  // instead, so `id = "x"` is still found.
  if (!nome.ends_with('=')) {
    procura += '=';
    if (g.find(procura) == npos) procura.back() = ' ';
  }
  std::size_t pos = g.find(procura);
  if (!tag.empty()) {
    const std::size_t pTag = g.find(tag);
    // When the first match lies before Tag, the search is repeated from Tag: in `<a id="1"><b
    // id="2">` with Tag "<b" the result is "2". The Tag search is case-sensitive.
    if (pTag != npos && (pos == npos || pos < pTag)) pos = g.find(procura, pTag);
  }
  if (pos == npos) return {};

  // Blanks are skipped, then the value runs from the first quote of either kind to the next quote
  // of the same kind, and is entity-decoded.
  const std::string_view depois = Aparar(g.substr(pos + procura.size()));
  const std::size_t aspas = depois.find_first_of("\"'");
  if (aspas == npos) return {};
  const std::size_t fecha = depois.find(depois[aspas], aspas + 1);
  if (fecha == npos) return {};
  return DecodificarTextoLeitor(depois.substr(aspas + 1, fecha - aspas - 1));
}

// Returns a 1-based position, with 0 for absent or an empty SubStr; this is the convention rCampo
// relies on.
std::size_t TLeitor::PosLast(std::string_view SubStr, std::string_view S) {
  if (SubStr.empty()) return 0;
  const std::size_t p = S.rfind(SubStr);
  return p == npos ? 0 : p + 1;
}
