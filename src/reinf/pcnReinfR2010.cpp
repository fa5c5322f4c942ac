/*
 * Builds the R-2010 event text. GerarXML hands GerarEvento a callback that writes the period
 * identification, then the contributor, then infoServTom, whose nested groups GerarInfoServTom
 * opens and closes itself. The provider's invoices and process lists come from the
 * pcnReinfServicos helpers shared with R-2020, each called with this event's FormaProcesso().
 */
#include "pcnReinfR2010.h"

#include "pcnReinfServicos.h"

namespace pcnReinfR2010 {

TevtServTom::TevtServTom(TReinfDono* AZIVuReinf) : TReinfEvento(AZIVuReinf, teR2010) {}

bool TevtServTom::GerarXML() {
  return GerarEvento(ideContri.NrInsc, [this] {
    GerarIdeEventoPeriodo(ideEvento, true, true);
    GerarIdeContri(ideContri, true);
    GerarInfoServTom();
  });
}

// Groups close in the reverse order of their opening. Here indObra belongs to the establishment,
// while R-2020 writes it inside the taker.
void TevtServTom::GerarInfoServTom() {
  const TideEstabObra& estab = infoServTom.ideEstabObra;
  const TidePrestServ& prest = estab.idePrestServ;
  Gerador.wGrupo("infoServTom");
  Gerador.wGrupo("ideEstabObra");
  Gerador.wCampo(tcStr, "", "tpInscEstab", 1, 1, 1, TpInscToStr(estab.tpInscEstab));
  Gerador.wCampo(tcStr, "", "nrInscEstab", 1, 14, 1, estab.nrInscEstab);
  Gerador.wCampo(tcStr, "", "indObra", 1, 1, 1, IndObraToStr(estab.indObra));
  Gerador.wGrupo("idePrestServ");
  Gerador.wCampo(tcStr, "", "cnpjPrestador", 14, 14, 1, prest.cnpjPrestador);
  Gerador.wCampo(tcDe2, "", "vlrTotalBruto", 1, 14, 1, prest.vlrTotalBruto);
  Gerador.wCampo(tcDe2, "", "vlrTotalBaseRet", 1, 14, 1, prest.vlrTotalBaseRet);
  Gerador.wCampo(tcDe2, "", "vlrTotalRetPrinc", 1, 14, 1, prest.vlrTotalRetPrinc);
  Gerador.wCampo(tcDe2, "", "vlrTotalRetAdic", 1, 14, 0, prest.vlrTotalRetAdic);
  Gerador.wCampo(tcDe2, "", "vlrTotalNRetPrinc", 1, 14, 0, prest.vlrTotalNRetPrinc);
  Gerador.wCampo(tcDe2, "", "vlrTotalNRetAdic", 1, 14, 0, prest.vlrTotalNRetAdic);
  Gerador.wCampo(tcStr, "", "indCPRB", 1, 1, 1, IndCPRBToStr(prest.indCPRB));
  // The invoices, then infoProcRetPr, then infoProcRetAd follow indCPRB in this order, and all of
  // them stay inside idePrestServ, which closes only after them.
  pcnReinfServicos::GerarNfs(Gerador, prest.nfs);
  pcnReinfServicos::GerarInfoProcRetPr(Gerador, prest.infoProcRetPr, FormaProcesso());
  pcnReinfServicos::GerarInfoProcRetAd(Gerador, prest.infoProcRetAd, FormaProcesso());
  Gerador.wGrupo("/idePrestServ");
  Gerador.wGrupo("/ideEstabObra");
  Gerador.wGrupo("/infoServTom");
}

}  // namespace pcnReinfR2010

TR2010Collection& TReinfEventos::R2010() {
  return ObterLista<TR2010Collection>();
}
