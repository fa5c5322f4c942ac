// Feeds arbitrary text to TGerador::wCampo of every field kind and to the content filter, and
// checks what must hold for any input: no crash, only EZIVuDFeException from the date, time and
// boolean kinds, and filtered text that is valid UTF-8 character data a parser accepts (no markup
// characters, no control characters XML forbids, nothing blank at either end).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "ZIVuDFeException.h"
#include "pcnGerador.h"

namespace {

void Exigir(bool condicao) {
  if (!condicao) std::abort();
}

// Valid UTF-8 with no character that XML 1.0 character data cannot hold unescaped.
void ConferirTextoXml(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    Exigir(b != '<' && b != '>' && b != '"' && b != '\'');
    if (b == '&') {
      const std::string_view resto = s.substr(i);
      Exigir(resto.starts_with("&amp;") || resto.starts_with("&lt;") || resto.starts_with("&gt;") ||
             resto.starts_with("&quot;") || resto.starts_with("&#39;"));
    }
    Exigir(b >= 32 || b == 9 || b == 10 || b == 13);
    std::size_t n = b < 0x80             ? 1
                    : (b & 0xE0) == 0xC0 ? 2
                    : (b & 0xF0) == 0xE0 ? 3
                    : (b & 0xF8) == 0xF0 ? 4
                                         : 0;
    Exigir(n != 0 && i + n <= s.size());
    for (std::size_t k = 1; k < n; ++k) Exigir((static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80);
    i += n;
  }
  if (!s.empty()) {
    Exigir(static_cast<unsigned char>(s.front()) > 32);
    Exigir(static_cast<unsigned char>(s.back()) > 32);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const uint8_t opcoes = data[0];
  const auto tipo = static_cast<TpcnTipoCampo>(data[1] % (tcNumStr + 1));
  const std::string_view texto(reinterpret_cast<const char*>(data + 2), size - 2);

  const bool acentos = opcoes & 1, espacos = opcoes & 2;
  const std::string quebra = opcoes & 4 ? "\n" : opcoes & 8 ? " | " : "";
  const std::string filtrado = FiltrarConteudo(texto, acentos, espacos, quebra);
  ConferirTextoXml(filtrado);
  if (acentos)
    for (const char c : filtrado) Exigir(c == '\n' || (c >= 32 && c <= 126));
  // joining lines can put two spaces side by side again, so only a kept LF leaves runs collapsed
  if (espacos && quebra == "\n") Exigir(filtrado.find("  ") == std::string::npos);

  TGerador g;
  g.Opcoes.DecimalChar = ',';
  g.Opcoes.RetirarAcentos = acentos;
  g.Opcoes.SuprimirDecimais = opcoes & 16;
  g.Opcoes.IdentarXML = opcoes & 32;
  g.wGrupo("a");
  try {
    g.wCampo(tipo, "", "t", static_cast<int16_t>(opcoes >> 6), 20, opcoes & 64 ? 1 : 0, texto);
  } catch (const EZIVuDFeException&) {
    Exigir(tipo == tcDat || tipo == tcDatHor || tipo == tcDatCFe || tipo == tcDatVcto || tipo == tcHor ||
           tipo == tcHorCFe || tipo == tcBoolStr);
  }
  g.wGrupo("/a");
  Exigir(g.ArquivoFormatoXML.starts_with("<a>"));
  return 0;
}
