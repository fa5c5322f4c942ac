// Fuzz target: TRetEnvioLote.LerXml on any text. It must return (true or false) without crashing,
// hanging or reading out of bounds, and what it read must be consistent with the text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "pcnReinfRetEventos.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string texto(reinterpret_cast<const char*>(data), size);
  TRetEnvioLote r;
  r.Leitor.SetArquivo(texto);
  r.LerXml();
  // Every item's inner XML is a piece of the answer.
  for (const auto& ev : r.evento)
    if (!ev.ArquivoReinf.empty() && texto.find(ev.ArquivoReinf) == std::string::npos) std::abort();
  if (r.evento.Count() > 0 && texto.find("<evento") == std::string::npos) std::abort();
  return 0;
}
