/*
 * Builds the R-4010 event for payments to an individual and gives TReinfEventos its R4010 list.
 * GerarXML writes the headers and ideEstab, then GerarIdeBenef walks the beneficiary tree:
 * dependants, each nature of income with its payments, and the health plans. GerarInfoPgto writes
 * one payment and hands its lists to the member writers, and its lawsuit and foreign data to the
 * shared pcnReinfPagamentos writers. The order of the calls is the element order of the output.
 */
#include "pcnReinfR4010.h"

#include "pcnReinfOcorrencias.h"

namespace pcnReinfR4010 {

using pcnReinfOcorrencias::AlertarMaximo;
using namespace pcnReinfPagamentos;

TevtRetPF::TevtRetPF(TReinfDono* AZIVuReinf) : TReinfEvento(AZIVuReinf, teR4010) {}

bool TevtRetPF::GerarXML() {
  // Passes true, true to GerarIdeEventoPeriodo, where the R-2098 and R-2099 events pass true,
  // false.
  return GerarEvento(ideContri.NrInsc, [this] {
    GerarIdeEventoPeriodo(ideEvento, true, true);
    GerarIdeContriNatJur(ideContri, natJur);
    Gerador.wGrupo("ideEstab");
    Gerador.wCampo(tcStr, "", "tpInscEstab", 1, 1, 1, TpInscEstabPagtoToStr(ideEstab.tpInscEstab));
    Gerador.wCampo(tcStr, "", "nrInscEstab", 11, 14, 1, ideEstab.nrInscEstab);
    GerarIdeBenef();
    Gerador.wGrupo("/ideEstab");
  });
}

void TevtRetPF::GerarIdeBenef() {
  const TideBenef& b = ideEstab.ideBenef;
  Gerador.wGrupo("ideBenef");
  Gerador.wCampo(tcStr, "", "cpfBenef", 11, 11, 0, b.cpfBenef);
  Gerador.wCampo(tcStr, "", "nmBenef", 1, 70, 0, b.nmBenef);
  Gerador.wCampo(tcStr, "", "ideEvtAdic", 1, 8, 0, b.ideEvtAdic);
  for (const auto& dep : b.ideDep) {
    Gerador.wGrupo("ideDep");
    Gerador.wCampo(tcStr, "", "cpfDep", 11, 11, 1, dep.cpfDep);
    Gerador.wCampo(tcStr, "", "relDep", 1, 2, 1, RelDepToStr(dep.relDep));
    Gerador.wCampo(tcStr, "", "descrDep", 1, 30, 0, dep.descrDep);
    Gerador.wGrupo("/ideDep");
  }
  // AlertarMaximo runs after the loop, so every dependant is written whatever the count; the limit
  // passed for ideDep is 999.
  AlertarMaximo(Gerador, b.ideDep.Count(), 999, "ideDep", "Lista de Dependentes");
  for (const auto& pgto : b.idePgto) {
    Gerador.wGrupo("idePgto");
    Gerador.wCampo(tcStr, "", "natRend", 5, 5, 1, pgto.natRend);
    Gerador.wCampo(tcStr, "", "observ", 1, 200, 0, pgto.observ);
    // Each payment of this nature of income goes through GerarInfoPgto, which writes its own
    // infoPgto group nested inside idePgto.
    for (const auto& pg : pgto.infoPgto) GerarInfoPgto(pg);
    AlertarMaximo(Gerador, pgto.infoPgto.Count(), 999, "infoPgto", "Lista de Pagamentos");
    Gerador.wGrupo("/idePgto");
  }
  // The limit passed for idePgto is 100, against 999 for the payments inside each nature of
  // income.
  AlertarMaximo(Gerador, b.idePgto.Count(), 100, "idePgto", "Lista de Naturezas de Rendimento");
  GerarIdeOpSaude(b.ideOpSaude);
  Gerador.wGrupo("/ideBenef");
}

void TevtRetPF::GerarInfoPgto(const TinfoPgtoCollectionItem& pg) {
  Gerador.wGrupo("infoPgto");
  Gerador.wCampo(tcDat, "", "dtFG", 10, 10, 1, pg.dtFG);
  Gerador.wCampo(tcStr, "", "compFP", 4, 7, 0, pg.compFP);
  // indDecTerc is a bool: true writes "S", and false leaves the field out rather than writing "N".
  // indRRA below works the same way.
  if (pg.indDecTerc) Gerador.wCampo(tcStr, "", "indDecTerc", 1, 1, 1, "S");
  Gerador.wCampo(tcDe2, "", "vlrRendBruto", 1, 14, 1, pg.vlrRendBruto);
  Gerador.wCampo(tcDe2, "", "vlrRendTrib", 1, 14, 0, pg.vlrRendTrib);
  Gerador.wCampo(tcDe2, "", "vlrIR", 1, 14, 0, pg.vlrIR);
  if (pg.indRRA) Gerador.wCampo(tcStr, "", "indRRA", 1, 1, 1, "S");
  // An unset indFciScp drops nrInscFciScp and percSCP as well. Example: fsSCP with percSCP 12.5
  // writes all three fields; any other value writes only the first two.
  if (pg.indFciScp) {
    Gerador.wCampo(tcStr, "", "indFciScp", 1, 1, 1, IndFciScpToStr(*pg.indFciScp));
    Gerador.wCampo(tcStr, "", "nrInscFciScp", 14, 14, 1, pg.nrInscFciScp);
    if (*pg.indFciScp == fsSCP) Gerador.wCampo(tcStr, "", "percSCP", 3, 5, 1, DecimalUmaCasa(pg.percSCP));
  }
  // Unlike the bool flags above, indJud is optional. When it is set, either value is written
  // through TpSimNaoToStr.
  if (pg.indJud) Gerador.wCampo(tcStr, "", "indJud", 1, 1, 1, TpSimNaoToStr(*pg.indJud));
  Gerador.wCampo(tcStr, "", "paisResidExt", 3, 3, 0, pg.paisResidExt);
  Gerador.wCampo(tcDat, "", "dtEscrCont", 10, 10, 0, pg.dtEscrCont);
  Gerador.wCampo(tcStr, "", "observ", 1, 200, 0, pg.observ);
  // The child lists follow the scalar fields in this fixed order. Each writer opens one group per
  // item, so an empty list adds no group.
  GerarDetDed(pg.detDed);
  GerarRendIsento(pg.rendIsento);
  GerarInfoProcRet(pg.infoProcRet);
  // The three optional blocks are written only when present. infoPgtoExt gets false here, where
  // R-4020 passes true.
  if (pg.infoRRA) GerarInfoRRA(*pg.infoRRA);
  if (pg.infoProcJud) GerarInfoProcJud(Gerador, *pg.infoProcJud, FormaProcesso());
  if (pg.infoPgtoExt) GerarInfoPgtoExt(Gerador, *pg.infoPgtoExt, false);
  Gerador.wGrupo("/infoPgto");
}

// Writes one detDed group per deduction, each with its pension beneficiaries. The limit of 25
// deductions is passed once, after all of them are written.
void TevtRetPF::GerarDetDed(const TdetDedCollection& lista) {
  for (const auto& d : lista) {
    Gerador.wGrupo("detDed");
    Gerador.wCampo(tcStr, "", "indTpDeducao", 1, 1, 1, IndTpDeducaoToStr(d.indTpDeducao));
    Gerador.wCampo(tcDe2, "", "vlrDeducao", 1, 14, 1, d.vlrDeducao);
    if (d.infoEntid) Gerador.wCampo(tcStr, "", "infoEntid", 1, 1, 1, TpSimNaoToStr(*d.infoEntid));
    Gerador.wCampo(tcStr, "", "nrInscPrevComp", 14, 14, 0, d.nrInscPrevComp);
    Gerador.wCampo(tcDe2, "", "vlrPatrocFunp", 1, 14, 0, d.vlrPatrocFunp);
    for (const auto& p : d.benefPen) {
      Gerador.wGrupo("benefPen");
      Gerador.wCampo(tcStr, "", "cpfDep", 11, 11, 1, p.cpfDep);
      Gerador.wCampo(tcDe2, "", "vlrDepen", 1, 14, 1, p.vlrDepen);
      Gerador.wGrupo("/benefPen");
    }
    AlertarMaximo(Gerador, d.benefPen.Count(), 99, "benefPen", "Lista de Beneficiários da Pensão");
    Gerador.wGrupo("/detDed");
  }
  AlertarMaximo(Gerador, lista.Count(), 25, "detDed", "Lista de Deduções");
}

// Writes one rendIsento group per exempt amount, in list order, then passes the count with the
// limit 25.
void TevtRetPF::GerarRendIsento(const TrendIsentoCollection& lista) {
  for (const auto& r : lista) {
    Gerador.wGrupo("rendIsento");
    Gerador.wCampo(tcStr, "", "tpIsencao", 1, 2, 1, TpIsencaoToStr(r.tpIsencao));
    Gerador.wCampo(tcDe2, "", "vlrIsento", 1, 14, 1, r.vlrIsento);
    Gerador.wCampo(tcStr, "", "descRendimento", 1, 100, 0, r.descRendimento);
    Gerador.wCampo(tcDat, "", "dtLaudo", 10, 10, 0, r.dtLaudo);
    Gerador.wGrupo("/rendIsento");
  }
  AlertarMaximo(Gerador, lista.Count(), 25, "rendIsento", "Lista de Rendimentos Isentos");
}

// This private writer, used only by R-4010, carries dedSusp with its pension beneficiaries. R-4020
// calls the shared pcnReinfPagamentos writer instead.
void TevtRetPF::GerarInfoProcRet(const TinfoProcRetCollection& lista) {
  for (const auto& p : lista) {
    Gerador.wGrupo("infoProcRet");
    Gerador.wCampo(tcStr, "", "tpProcRet", 1, 1, 1, TpProcToStr(p.tpProcRet));
    // nrProcRet passes through NumeroProcesso before it is written, as nrProcRRA does in
    // GerarInfoRRA.
    Gerador.wCampo(tcStr, "", "nrProcRet", 1, 21, 1, NumeroProcesso(p.nrProcRet));
    Gerador.wCampo(tcStr, "", "codSusp", 1, 14, 0, p.codSusp);
    Gerador.wCampo(tcDe2, "", "vlrNRetido", 1, 14, 0, p.vlrNRetido);
    Gerador.wCampo(tcDe2, "", "vlrDepJud", 1, 14, 0, p.vlrDepJud);
    Gerador.wCampo(tcDe2, "", "vlrCmpAnoCal", 1, 14, 0, p.vlrCmpAnoCal);
    Gerador.wCampo(tcDe2, "", "vlrCmpAnoAnt", 1, 14, 0, p.vlrCmpAnoAnt);
    Gerador.wCampo(tcDe2, "", "vlrRendSusp", 1, 14, 0, p.vlrRendSusp);
    for (const auto& d : p.dedSusp) {
      Gerador.wGrupo("dedSusp");
      Gerador.wCampo(tcStr, "", "indTpDeducao", 1, 1, 1, IndTpDeducaoToStr(d.indTpDeducao));
      Gerador.wCampo(tcDe2, "", "vlrDedSusp", 1, 14, 0, d.vlrDedSusp);
      for (const auto& b : d.benefPen) {
        Gerador.wGrupo("benefPen");
        Gerador.wCampo(tcStr, "", "cpfDep", 11, 11, 1, b.cpfDep);
        Gerador.wCampo(tcDe2, "", "vlrDepenSusp", 1, 14, 1, b.vlrDepen);
        Gerador.wGrupo("/benefPen");
      }
      AlertarMaximo(Gerador, d.benefPen.Count(), 99, "benefPen", "Lista de Beneficiários da Pensão");
      Gerador.wGrupo("/dedSusp");
    }
    // The limits here are nested: 99 beneficiaries per suspended deduction, 25 suspended
    // deductions per process, and 50 processes per payment.
    AlertarMaximo(Gerador, p.dedSusp.Count(), 25, "dedSusp", "Lista de Deduções Suspensas");
    Gerador.wGrupo("/infoProcRet");
  }
  AlertarMaximo(Gerador, lista.Count(), 50, "infoProcRet", "Lista de Processos");
}

void TevtRetPF::GerarInfoRRA(const TinfoRRA& rra) {
  Gerador.wGrupo("infoRRA");
  Gerador.wCampo(tcStr, "", "tpProcRRA", 1, 1, 1, TpProcToStr(rra.tpProcRRA));
  Gerador.wCampo(tcStr, "", "nrProcRRA", 1, 21, 0, NumeroProcesso(rra.nrProcRRA));
  Gerador.wCampo(tcStr, "", "indOrigRec", 1, 1, 1, IndOrigRecToStr(rra.indOrigRec));
  Gerador.wCampo(tcStr, "", "descRRA", 1, 50, 0, rra.descRRA);
  // qtdMesesRRA, a double count of months, is written as text through DecimalUmaCasa, like
  // percSCP.
  Gerador.wCampo(tcStr, "", "qtdMesesRRA", 3, 6, 1, DecimalUmaCasa(rra.qtdMesesRRA));
  Gerador.wCampo(tcStr, "", "cnpjOrigRecurso", 14, 14, 0, rra.cnpjOrigRecurso);
  if (rra.despProcJud) GerarDespProcJud(Gerador, *rra.despProcJud);
  Gerador.wGrupo("/infoRRA");
}

// grupo supplies the opening tag, the closing tag and the name passed to AlertarMaximo. That lets
// one writer serve both the holder's infoReemb and a dependant's infoReembDep, each with a limit
// of 99.
void TevtRetPF::GerarInfoReemb(const std::string& grupo, const TinfoReembCollection& lista) {
  for (const auto& r : lista) {
    Gerador.wGrupo(grupo);
    Gerador.wCampo(tcStr, "", "tpInsc", 1, 1, 1, TpInscToStr(r.tpInsc));
    Gerador.wCampo(tcStr, "", "nrInsc", 11, 14, 1, r.nrInsc);
    Gerador.wCampo(tcDe2, "", "vlrReemb", 1, 14, 0, r.vlrReemb);
    Gerador.wCampo(tcDe2, "", "vlrReembAnt", 1, 14, 0, r.vlrReembAnt);
    Gerador.wGrupo("/" + grupo);
  }
  AlertarMaximo(Gerador, lista.Count(), 99, grupo, "Lista de Reembolsos");
}

void TevtRetPF::GerarIdeOpSaude(const TideOpSaudeCollection& lista) {
  for (const auto& op : lista) {
    Gerador.wGrupo("ideOpSaude");
    Gerador.wCampo(tcStr, "", "nrInsc", 14, 14, 1, op.nrInsc);
    Gerador.wCampo(tcStr, "", "regANS", 6, 6, 0, op.regANS);
    Gerador.wCampo(tcDe2, "", "vlrSaude", 1, 14, 1, op.vlrSaude);
    // The holder's reimbursements come before the dependants, and each dependant's reimbursements
    // are nested inside its own infoDependPl group.
    GerarInfoReemb("infoReemb", op.infoReemb);
    for (const auto& dep : op.infoDependPl) {
      Gerador.wGrupo("infoDependPl");
      Gerador.wCampo(tcStr, "", "cpfDep", 11, 11, 1, dep.cpfDep);
      Gerador.wCampo(tcDe2, "", "vlrSaude", 1, 14, 1, dep.vlrSaude);
      GerarInfoReemb("infoReembDep", dep.infoReembDep);
      Gerador.wGrupo("/infoDependPl");
    }
    // infoDependPl is counted per operator. The operators themselves are checked against 99 once
    // the outer loop ends.
    AlertarMaximo(Gerador, op.infoDependPl.Count(), 99, "infoDependPl", "Lista de Dependentes do Plano");
    Gerador.wGrupo("/ideOpSaude");
  }
  AlertarMaximo(Gerador, lista.Count(), 99, "ideOpSaude", "Lista de Operadoras de Saúde");
}

}  // namespace pcnReinfR4010

// The R4010 accessor of TReinfEventos is defined outside the namespace and returns, by reference,
// the TR4020-style list that ObterLista yields for TR4010Collection.
TR4010Collection& TReinfEventos::R4010() {
  return ObterLista<TR4010Collection>();
}
