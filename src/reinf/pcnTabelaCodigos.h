// One mechanism for every coded enumeration: a constant table that holds, per ordinal, the text the
// XML carries, and the two conversions over it. Each enumeration declares its table next to its
// values; the named conversions of the code-table units are one-line wrappers over this one.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace pcn {

// ASCII case folding: every code of the layouts is plain ASCII, and folding bytes >= 0x80 would
// corrupt UTF-8 text.
constexpr char MinusculoAscii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr bool IgualSemCaixa(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (MinusculoAscii(a[i]) != MinusculoAscii(b[i])) return false;
  return true;
}

// Codes of the enumeration E, whose values run from ordinal 0 to Ultimo. The constructor takes
// exactly one code per value, so a table that misses or adds a value does not compile.
template <class E, E Ultimo>
struct TTabelaCodigos {
  static constexpr std::size_t Count = static_cast<std::size_t>(Ultimo) + 1;
  std::array<std::string_view, Count> Codigos;

  template <class... T>
  requires(sizeof...(T) == Count) consteval explicit TTabelaCodigos(T... codigos)
      : Codigos{std::string_view(codigos)...} {}

  // Value to code. A value outside the enumeration (a cast from a stray integer) has no code and
  // gives the empty text instead of reading past the table.
  constexpr std::string_view Codigo(E valor) const {
    const auto i = static_cast<std::size_t>(valor);
    return i < Count ? Codigos[i] : std::string_view{};
  }

  // Code to value, ignoring letter case; the first value whose code matches wins. An unknown code
  // gives the first value of the enumeration and ok = false.
  constexpr E Valor(bool& ok, std::string_view codigo) const {
    for (std::size_t i = 0; i < Count; ++i) {
      if (IgualSemCaixa(Codigos[i], codigo)) {
        ok = true;
        return static_cast<E>(i);
      }
    }
    ok = false;
    return static_cast<E>(0);
  }
};

}  // namespace pcn
