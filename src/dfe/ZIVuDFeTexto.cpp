/*
 * Trims blanks from both ends of a text, giving an empty text when only blanks remain, and keeps
 * only the digits of a text, so "12.345-6" becomes "123456".
 */
#include "ZIVuDFeTexto.h"

#include <cctype>

namespace dfe {

std::string Aparar(const std::string& s) {
  const auto b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return {};
  const auto e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

std::string SomenteNumeros(const std::string& s) {
  std::string out;
  for (char c : s)
    if (std::isdigit(static_cast<unsigned char>(c))) out += c;
  return out;
}

}  // namespace dfe
