/*
 * Builds the R-2060 event text. GerarXML writes the period, the contributor and infoCPRB.
 * GerarInfoCPRB writes the establishment totals and each activity code, along with its adjustments
 * through GerarTipoAjuste and its processes through GerarInfoProc. Setting VersaoDF to 1.02.00
 * changes two things: the processes leave tipoCod and follow all the codes inside ideEstab, and
 * each process writes its suspended amount first.
 */
#include "pcnReinfR2060.h"

#include "pcnReinfOcorrencias.h"

namespace pcnReinfR2060 {

using pcnReinfOcorrencias::AlertarMaximo;

TevtCPRB::TevtCPRB(TReinfDono* AZIVuReinf) : TReinfEvento(AZIVuReinf, teR2060) {}

bool TevtCPRB::GerarXML() {
  return GerarEvento(ideContri.NrInsc, [this] {
    GerarIdeEventoPeriodo(ideEvento, true, true);
    GerarIdeContri(ideContri, true);
    GerarInfoCPRB();
  });
}

void TevtCPRB::GerarInfoCPRB() {
  const TideEstab& estab = infoCPRB.ideEstab;
  Gerador.wGrupo("infoCPRB");
  Gerador.wGrupo("ideEstab");
  Gerador.wCampo(tcStr, "", "tpInscEstab", 1, 1, 1, TpInscToStr(estab.tpInscEstab));
  Gerador.wCampo(tcStr, "", "nrInscEstab", 1, 14, 1, estab.nrInscEstab);
  Gerador.wCampo(tcDe2, "", "vlrRecBrutaTotal", 1, 14, 1, estab.vlrRecBrutaTotal);
  Gerador.wCampo(tcDe2, "", "vlrCPApurTotal", 1, 14, 1, estab.vlrCPApurTotal);
  Gerador.wCampo(tcDe2, "", "vlrCPRBSuspTotal", 1, 14, 0, estab.vlrCPRBSuspTotal);
  // Layout 1.02.00 keeps the processes beside the activity codes, as children of ideEstab; from
  // 1.03.00 on each activity code holds its own, after its adjustments.
  const bool procPorEstab = VersaoDF == v1_02_00;
  for (const auto& cod : estab.tipoCod) {
    Gerador.wGrupo("tipoCod");
    Gerador.wCampo(tcStr, "", "codAtivEcon", 1, 8, 1, cod.codAtivEcon);
    Gerador.wCampo(tcDe2, "", "vlrRecBrutaAtiv", 1, 14, 1, cod.vlrRecBrutaAtiv);
    Gerador.wCampo(tcDe2, "", "vlrExcRecBruta", 1, 14, 1, cod.vlrExcRecBruta);
    Gerador.wCampo(tcDe2, "", "vlrAdicRecBruta", 1, 14, 1, cod.vlrAdicRecBruta);
    Gerador.wCampo(tcDe2, "", "vlrBcCPRB", 1, 14, 1, cod.vlrBcCPRB);
    Gerador.wCampo(tcDe2, "", "vlrCPRBapur", 1, 14, 0, cod.vlrCPRBapur);
    // Inside each tipoCod, the adjustments precede the processes, so this call must stay ahead of
    // GerarInfoProc.
    GerarTipoAjuste(cod.tipoAjuste);
    if (!procPorEstab) GerarInfoProc(cod.infoProc);
    Gerador.wGrupo("/tipoCod");
  }
  AlertarMaximo(Gerador, estab.tipoCod.Count(), 999, "tipoCod", "Lista de Tipos de Códigos de Atividade");
  // In 1.02.00 every code's processes follow the last tipoCod, in the order of the codes. For
  // example, codes holding 1 and 2 processes give three infoProc, with the first code's process
  // first.
  if (procPorEstab)
    for (const auto& cod : estab.tipoCod) GerarInfoProc(cod.infoProc);
  Gerador.wGrupo("/ideEstab");
  Gerador.wGrupo("/infoCPRB");
}

void TevtCPRB::GerarTipoAjuste(const TtipoAjusteCollection& tipoAjuste) {
  for (const auto& aj : tipoAjuste) {
    Gerador.wGrupo("tipoAjuste");
    Gerador.wCampo(tcStr, "", "tpAjuste", 1, 1, 1, TpAjusteToStr(aj.tpAjuste));
    Gerador.wCampo(tcStr, "", "codAjuste", 1, 2, 1, CodAjusteToStr(aj.codAjuste));
    Gerador.wCampo(tcDe2, "", "vlrAjuste", 1, 14, 1, aj.vlrAjuste);
    Gerador.wCampo(tcStr, "", "descAjuste", 1, 20, 1, aj.descAjuste);
    Gerador.wCampo(tcStr, "", "dtAjuste", 7, 7, 1, aj.dtAjuste);
    Gerador.wGrupo("/tipoAjuste");
  }
  // Each code's adjustment list is checked on its own against 999, after all of its items are
  // written.
  AlertarMaximo(Gerador, tipoAjuste.Count(), 999, "tipoAjuste", "Lista de Tipos de Ajustes");
}

// Layout 1.02.00 writes the suspended amount first in each process.
void TevtCPRB::GerarInfoProc(const TinfoProcCollection& infoProc) {
  // The two guarded writes of vlrCPRBSusp exclude each other, so each process holds the amount
  // once: before tpProc in 1.02.00, and after codSusp otherwise.
  const bool valorPrimeiro = VersaoDF == v1_02_00;
  for (const auto& proc : infoProc) {
    Gerador.wGrupo("infoProc");
    if (valorPrimeiro) Gerador.wCampo(tcDe2, "", "vlrCPRBSusp", 1, 14, 1, proc.vlrCPRBSusp);
    Gerador.wCampo(tcStr, "", "tpProc", 1, 1, 1, TpProcToStr(proc.tpProc));
    Gerador.wCampo(tcStr, "", "nrProc", 1, 21, 1, NumeroProcesso(proc.nrProc));
    Gerador.wCampo(tcStr, "", "codSusp", 1, 14, 0, proc.codSusp);
    if (!valorPrimeiro) Gerador.wCampo(tcDe2, "", "vlrCPRBSusp", 1, 14, 1, proc.vlrCPRBSusp);
    Gerador.wGrupo("/infoProc");
  }
  // Called once per activity code, so the limit of 50 counts only that code's processes.
  AlertarMaximo(Gerador, infoProc.Count(), 50, "infoProc", "Lista de Informações de Processos");
}

}  // namespace pcnReinfR2060

TR2060Collection& TReinfEventos::R2060() {
  return ObterLista<TR2060Collection>();
}
