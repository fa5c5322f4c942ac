/*
 * Builds the R-2040 event text, in which the establishment and its associations go inside
 * ideContri rather than after it. GerarIdeEstab writes each association's totals, hands its
 * resource details to GerarInfoRecurso and its processes to GerarInfoProc. VersaoDF decides
 * whether the processes land inside the last resource detail or after all the details. Every list
 * is written in full, and its size is checked against the limit only once its loop ends.
 */
#include "pcnReinfR2040.h"

#include "pcnReinfOcorrencias.h"

namespace pcnReinfR2040 {

using pcnReinfOcorrencias::AlertarMaximo;

TevtAssocDespRep::TevtAssocDespRep(TReinfDono* AZIVuReinf) : TReinfEvento(AZIVuReinf, teR2040) {}

// The establishment sits inside ideContri, after tpInsc and nrInsc.
bool TevtAssocDespRep::GerarXML() {
  return GerarEvento(ideContri.NrInsc, [this] {
    GerarIdeEventoPeriodo(ideEvento, true, true);
    Gerador.wGrupo("ideContri");
    // Unlike the other events, this passes false and opens and closes the ideContri group around
    // the call itself, which lets ideEstab be written inside that group.
    GerarIdeContri(ideContri, false);
    GerarIdeEstab();
    Gerador.wGrupo("/ideContri");
  });
}

void TevtAssocDespRep::GerarIdeEstab() {
  Gerador.wGrupo("ideEstab");
  Gerador.wCampo(tcStr, "", "tpInscEstab", 1, 1, 1, TpInscToStr(ideEstab.tpInscEstab));
  Gerador.wCampo(tcStr, "", "nrInscEstab", 1, 14, 1, ideEstab.nrInscEstab);
  for (const auto& rep : ideEstab.recursosRep) {
    Gerador.wGrupo("recursosRep");
    Gerador.wCampo(tcStr, "", "cnpjAssocDesp", 14, 14, 1, rep.cnpjAssocDesp);
    Gerador.wCampo(tcDe2, "", "vlrTotalRep", 1, 14, 1, rep.vlrTotalRep);
    Gerador.wCampo(tcDe2, "", "vlrTotalRet", 1, 14, 1, rep.vlrTotalRet);
    Gerador.wCampo(tcDe2, "", "vlrTotalNRet", 1, 14, 0, rep.vlrTotalNRet);
    GerarInfoRecurso(rep);
    // Layout 1.02.00 keeps the processes inside a resource detail (see GerarInfoRecurso); from
    // 1.03.00 on they follow the details of the association.
    if (VersaoDF != v1_02_00 || rep.infoRecurso.Count() == 0) GerarInfoProc(rep.infoProc);
    // Each association's processes appear exactly once: either through the last infoRecurso in
    // 1.02.00, or here when that layout has no details or when a later layout is in use.
    Gerador.wGrupo("/recursosRep");
  }
  AlertarMaximo(Gerador, ideEstab.recursosRep.Count(), 999, "recursosRep", "Lista de Recursos Repassados");
  Gerador.wGrupo("/ideEstab");
}

void TevtAssocDespRep::GerarInfoRecurso(const TrecursosRepCollectionItem& rep) {
  // The processes are tied to the last detail. With three details ultimo is 2, so they go into the
  // third. With no details the loop writes nothing, and GerarIdeEstab then writes the processes
  // directly in recursosRep.
  const int ultimo = rep.infoRecurso.Count() - 1;
  for (int i = 0; i <= ultimo; ++i) {
    const auto& rec = rep.infoRecurso.Items(static_cast<std::size_t>(i));
    Gerador.wGrupo("infoRecurso");
    Gerador.wCampo(tcStr, "", "tpRepasse", 1, 1, 1, TpRepasseToStr(rec.tpRepasse));
    Gerador.wCampo(tcStr, "", "descRecurso", 1, 20, 1, rec.descRecurso);
    Gerador.wCampo(tcDe2, "", "vlrBruto", 1, 14, 1, rec.vlrBruto);
    Gerador.wCampo(tcDe2, "", "vlrRetApur", 1, 14, 1, rec.vlrRetApur);
    // The 1.02.00 schema places infoProc inside infoRecurso: the association's processes go into
    // its last resource detail, so they keep their place after the details in the text.
    if (VersaoDF == v1_02_00 && i == ultimo) GerarInfoProc(rep.infoProc);
    Gerador.wGrupo("/infoRecurso");
  }
  AlertarMaximo(Gerador, rep.infoRecurso.Count(), 999, "infoRecurso", "Lista de Detalhamento de Recursos");
}

// Called once per association, so the check against 50 after the loop counts only that
// association's processes.
void TevtAssocDespRep::GerarInfoProc(const TinfoProcCollection& infoProc) {
  for (const auto& proc : infoProc) {
    Gerador.wGrupo("infoProc");
    Gerador.wCampo(tcStr, "", "tpProc", 1, 1, 1, TpProcToStr(proc.tpProc));
    Gerador.wCampo(tcStr, "", "nrProc", 1, 21, 1, NumeroProcesso(proc.nrProc));
    Gerador.wCampo(tcStr, "", "codSusp", 1, 14, 0, proc.codSusp);
    Gerador.wCampo(tcDe2, "", "vlrNRet", 1, 14, 1, proc.vlrNRet);
    Gerador.wGrupo("/infoProc");
  }
  AlertarMaximo(Gerador, infoProc.Count(), 50, "infoProc", "Lista de Informações de Processos");
}

}  // namespace pcnReinfR2040

TR2040Collection& TReinfEventos::R2040() {
  return ObterLista<TR2040Collection>();
}
