/*
 * Writes the exclusion event; unlike the other events, it takes the text from EscreverEvento and
 * hands it to SetXML itself.
 */
#include "pcnReinfR9000.h"

TR9000Collection& TReinfEventos::R9000() {
  return ObterLista<TR9000Collection>();
}

TevtExclusao::TevtExclusao(TReinfDono* AZIVuReinf) : TReinfEvento(AZIVuReinf, teR9000) {}

bool TevtExclusao::GerarXML() {
  const std::string documento = EscreverEvento(ideContri.NrInsc, [&] {
    GerarIdeEventoSimples(ideEvento, true);
    GerarIdeContri(ideContri, true);
    Gerador.wGrupo("infoExclusao");
    Gerador.wCampo(tcStr, "", "tpEvento", 6, 6, 1, infoExclusao.tpEvento);
    Gerador.wCampo(tcStr, "", "nrRecEvt", 1, 52, 1, infoExclusao.nrRecEvt);
    Gerador.wCampo(tcStr, "", "perApur", 7, 10, 1, infoExclusao.perApur);
    Gerador.wGrupo("/infoExclusao");
  });
  SetXML(documento);
  // Success is judged only by SetXML leaving a non-empty document.
  return !XML().empty();
}
