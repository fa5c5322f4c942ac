#include "pcnReinfRetEventos.h"

#include "pcnReinfRetLeitura.h"

namespace {

using pcnRet::Existe;

// The inner XML of an evento group: between the first ">" and the first "</evento".
std::string InteriorEvento(std::string_view grupo) {
  const std::size_t abre = grupo.find('>');
  if (abre == std::string_view::npos) return {};
  const std::size_t fecha = grupo.find("</evento", abre + 1);
  if (fecha == std::string_view::npos) return {};
  return std::string(grupo.substr(abre + 1, fecha - abre - 1));
}

bool SoDigitos(const std::string& s) {
  return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
}

}  // namespace

bool TRetEnvioLote::LerXml() {
  TLeitor& l = Leitor;
  // Nothing is read before the root group, whose extraction sets Grupo: Grupo is not first filled
  // with a copy of the whole text.
  if (!Existe(l, 1, "retornoLoteEventos")) return true;
  std::vector<std::string> erros;
  pcnRet::TLeitura lote{l, erros};
  try {
    pcnRet::Ler(lote, 1, *this);
    if (Existe(l, 2, "status")) Status.Presente = SoDigitos(pcnRet::LerTexto(l, "cdStatus"));
  } catch (const std::exception& e) {
    erros.push_back(e.what());
  }
  for (const auto& erro : erros) ErrosLeitura.push_back("lote: " + erro);

  // Each event on its own: what one event's answer holds never stops the reading of the next.
  if (!Existe(l, 2, "retornoEventos")) return ErrosLeitura.empty();
  for (int k = 1; Existe(l, 3, "evento", k); ++k) {
    TeventoCollectionItem& ev = evento.New();
    pcnRet::TLeitura leitura{l, ev.ErrosLeitura};
    try {
      ev.ArquivoReinf = InteriorEvento(l.Nivel(3));
      pcnRet::Ler(leitura, 3, ev);
    } catch (const std::exception& e) {
      ev.ErrosLeitura.push_back(e.what());
    }
    for (const auto& erro : ev.ErrosLeitura) ErrosLeitura.push_back("evento " + ev.Id + ": " + erro);
  }
  return ErrosLeitura.empty();
}
