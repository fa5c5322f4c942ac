/*
 * Writes the R-4040 event as XML and gives TReinfEventos its R-4040 list. GerarXML passes
 * GerarEvento the contributor's inscription and a lambda. The lambda writes the period head and
 * the contributor, then one ideEstab group. That group holds each nature of income, and each
 * nature holds its payments.
 */
#include "pcnReinfR4040.h"

#include "pcnReinfOcorrencias.h"

namespace pcnReinfR4040 {

using pcnReinfOcorrencias::AlertarMaximo;

TevtBenefNId::TevtBenefNId(TReinfDono* AZIVuReinf) : TReinfEvento(AZIVuReinf, teR4040) {}

bool TevtBenefNId::GerarXML() {
  return GerarEvento(ideContri.NrInsc, [this] {
    GerarIdeEventoPeriodo(ideEvento, true, true);
    GerarIdeContri(ideContri, true);
    Gerador.wGrupo("ideEstab");
    // The establishment type is written as the CNPJ code whatever the data, since TideEstab holds
    // only the number.
    Gerador.wCampo(tcStr, "", "tpInscEstab", 1, 1, 1, TpInscToStr(tiCNPJ));
    Gerador.wCampo(tcStr, "", "nrInscEstab", 14, 14, 1, ideEstab.nrInscEstab);
    Gerador.wCampo(tcStr, "", "ideEvtAdic", 1, 8, 0, ideEstab.ideEvtAdic);
    for (const auto& nat : ideEstab.ideNat) {
      Gerador.wGrupo("ideNat");
      Gerador.wCampo(tcStr, "", "natRend", 5, 5, 1, nat.natRend);
      for (const auto& pg : nat.infoPgto) {
        Gerador.wGrupo("infoPgto");
        Gerador.wCampo(tcDat, "", "dtFG", 10, 10, 1, pg.dtFG);
        Gerador.wCampo(tcDe2, "", "vlrLiq", 1, 14, 0, pg.vlrLiq);
        Gerador.wCampo(tcDe2, "", "vlrBaseIR", 1, 14, 1, pg.vlrBaseIR);
        Gerador.wCampo(tcDe2, "", "vlrIR", 1, 14, 0, pg.vlrIR);
        Gerador.wCampo(tcDat, "", "dtEscrCont", 10, 10, 0, pg.dtEscrCont);
        Gerador.wCampo(tcStr, "", "descr", 1, 200, 1, pg.descr);
        pcnReinfPagamentos::GerarInfoProcRet(Gerador, pg.infoProcRet, false, FormaProcesso());
        Gerador.wGrupo("/infoPgto");
      }
      // Called after the payments are written, so the limit of 31 is checked against a list
      // already in the document.
      AlertarMaximo(Gerador, nat.infoPgto.Count(), 31, "infoPgto", "Lista de Pagamentos");
      Gerador.wGrupo("/ideNat");
    }
    AlertarMaximo(Gerador, ideEstab.ideNat.Count(), 3, "ideNat", "Lista de Naturezas de Rendimento");
    Gerador.wGrupo("/ideEstab");
  });
}

}  // namespace pcnReinfR4040

TR4040Collection& TReinfEventos::R4040() {
  return ObterLista<TR4040Collection>();
}
