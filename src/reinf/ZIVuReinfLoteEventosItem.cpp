// Methods of TItemLoteEventos: each batch item keeps its document in its own answer reader.
#include <memory>

#include "ZIVuReinfLoteEventos.h"
#include "pcnLeitor.h"
#include "pcnTexto.h"

TItemLoteEventos::TItemLoteEventos() : FLeitor(std::make_unique<TLeitor>()) {}

TItemLoteEventos::~TItemLoteEventos() = default;

void TItemLoteEventos::SetXML(const std::string& Value) {
  FXML = Value;
  FLeitor->SetArquivo(Value);
}

std::string TItemLoteEventos::IDEvento() const {
  const auto p = FXML.find("id=");
  if (p == std::string::npos) return {};
  if (p + 4 > FXML.size()) return "ID";
  return "ID" + SomenteDigitos(FXML.substr(p + 4, 38));
}
