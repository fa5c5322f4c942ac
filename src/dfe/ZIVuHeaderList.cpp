/*
 * Keeps header lines in insertion order. AddValue overwrites the first line with the same name in
 * place, so the header keeps its position. Add appends a raw line without checking for duplicates.
 * Values returns the first match, and Text joins the lines for sending.
 */
#include "ZIVuHeaderList.h"

#include "ZIVuDFeTexto.h"

#include <cctype>

namespace {

// The colon must follow the name at once, so "Host : x" does not match "Host"; a line no longer
// than the name never matches.
bool ComecaComNome(const std::string& linha, const std::string& nome) {
  if (linha.size() <= nome.size() || linha[nome.size()] != ':') return false;
  for (std::size_t i = 0; i < nome.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(linha[i])) !=
        std::tolower(static_cast<unsigned char>(nome[i])))
      return false;
  return true;
}

}  // namespace

void TZIVuHeaderList::AddValue(const std::string& Name, const std::string& Value) {
  const std::string linha = Name + ": " + Value;
  for (std::string& l : FLinhas) {
    if (ComecaComNome(l, Name)) {
      l = linha;
      return;
    }
  }
  FLinhas.push_back(linha);
}

std::string TZIVuHeaderList::Values(const std::string& Name) const {
  for (const std::string& l : FLinhas)
    if (ComecaComNome(l, Name)) return dfe::Aparar(l.substr(Name.size() + 1));
  return {};
}

std::string TZIVuHeaderList::Text() const {
  std::string s;
  for (const std::string& l : FLinhas) s += l + "\r\n";
  return s;
}
