#include "pcnTexto.h"

#include <cstdint>

namespace {

constexpr char32_t kInvalido = 0xFFFFFFFF;

// Decodes one UTF-8 character at `pos`; `tam` receives its length in bytes. A byte that does not
// start a well-formed sequence (overlong forms, surrogates and values past U+10FFFF included)
// gives kInvalido with length 1, so decoding always advances.
char32_t DecodificarUtf8(std::string_view s, std::size_t pos, std::size_t& tam) {
  const auto b0 = static_cast<unsigned char>(s[pos]);
  tam = 1;
  if (b0 < 0x80) return b0;
  std::size_t n;
  char32_t cp;
  char32_t minimo;
  if ((b0 & 0xE0) == 0xC0) {
    n = 2, cp = b0 & 0x1F, minimo = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    n = 3, cp = b0 & 0x0F, minimo = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    n = 4, cp = b0 & 0x07, minimo = 0x10000;
  } else {
    return kInvalido;
  }
  if (pos + n > s.size()) return kInvalido;
  for (std::size_t i = 1; i < n; ++i) {
    const auto b = static_cast<unsigned char>(s[pos + i]);
    if ((b & 0xC0) != 0x80) return kInvalido;
    cp = (cp << 6) | (b & 0x3F);
  }
  if (cp < minimo || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return kInvalido;
  tam = n;
  return cp;
}

// The Windows-1252 code of a character, or -1 when the code page has none.
int CodigoWindows1252(char32_t cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
  switch (cp) {
    case 0x20AC:
      return 0x80;
    case 0x201A:
      return 0x82;
    case 0x0192:
      return 0x83;
    case 0x201E:
      return 0x84;
    case 0x2026:
      return 0x85;
    case 0x2020:
      return 0x86;
    case 0x2021:
      return 0x87;
    case 0x02C6:
      return 0x88;
    case 0x2030:
      return 0x89;
    case 0x0160:
      return 0x8A;
    case 0x2039:
      return 0x8B;
    case 0x0152:
      return 0x8C;
    case 0x017D:
      return 0x8E;
    case 0x2018:
      return 0x91;
    case 0x2019:
      return 0x92;
    case 0x201C:
      return 0x93;
    case 0x201D:
      return 0x94;
    case 0x2022:
      return 0x95;
    case 0x2013:
      return 0x96;
    case 0x2014:
      return 0x97;
    case 0x02DC:
      return 0x98;
    case 0x2122:
      return 0x99;
    case 0x0161:
      return 0x9A;
    case 0x203A:
      return 0x9B;
    case 0x0153:
      return 0x9C;
    case 0x017E:
      return 0x9E;
    case 0x0178:
      return 0x9F;
    default:
      return -1;
  }
}

// The folding table for the Windows-1252 codes 192-255.
constexpr char kDobraAcentos[] =
    "AAAAAAACEEEEIIII"   // 192-207
    "DNOOOOOx0UUUUYbB"   // 208-223
    "aaaaaaaceeeeiiii"   // 224-239
    "onooooo/0uuuuyby";  // 240-255

// Backspace is not kept: XML 1.0 cannot carry it, and a document holding it is refused by every
// parser, the signer and the schema validator included.
char DobrarCodigo(int codigo) {
  if (codigo >= 192) return kDobraAcentos[codigo - 192];
  if (codigo == 10 || codigo == 13 || (codigo >= 32 && codigo <= 126)) return static_cast<char>(codigo);
  return ' ';
}

// The control characters that XML 1.0 cannot carry (all below 32 except tab, LF and CR).
bool ControleProibidoEmXML(char32_t cp) {
  return cp < 32 && cp != 9 && cp != 10 && cp != 13;
}

// Keeps the characters that Windows-1252 holds and turns every other one into "?"; the control
// characters that XML cannot carry become spaces.
std::string LimitarAoWindows1252(std::string_view texto) {
  std::string out;
  out.reserve(texto.size());
  for (std::size_t i = 0; i < texto.size();) {
    std::size_t tam;
    const char32_t cp = DecodificarUtf8(texto, i, tam);
    if (cp == kInvalido || CodigoWindows1252(cp) < 0)
      out += '?';
    else if (ControleProibidoEmXML(cp))
      out += ' ';
    else
      out.append(texto.substr(i, tam));
    i += tam;
  }
  return out;
}

bool EhBranco(char c) {
  return static_cast<unsigned char>(c) <= 32;
}

// True when the filter would return the text unchanged: printable ASCII without characters to
// escape, without doubled spaces (when they are collapsed) and without blanks at either end.
bool JaFiltrado(std::string_view texto, bool retirarEspacos) {
  if (texto.empty()) return true;
  if (texto.front() == ' ' || texto.back() == ' ') return false;
  char anterior = 0;
  for (const char c : texto) {
    if (c < 32 || c > 126 || c == '&' || c == '<' || c == '>' || c == '"' || c == '\'') return false;
    if (retirarEspacos && c == ' ' && anterior == ' ') return false;
    anterior = c;
  }
  return true;
}

}  // namespace

std::string SomenteDigitos(std::string_view texto) {
  std::string out;
  out.reserve(texto.size());
  for (const char c : texto)
    if (c >= '0' && c <= '9') out += c;
  return out;
}

std::string PreencherEsquerda(std::string_view texto, std::size_t tamanho, char caractere) {
  const std::size_t atual = ContarCaracteres(texto);
  if (atual < tamanho) {
    std::string out(tamanho - atual, caractere);
    out.append(texto);
    return out;
  }
  // Cut after the first `tamanho` characters, never inside a multi-byte character.
  std::size_t pos = 0;
  for (std::size_t n = 0; n < tamanho; ++n) {
    std::size_t tam;
    DecodificarUtf8(texto, pos, tam);
    pos += tam;
  }
  return std::string(texto.substr(0, pos));
}

std::string RemoverAcentos(std::string_view texto) {
  std::string out;
  out.reserve(texto.size());
  for (std::size_t i = 0; i < texto.size();) {
    std::size_t tam;
    const char32_t cp = DecodificarUtf8(texto, i, tam);
    const int codigo = cp == kInvalido ? -1 : CodigoWindows1252(cp);
    out += codigo < 0 ? '?' : DobrarCodigo(codigo);
    i += tam;
  }
  return out;
}

std::string EscaparXML(std::string_view texto) {
  std::string out;
  out.reserve(texto.size() + texto.size() / 8);
  for (const char c : texto) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

void FiltrarConteudo(std::string_view texto, bool retirarAcentos, bool retirarEspacos,
                     std::string_view quebraLinha, std::string& destino) {
  if (JaFiltrado(texto, retirarEspacos)) {
    destino.append(texto);
    return;
  }

  std::string s = EscaparXML(retirarAcentos ? RemoverAcentos(texto) : LimitarAoWindows1252(texto));

  if (retirarEspacos) {
    std::string t;
    t.reserve(s.size());
    for (const char c : s)
      if (!(c == ' ' && !t.empty() && t.back() == ' ')) t += c;
    s.swap(t);
  }

  bool branco = true;
  for (const char c : s)
    if (!EhBranco(c)) {
      branco = false;
      break;
    }
  if (!branco) {
    std::string t;
    t.reserve(s.size());
    const bool manterLF = quebraLinha == "\n";
    for (std::size_t i = 0; i < s.size(); ++i) {
      const char c = s[i];
      if (c == '\r' || c == '\n') {
        if (c == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ++i;
        if (manterLF)
          t += '\n';
        else
          t.append(quebraLinha);
      } else {
        t += c;
      }
    }
    s.swap(t);
  }

  destino.append(TextoAparado(s));
}

std::string FiltrarConteudo(std::string_view texto, bool retirarAcentos, bool retirarEspacos,
                            std::string_view quebraLinha) {
  std::string out;
  FiltrarConteudo(texto, retirarAcentos, retirarEspacos, quebraLinha, out);
  return out;
}

std::string_view TextoAparado(std::string_view texto) {
  std::size_t ini = 0, fim = texto.size();
  while (ini < fim && EhBranco(texto[ini])) ++ini;
  while (fim > ini && EhBranco(texto[fim - 1])) --fim;
  return texto.substr(ini, fim - ini);
}

std::size_t ContarCaracteres(std::string_view texto) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < texto.size(); ++n) {
    std::size_t tam;
    DecodificarUtf8(texto, i, tam);
    i += tam;
  }
  return n;
}
