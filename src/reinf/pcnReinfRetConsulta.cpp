#include "pcnReinfRetConsulta.h"

#include "pcnReinfRetLeitura.h"

bool TRetConsulta::LerXml() {
  TLeitor& l = Leitor;
  pcnRet::TLeitura leitura{l, ErrosLeitura};
  try {
    // Nothing is read before the root group, whose extraction sets Grupo: Grupo is not first
    // filled with a copy of the whole text.
    XML = l.Arquivo();
    if (pcnRet::Existe(l, 1, "evtTotalContrib")) {
      FReconhecida = true;
      pcnRet::Ler(leitura, 1, evtTotalContrib);
    } else if (pcnRet::Existe(l, 1, "Reinf")) {
      // The answer of a receipt consultation: its status and the list of receipts.
      FReconhecida = pcnRet::Existe(l, 2, "ideStatus");
      pcnRet::LerGrupo(leitura, 1, "ideStatus", evtTotalContrib.IdeStatus);
      pcnRet::LerLista(leitura, 1, "retornoEventos/evento", evtTotalContrib.RetornoEventos);
    }
  } catch (const std::exception& e) {
    ErrosLeitura.push_back(e.what());
  }
  return ErrosLeitura.empty();
}
