/*
 * Builds the R-2020 event text. GerarXML hands GerarEvento a callback that writes the period
 * identification, then the contributor, then infoServPrest, nested as establishment and then
 * taker. The taker's invoices and process lists come from the pcnReinfServicos helpers shared with
 * R-2010, each given this event's FormaProcesso().
 */
#include "pcnReinfR2020.h"

#include "pcnReinfServicos.h"

namespace pcnReinfR2020 {

TevtServPrest::TevtServPrest(TReinfDono* AZIVuReinf) : TReinfEvento(AZIVuReinf, teR2020) {}

bool TevtServPrest::GerarXML() {
  return GerarEvento(ideContri.NrInsc, [this] {
    GerarIdeEventoPeriodo(ideEvento, true, true);
    GerarIdeContri(ideContri, true);
    GerarInfoServPrest();
  });
}

void TevtServPrest::GerarInfoServPrest() {
  const TideEstabPrest& estab = infoServPrest.ideEstabPrest;
  const TideTomador& tom = estab.ideTomador;
  Gerador.wGrupo("infoServPrest");
  Gerador.wGrupo("ideEstabPrest");
  Gerador.wCampo(tcStr, "", "tpInscEstabPrest", 1, 1, 1, TpInscToStr(estab.tpInscEstabPrest));
  Gerador.wCampo(tcStr, "", "nrInscEstabPrest", 1, 14, 1, estab.nrInscEstabPrest);
  Gerador.wGrupo("ideTomador");
  Gerador.wCampo(tcStr, "", "tpInscTomador", 1, 1, 1, TpInscToStr(tom.tpInscTomador));
  Gerador.wCampo(tcStr, "", "nrInscTomador", 1, 14, 1, tom.nrInscTomador);
  // Unlike R-2010, indObra sits in the taker rather than the establishment. There is also no
  // indCPRB field, so the totals run straight into the invoices.
  Gerador.wCampo(tcStr, "", "indObra", 1, 1, 1, IndObraToStr(tom.indObra));
  Gerador.wCampo(tcDe2, "", "vlrTotalBruto", 1, 14, 1, tom.vlrTotalBruto);
  Gerador.wCampo(tcDe2, "", "vlrTotalBaseRet", 1, 14, 1, tom.vlrTotalBaseRet);
  Gerador.wCampo(tcDe2, "", "vlrTotalRetPrinc", 1, 14, 1, tom.vlrTotalRetPrinc);
  Gerador.wCampo(tcDe2, "", "vlrTotalRetAdic", 1, 14, 0, tom.vlrTotalRetAdic);
  Gerador.wCampo(tcDe2, "", "vlrTotalNRetPrinc", 1, 14, 0, tom.vlrTotalNRetPrinc);
  Gerador.wCampo(tcDe2, "", "vlrTotalNRetAdic", 1, 14, 0, tom.vlrTotalNRetAdic);
  // The invoices and both process lists are written inside ideTomador, which closes only after
  // them, followed by ideEstabPrest and then infoServPrest.
  pcnReinfServicos::GerarNfs(Gerador, tom.nfs);
  pcnReinfServicos::GerarInfoProcRetPr(Gerador, tom.infoProcRetPr, FormaProcesso());
  pcnReinfServicos::GerarInfoProcRetAd(Gerador, tom.infoProcRetAd, FormaProcesso());
  Gerador.wGrupo("/ideTomador");
  Gerador.wGrupo("/ideEstabPrest");
  Gerador.wGrupo("/infoServPrest");
}

}  // namespace pcnReinfR2020

TR2020Collection& TReinfEventos::R2020() {
  return ObterLista<TR2020Collection>();
}
