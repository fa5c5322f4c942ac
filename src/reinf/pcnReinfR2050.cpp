/*
 * Builds the R-2050 event text. GerarXML writes the period, the contributor and then infoComProd,
 * where GerarInfoComProd writes the establishment totals and each kind of sale, and GerarInfoProc
 * writes one list of processes. VersaoDF decides where those processes are placed. In either
 * layout, each kind's processes come out in the order of the kinds.
 */
#include "pcnReinfR2050.h"

#include "pcnReinfOcorrencias.h"

namespace pcnReinfR2050 {

using pcnReinfOcorrencias::AlertarMaximo;

TevtComProd::TevtComProd(TReinfDono* AZIVuReinf) : TReinfEvento(AZIVuReinf, teR2050) {}

bool TevtComProd::GerarXML() {
  return GerarEvento(ideContri.NrInsc, [this] {
    GerarIdeEventoPeriodo(ideEvento, true, true);
    GerarIdeContri(ideContri, true);
    GerarInfoComProd();
  });
}

void TevtComProd::GerarInfoComProd() {
  const TideEstab& estab = infoComProd.ideEstab;
  Gerador.wGrupo("infoComProd");
  Gerador.wGrupo("ideEstab");
  Gerador.wCampo(tcStr, "", "tpInscEstab", 1, 1, 1, TpInscToStr(estab.tpInscEstab));
  Gerador.wCampo(tcStr, "", "nrInscEstab", 1, 14, 1, estab.nrInscEstab);
  Gerador.wCampo(tcDe2, "", "vlrRecBrutaTotal", 1, 14, 1, estab.vlrRecBrutaTotal);
  Gerador.wCampo(tcDe2, "", "vlrCPApur", 1, 14, 1, estab.vlrCPApur);
  Gerador.wCampo(tcDe2, "", "vlrRatApur", 1, 14, 1, estab.vlrRatApur);
  Gerador.wCampo(tcDe2, "", "vlrSenarApur", 1, 14, 1, estab.vlrSenarApur);
  Gerador.wCampo(tcDe2, "", "vlrCPSuspTotal", 1, 14, 0, estab.vlrCPSuspTotal);
  Gerador.wCampo(tcDe2, "", "vlrRatSuspTotal", 1, 14, 0, estab.vlrRatSuspTotal);
  Gerador.wCampo(tcDe2, "", "vlrSenarSuspTotal", 1, 14, 0, estab.vlrSenarSuspTotal);
  // Layout 1.02.00 keeps the processes beside the kinds of sale, as children of ideEstab; from
  // 1.03.00 on each kind of sale holds its own.
  const bool procPorEstab = VersaoDF == v1_02_00;
  for (const auto& com : estab.tipoCom) {
    Gerador.wGrupo("tipoCom");
    Gerador.wCampo(tcStr, "", "indCom", 1, 1, 1, IndComToStr(com.indCom));
    Gerador.wCampo(tcDe2, "", "vlrRecBruta", 1, 14, 1, com.vlrRecBruta);
    if (!procPorEstab) GerarInfoProc(com.infoProc);
    Gerador.wGrupo("/tipoCom");
  }
  // The check against 4 kinds of sale runs after every tipoCom is written and before any processes
  // placed at establishment level.
  AlertarMaximo(Gerador, estab.tipoCom.Count(), 4, "tipoCom", "Lista de Tipos de Comercialização");
  // In 1.02.00 the processes of all kinds follow the last tipoCom one after another. For example,
  // if two kinds hold 2 and 1 processes, three infoProc follow the second /tipoCom, with the first
  // kind's pair first.
  if (procPorEstab)
    for (const auto& com : estab.tipoCom) GerarInfoProc(com.infoProc);
  Gerador.wGrupo("/ideEstab");
  Gerador.wGrupo("/infoComProd");
}

// Called once per kind of sale, so the check against 50 after the loop counts only that kind's
// processes.
void TevtComProd::GerarInfoProc(const TinfoProcCollection& infoProc) {
  for (const auto& proc : infoProc) {
    Gerador.wGrupo("infoProc");
    Gerador.wCampo(tcStr, "", "tpProc", 1, 1, 1, TpProcToStr(proc.tpProc));
    Gerador.wCampo(tcStr, "", "nrProc", 1, 21, 1, NumeroProcesso(proc.nrProc));
    Gerador.wCampo(tcStr, "", "codSusp", 1, 14, 0, proc.codSusp);
    Gerador.wCampo(tcDe2, "", "vlrCPSusp", 1, 14, 0, proc.vlrCPSusp);
    Gerador.wCampo(tcDe2, "", "vlrRatSusp", 1, 14, 0, proc.vlrRatSusp);
    Gerador.wCampo(tcDe2, "", "vlrSenarSusp", 1, 14, 0, proc.vlrSenarSusp);
    Gerador.wGrupo("/infoProc");
  }
  AlertarMaximo(Gerador, infoProc.Count(), 50, "infoProc", "Lista de Informações de Processos");
}

}  // namespace pcnReinfR2050

TR2050Collection& TReinfEventos::R2050() {
  return ObterLista<TR2050Collection>();
}
