// Fuzz target: TLeitor's primitives on any text. The first four bytes choose the field kind, the
// element, the stop element and the attribute among names the answers use (or take them from the
// text); the rest is the group. Checks:
// - rCampo raises only EZIVuDFeException, and tcEsp content is a piece of the group;
// - rAtributo and DecodificarTextoLeitor never fail;
// - rExtrai returns a piece of the level above, and reading items 1..n in order gives the same
//   groups as asking for each item on a fresh reader (the resumed search matches a full search).
// Each input runs many reads, so the bounded run in the test suite uses fewer of them:
// mutacoes: 8000
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "ZIVuDFeException.h"
#include "pcnLeitor.h"

namespace {

const char* const kNomes[] = {"evento",    "evtTotal", "dhProcess", "cdStatus", "descRetorno", "RTom",
                              "infoCRTom", "status",   "id",        "id=",      "tpInsc",      "a",
                              "b",         "",         " x ",       "Reinf"};
constexpr std::size_t kQtdNomes = sizeof kNomes / sizeof kNomes[0];

std::string Nome(std::uint8_t b, std::string_view resto) {
  // High values take a short name out of the text itself.
  if (b < 0xC0) return kNomes[b % kQtdNomes];
  const std::size_t n = b & 0x07;
  return std::string(resto.substr(0, n));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  // The primitives are linear in the group; longer texts only slow the search for new shapes.
  if (size > 8192) size = 8192;
  const std::string_view resto(reinterpret_cast<const char*>(data) + 4, size - 4);
  const auto tipo = static_cast<TpcnTipoCampo>(data[0] % (tcNumStr + 1));
  const std::string tag = Nome(data[1], resto);
  const std::string parada = Nome(data[2], resto);
  const std::string atributo = Nome(data[3], resto);

  TLeitor l;
  l.SetArquivo(std::string(resto));
  l.Grupo = l.Arquivo();
  try {
    const TValorLido v = l.rCampo(tipo, tag, parada);
    if (tipo == tcEsp && l.Grupo.find(v.AsString()) == std::string::npos) std::abort();
    (void)v.AsString();
    (void)v.AsInteger();
    (void)v.AsFloat();
  } catch (const EZIVuDFeException&) {
  }
  (void)l.rAtributo(atributo, parada);
  (void)DecodificarTextoLeitor(resto);
  (void)ConverterDecimalLeitor(resto);
  (void)TLeitor::PosLast(tag, resto);

  // Items in order on one reader against each item on a fresh reader.
  TLeitor fresco;
  for (int k = 1; k <= 6; ++k) {
    const std::string seguido = l.rExtrai(1, tag, parada, k);
    fresco.SetArquivo(l.Arquivo());
    if (fresco.rExtrai(1, tag, parada, k) != seguido) std::abort();
    if (resto.find(seguido) == std::string_view::npos) std::abort();
    if (seguido.empty()) break;
    // One level down, inside the group just read.
    const std::string dentro = l.rExtrai(2, atributo.empty() ? "a" : atributo, "", 1);
    if (l.Nivel(1).find(dentro) == std::string_view::npos) std::abort();
  }
  return 0;
}
