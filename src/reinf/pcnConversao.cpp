/*
 * Converts the environment to its tpAmb code and back through CodigosTpcnTipoAmbiente.
 */
#include "pcnConversao.h"

std::string TpAmbToStr(TpcnTipoAmbiente t) {
  return std::string(CodigosTpcnTipoAmbiente.Codigo(t));
}
TpcnTipoAmbiente StrToTpAmb(bool& ok, std::string_view s) {
  return CodigosTpcnTipoAmbiente.Valor(ok, s);
}
