// Test support: answers of the service written by hand around the parts a test varies.
#pragma once

#include <string>

namespace teste {

// A batch answer of layout 1.x, status 0 "SUCESSO", around the given `evento` groups.
inline std::string LoteRespondido(const std::string& eventos) {
  return "<Reinf><retornoLoteEventos "
         "id=\"ID01\"><ideTransmissor><IdTransmissor>12345678000195</IdTransmissor>"
         "</ideTransmissor><status><cdStatus>0</cdStatus><descRetorno>SUCESSO</descRetorno></status>"
         "<retornoEventos>" +
         eventos + "</retornoEventos></retornoLoteEventos></Reinf>";
}

}  // namespace teste
