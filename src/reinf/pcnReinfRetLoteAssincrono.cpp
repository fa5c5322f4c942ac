#include "pcnReinfRetLoteAssincrono.h"

#include "pcnReinfRetLeitura.h"

namespace {

using pcnRet::Existe;

// The children of a group: between the end of its start tag and its closing tag (the group runs
// up to the first closing tag of its name, so the closing tag ends it).
std::string_view Interior(std::string_view grupo) {
  const std::size_t abre = grupo.find('>');
  const std::size_t fecha = grupo.rfind("</");
  if (abre == std::string_view::npos || fecha == std::string_view::npos || fecha < abre) return {};
  return grupo.substr(abre + 1, fecha - abre - 1);
}

}  // namespace

bool TRetLoteAssincrono::LerXml() {
  TLeitor& l = Leitor;
  if (!Existe(l, 1, "retornoLoteEventosAssincrono")) return true;
  std::vector<std::string> erros;
  pcnRet::TLeitura lote{l, erros};
  try {
    pcnRet::Ler(lote, 1, *this);
  } catch (const std::exception& e) {
    erros.push_back(e.what());
  }
  for (const auto& erro : erros) ErrosLeitura.push_back("lote: " + erro);

  // Each event on its own: what one event's answer holds never stops the reading of the next.
  if (!Existe(l, 2, "retornoEventos")) return ErrosLeitura.empty();
  pcnRet::TLeitura eventos{l, ErrosLeitura};
  for (int k = 1; Existe(l, 3, "evento", k); ++k) {
    TRetornoEventoLoteCollectionItem& ev = RetornoEventos.New();
    ev.evtDupl = l.rAtributo("evtDupl=", "evento") == "true";
    pcnRet::Ler(eventos, 3, ev);
    if (!Existe(l, 4, "retornoEvento")) continue;
    ev.RetornoEvento.LerXml(Interior(l.Grupo));
    for (const auto& erro : ev.RetornoEvento.ErrosLeitura) ErrosLeitura.push_back(ev.Id + ": " + erro);
  }
  return ErrosLeitura.empty();
}

const TRetornoEventoLoteCollectionItem* TRetLoteAssincrono::Evento(const std::string& Id) const {
  for (const auto& ev : RetornoEventos)
    if (ev.Id == Id) return &ev;
  return nullptr;
}
