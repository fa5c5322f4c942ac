/*
 * An in-memory INI store whose sections and keys keep file order, with ASCII case-insensitive
 * lookup. LoadFromFile reads raw bytes. A UTF-8 BOM is stripped; any other content is taken as
 * CP1252 and converted, so the text held is UTF-8. SetText parses it. SaveToFile writes GetText
 * converted back to CP1252 without a BOM. Write* calls append missing sections and keys at the
 * end.
 */
#include "ZIVuIniFile.h"

#include <charconv>
#include <fstream>
#include <sstream>

#include "ZIVuDFeTexto.h"

using dfe::Aparar;
using dfe::SomenteNumeros;

namespace {

// Code points of bytes 0x80..0x9F in Windows-1252 (0 where the byte is undefined). The five
// undefined bytes map to the C1 control of the same number and back, as the Windows conversion
// does: a scrambled password may hold any byte and must come back unchanged.
const char32_t kCP1252[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                              0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                              0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                              0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Writes at most three bytes, enough for every value passed here: table entries and bytes up to
// 0xFF. For example, 0xE9 becomes C3 A9.
void AcrescentarUTF8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Only A–Z are folded; accented letters must match byte for byte.
bool IgualSemCaixa(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

}  // namespace

// Bytes 0xA0–0xFF are their own code points. Bytes 0x80–0x9F go through kCP1252, and a zero entry
// keeps the byte's own value.
std::string CP1252ParaUTF8(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (unsigned char c : s) {
    if (c < 0x80)
      out += static_cast<char>(c);
    else if (c < 0xA0)
      AcrescentarUTF8(out, kCP1252[c - 0x80] ? kCP1252[c - 0x80] : static_cast<char32_t>(c));
    else
      AcrescentarUTF8(out, c);
  }
  return out;
}

// Continuation bytes are not checked. Four-byte sequences, stray bytes and a multi-byte lead cut
// off at the end all become 0x110000 and are written as '?'.
std::string UTF8ParaCP1252(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    char32_t cp;
    std::size_t n;
    if (c < 0x80) {
      cp = c;
      n = 1;
    } else if ((c & 0xE0) == 0xC0 && i + 1 < s.size()) {
      cp = ((c & 0x1F) << 6) | (s[i + 1] & 0x3F);
      n = 2;
    } else if ((c & 0xF0) == 0xE0 && i + 2 < s.size()) {
      cp = ((c & 0x0F) << 12) | ((s[i + 1] & 0x3F) << 6) | (s[i + 2] & 0x3F);
      n = 3;
    } else if ((c & 0xF8) == 0xF0 && i + 3 < s.size()) {
      cp = 0x110000;  // outside the code page
      n = 4;
    } else {
      cp = 0x110000;
      n = 1;
    }
    i += n;
    // An undefined C1 code point goes back to its own byte, so a scrambled password survives a
    // save and a load.
    const bool c1Indefinido = cp >= 0x80 && cp < 0xA0 && kCP1252[cp - 0x80] == 0;
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF) || c1Indefinido) {
      out += static_cast<char>(cp);
      continue;
    }
    char r = '?';
    // Reverse lookup through the table; a code point with no entry stays '?'.
    for (int k = 0; k < 32; ++k)
      if (kCP1252[k] == cp && cp != 0) r = static_cast<char>(0x80 + k);
    out += r;
  }
  return out;
}

bool TMemIniFile::LoadFromFile(const std::string& arquivo) {
  secoes_.clear();
  std::ifstream in(arquivo, std::ios::binary);
  if (!in) return false;
  std::ostringstream ss;
  ss << in.rdbuf();
  std::string texto = ss.str();
  // Without a BOM, even a file in UTF-8 is read as CP1252 and converted.
  if (texto.compare(0, 3, "\xEF\xBB\xBF") == 0)
    texto.erase(0, 3);
  else
    texto = CP1252ParaUTF8(texto);
  SetText(texto);
  return true;
}

// Lines are trimmed and lines starting with ';' are skipped. A second header with an existing
// name, in any case, continues the first section. A line without '=' is stored as a key with an
// empty value.
void TMemIniFile::SetText(const std::string& texto) {
  secoes_.clear();
  std::istringstream in(texto);
  std::string linha;
  Secao* atual = nullptr;
  while (std::getline(in, linha)) {
    linha = Aparar(linha);
    if (linha.empty() || linha[0] == ';') continue;
    if (linha.front() == '[') {
      const auto fim = linha.find(']');
      // Starts after '['; without ']' the rest of the line is the name.
      const std::string nome =
          Aparar(linha.substr(1, fim == std::string::npos ? std::string::npos : fim - 1));
      atual = Achar(nome);
      if (!atual) {
        secoes_.push_back({nome, {}});
        atual = &secoes_.back();
      }
      continue;
    }
    if (!atual) continue;  // a value before any section has nowhere to go
    const auto eq = linha.find('=');
    std::string chave = Aparar(linha.substr(0, eq));
    std::string valor = eq == std::string::npos ? std::string() : Aparar(linha.substr(eq + 1));
    bool achou = false;
    for (auto& kv : atual->valores)
      if (IgualSemCaixa(kv.first, chave)) {
        achou = true;  // the first occurrence wins, as the platform's reader does
        break;
      }
    if (!achou) atual->valores.emplace_back(std::move(chave), std::move(valor));
  }
}

// CR LF endings and a blank line after each section; skipped comments and duplicate keys are not
// written back.
std::string TMemIniFile::GetText() const {
  std::string out;
  for (const auto& s : secoes_) {
    out += "[" + s.nome + "]\r\n";
    for (const auto& kv : s.valores) out += kv.first + "=" + kv.second + "\r\n";
    out += "\r\n";
  }
  return out;
}

// Text outside CP1252 is saved as '?'. The result reflects the stream's state after the write.
bool TMemIniFile::SaveToFile(const std::string& arquivo) const {
  std::ofstream out(arquivo, std::ios::binary | std::ios::trunc);
  out << UTF8ParaCP1252(GetText());
  return static_cast<bool>(out);
}

TMemIniFile::Secao* TMemIniFile::Achar(const std::string& secao) {
  for (auto& s : secoes_)
    if (IgualSemCaixa(s.nome, secao)) return &s;
  return nullptr;
}

const TMemIniFile::Secao* TMemIniFile::Achar(const std::string& secao) const {
  for (const auto& s : secoes_)
    if (IgualSemCaixa(s.nome, secao)) return &s;
  return nullptr;
}

bool TMemIniFile::SectionExists(const std::string& secao) const {
  return Achar(secao) != nullptr;
}

bool TMemIniFile::ValueExists(const std::string& secao, const std::string& chave) const {
  const Secao* s = Achar(secao);
  if (!s) return false;
  for (const auto& kv : s->valores)
    if (IgualSemCaixa(kv.first, chave)) return true;
  return false;
}

std::vector<std::string> TMemIniFile::ReadSections() const {
  std::vector<std::string> out;
  for (const auto& s : secoes_) out.push_back(s.nome);
  return out;
}

std::vector<std::string> TMemIniFile::ReadSection(const std::string& secao) const {
  std::vector<std::string> out;
  if (const Secao* s = Achar(secao))
    for (const auto& kv : s->valores) out.push_back(kv.first);
  return out;
}

std::string TMemIniFile::ReadString(const std::string& secao, const std::string& chave,
                                    const std::string& padrao) const {
  if (const Secao* s = Achar(secao))
    for (const auto& kv : s->valores)
      if (IgualSemCaixa(kv.first, chave)) return kv.second;
  return padrao;
}

// The whole trimmed value must parse: "12abc", "", "+5" and values out of int range all return
// padrao.
int TMemIniFile::ReadInteger(const std::string& secao, const std::string& chave, int padrao) const {
  const std::string v = ReadString(secao, chave);
  int n = 0;
  const auto r = std::from_chars(v.data(), v.data() + v.size(), n);
  return (r.ec == std::errc() && r.ptr == v.data() + v.size() && !v.empty()) ? n : padrao;
}

// Any nonzero integer is true; "true" or "yes" are not integers and give padrao.
bool TMemIniFile::ReadBool(const std::string& secao, const std::string& chave, bool padrao) const {
  return ReadInteger(secao, chave, padrao ? 1 : 0) != 0;
}

// A new section keeps the name exactly as written; later lookups ignore case.
void TMemIniFile::WriteString(const std::string& secao, const std::string& chave, const std::string& valor) {
  Secao* s = Achar(secao);
  if (!s) {
    secoes_.push_back({secao, {}});
    s = &secoes_.back();
  }
  for (auto& kv : s->valores)
    if (IgualSemCaixa(kv.first, chave)) {
      kv.second = valor;
      return;
    }
  s->valores.emplace_back(chave, valor);
}

void TMemIniFile::WriteInteger(const std::string& secao, const std::string& chave, int valor) {
  WriteString(secao, chave, std::to_string(valor));
}

void TMemIniFile::WriteBool(const std::string& secao, const std::string& chave, bool valor) {
  WriteString(secao, chave, valor ? "1" : "0");
}

// Removes only the first matching key; an unknown section or key does nothing.
void TMemIniFile::DeleteKey(const std::string& secao, const std::string& chave) {
  if (Secao* s = Achar(secao))
    for (auto it = s->valores.begin(); it != s->valores.end(); ++it)
      if (IgualSemCaixa(it->first, chave)) {
        s->valores.erase(it);
        return;
      }
}

// Only the first section that matches is removed.
void TMemIniFile::EraseSection(const std::string& secao) {
  for (auto it = secoes_.begin(); it != secoes_.end(); ++it)
    if (IgualSemCaixa(it->nome, secao)) {
      secoes_.erase(it);
      return;
    }
}
