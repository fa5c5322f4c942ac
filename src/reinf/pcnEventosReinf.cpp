#include "pcnEventosReinf.h"

#include <stdexcept>

#include "ZIVuDFeException.h"
#include "pcnTexto.h"

TReinfEventos::TReinfEventos(TReinfDono* AZIVuReinf) : FZIVuReinf(AZIVuReinf) {
  if (!AZIVuReinf) throw EZIVuReinfException("Parâmetro AZIVuReinf precisa ser do tipo TZIVuReinf.");
}

TReinfEventos::~TReinfEventos() = default;

std::size_t TReinfEventos::Posicao(TTipoEvento tipo) {
  for (std::size_t i = 0; i < Ordem.size(); ++i)
    if (Ordem[i] == tipo) return i;
  throw std::out_of_range("TReinfEventos: tipo de evento sem lista");
}

TReinfCollectionBase* TReinfEventos::Lista(TTipoEvento tipo) const {
  for (std::size_t i = 0; i < Ordem.size(); ++i)
    if (Ordem[i] == tipo) return FListas[i].get();
  return nullptr;
}

void TReinfEventos::Clear() {
  for (auto& lista : FListas)
    if (lista) lista->Clear();
}

void TReinfEventos::Gerar() {
  ParaCada([](TTipoEvento, TReinfEvento& evento, int) { evento.GerarXML(); });
}

void TReinfEventos::Assinar() {
  ParaCada([](TTipoEvento tipo, TReinfEvento& evento, int) {
    // The signed text holds a signature, so the setter only stores it.
    evento.SetXML(evento.Assinar(evento.XML(), TipoEventoToStrEvento(tipo)));
  });
}

void TReinfEventos::Validar() {
  ParaCada([](TTipoEvento tipo, TReinfEvento& evento, int) {
    if (tipo != teR2070) evento.Validar(evento.schema);
  });
}

void TReinfEventos::SaveToFiles(const std::function<void(TTipoEvento, const std::string&, const std::string&,
                                                         const std::string&)>& onSalvo) {
  if (!FZIVuReinf->Salvar()) return;
  std::string pasta = FZIVuReinf->PathSalvar();
  if (!pasta.empty() && pasta.back() != '/' && pasta.back() != '\\') pasta += '/';
  ParaCada([&](TTipoEvento tipo, TReinfEvento& evento, int i) {
    // Only the digits of the Id reach the file name, so a document from outside cannot steer it.
    const std::string idEvento = SomenteDigitos(evento.Id);
    const std::string nome = pasta + idEvento + "-" + TipoEventoToStr(tipo) + "-" + std::to_string(i);
    evento.SaveToFile(nome + ".xml");
    if (onSalvo) onSalvo(tipo, nome, idEvento, evento.XML());
  });
}

int TReinfEventos::Count() const {
  int total = 0;
  for (const auto& lista : FListas)
    if (lista) total += lista->Count();
  return total;
}
