/*
 * Builds the R-4020 event for payments to a legal entity and gives TReinfEventos its R4020 list.
 * GerarXML writes the headers, ideEstab, and ideBenef with each nature of income. GerarInfoPgto
 * writes each payment with its optional withholdings, and sends processes, lawsuits and foreign
 * data to the shared pcnReinfPagamentos writers.
 */
#include "pcnReinfR4020.h"

#include "pcnReinfOcorrencias.h"

namespace pcnReinfR4020 {

using pcnReinfOcorrencias::AlertarMaximo;
using namespace pcnReinfPagamentos;

TevtRetPJ::TevtRetPJ(TReinfDono* AZIVuReinf) : TReinfEvento(AZIVuReinf, teR4020) {}

bool TevtRetPJ::GerarXML() {
  return GerarEvento(ideContri.NrInsc, [this] {
    GerarIdeEventoPeriodo(ideEvento, true, true);
    GerarIdeContriNatJur(ideContri, natJur);

    // Unlike R-4010, there are no dependants or health plans. ideBenef is written inline and
    // closed before ideEstab.
    const TideBenef& benef = ideEstab.ideBenef;
    Gerador.wGrupo("ideEstab");
    Gerador.wCampo(tcStr, "", "tpInscEstab", 1, 1, 1, TpInscEstabPagtoToStr(ideEstab.tpInscEstab));
    Gerador.wCampo(tcStr, "", "nrInscEstab", 11, 14, 1, ideEstab.nrInscEstab);
    Gerador.wGrupo("ideBenef");
    Gerador.wCampo(tcStr, "", "cnpjBenef", 14, 14, 0, benef.cnpjBenef);
    Gerador.wCampo(tcStr, "", "nmBenef", 1, 70, 0, benef.nmBenef);
    // isenImun is written only when set, while cnpjBenef and nmBenef are always passed.
    if (benef.isenImun) Gerador.wCampo(tcStr, "", "isenImun", 1, 1, 1, IsenImunToStr(*benef.isenImun));
    Gerador.wCampo(tcStr, "", "ideEvtAdic", 1, 8, 0, benef.ideEvtAdic);
    for (const auto& pgto : benef.idePgto) {
      Gerador.wGrupo("idePgto");
      Gerador.wCampo(tcStr, "", "natRend", 5, 5, 1, pgto.natRend);
      Gerador.wCampo(tcStr, "", "observ", 1, 200, 0, pgto.observ);
      for (const auto& pg : pgto.infoPgto) GerarInfoPgto(pg);
      AlertarMaximo(Gerador, pgto.infoPgto.Count(), 999, "infoPgto", "Lista de Pagamentos");
      Gerador.wGrupo("/idePgto");
    }
    // The counts go to AlertarMaximo after the loops, so all items are written first. The limits
    // passed are 999 payments per nature and 100 natures.
    AlertarMaximo(Gerador, benef.idePgto.Count(), 100, "idePgto", "Lista de Naturezas de Rendimento");
    Gerador.wGrupo("/ideBenef");
    Gerador.wGrupo("/ideEstab");
  });
}

void TevtRetPJ::GerarInfoPgto(const TinfoPgtoCollectionItem& pg) {
  Gerador.wGrupo("infoPgto");
  Gerador.wCampo(tcDat, "", "dtFG", 10, 10, 1, pg.dtFG);
  Gerador.wCampo(tcDe2, "", "vlrBruto", 1, 14, 1, pg.vlrBruto);
  // Same rule as R-4010: a set indFciScp writes nrInscFciScp, and percSCP only for fsSCP; an unset
  // one drops all three.
  if (pg.indFciScp) {
    Gerador.wCampo(tcStr, "", "indFciScp", 1, 1, 1, IndFciScpToStr(*pg.indFciScp));
    Gerador.wCampo(tcStr, "", "nrInscFciScp", 14, 14, 1, pg.nrInscFciScp);
    if (*pg.indFciScp == fsSCP) Gerador.wCampo(tcStr, "", "percSCP", 3, 5, 1, DecimalUmaCasa(pg.percSCP));
  }
  if (pg.indJud) Gerador.wCampo(tcStr, "", "indJud", 1, 1, 1, TpSimNaoToStr(*pg.indJud));
  Gerador.wCampo(tcStr, "", "paisResidExt", 3, 3, 0, pg.paisResidExt);
  Gerador.wCampo(tcDat, "", "dtEscrCont", 10, 10, 0, pg.dtEscrCont);
  Gerador.wCampo(tcStr, "", "observ", 1, 200, 0, pg.observ);
  // Without retencoes no group is written at all. With it, all ten bases and values are passed to
  // wCampo, including those left at 0.
  if (pg.retencoes) {
    const Tretencoes& r = *pg.retencoes;
    Gerador.wGrupo("retencoes");
    Gerador.wCampo(tcDe2, "", "vlrBaseIR", 1, 14, 0, r.vlrBaseIR);
    Gerador.wCampo(tcDe2, "", "vlrIR", 1, 14, 0, r.vlrIR);
    Gerador.wCampo(tcDe2, "", "vlrBaseAgreg", 1, 14, 0, r.vlrBaseAgreg);
    Gerador.wCampo(tcDe2, "", "vlrAgreg", 1, 14, 0, r.vlrAgreg);
    Gerador.wCampo(tcDe2, "", "vlrBaseCSLL", 1, 14, 0, r.vlrBaseCSLL);
    Gerador.wCampo(tcDe2, "", "vlrCSLL", 1, 14, 0, r.vlrCSLL);
    Gerador.wCampo(tcDe2, "", "vlrBaseCofins", 1, 14, 0, r.vlrBaseCofins);
    Gerador.wCampo(tcDe2, "", "vlrCofins", 1, 14, 0, r.vlrCofins);
    Gerador.wCampo(tcDe2, "", "vlrBasePP", 1, 14, 0, r.vlrBasePP);
    Gerador.wCampo(tcDe2, "", "vlrPP", 1, 14, 0, r.vlrPP);
    Gerador.wGrupo("/retencoes");
  }
  // infoProcRet is always passed, even when empty, and goes to the shared writer with true. The
  // other two blocks are written only when present, and infoPgtoExt gets true where R-4010 passes
  // false.
  GerarInfoProcRet(Gerador, pg.infoProcRet, true, FormaProcesso());
  if (pg.infoProcJud) GerarInfoProcJud(Gerador, *pg.infoProcJud, FormaProcesso());
  if (pg.infoPgtoExt) GerarInfoPgtoExt(Gerador, *pg.infoPgtoExt, true);
  Gerador.wGrupo("/infoPgto");
}

}  // namespace pcnReinfR4020

// Defined outside the namespace, this accessor returns by reference the TR4020Collection from
// ObterLista.
TR4020Collection& TReinfEventos::R4020() {
  return ObterLista<TR4020Collection>();
}
