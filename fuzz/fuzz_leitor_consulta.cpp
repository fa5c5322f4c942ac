// Fuzz target: TRetConsulta.LerXml on any text: no crash, hang or out-of-bounds read, and XML
// always holds the whole text given.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "pcnReinfRetConsulta.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string texto(reinterpret_cast<const char*>(data), size);
  TRetConsulta r;
  r.Leitor.SetArquivo(texto);
  r.LerXml();
  if (r.XML != texto) std::abort();
  return 0;
}
