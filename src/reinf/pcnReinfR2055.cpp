/*
 * Builds the R-2055 event text for rural production bought from one producer. GerarXML writes the
 * period, the contributor and infoAquisProd. There, GerarInfoAquisProd nests the acquirer, then
 * the producer, then, through GerarDetAquis, each kind of acquisition with its judicial processes.
 * VersaoDF only moves detAquis relative to where ideProdutor closes.
 */
#include "pcnReinfR2055.h"

#include "pcnReinfOcorrencias.h"

namespace pcnReinfR2055 {

using pcnReinfOcorrencias::AlertarMaximo;

TevtAqProd::TevtAqProd(TReinfDono* AZIVuReinf) : TReinfEvento(AZIVuReinf, teR2055) {}

bool TevtAqProd::GerarXML() {
  return GerarEvento(ideContri.NrInsc, [this] {
    GerarIdeEventoPeriodo(ideEvento, true, true);
    GerarIdeContri(ideContri, true);
    GerarInfoAquisProd();
  });
}

void TevtAqProd::GerarInfoAquisProd() {
  const TideEstab& estab = infoAquisProd.ideEstabAdquir;
  Gerador.wGrupo("infoAquisProd");
  Gerador.wGrupo("ideEstabAdquir");
  Gerador.wCampo(tcStr, "", "tpInscAdq", 1, 1, 1, TpInscToStr(estab.tpInscAdq));
  Gerador.wCampo(tcStr, "", "nrInscAdq", 1, 14, 1, estab.nrInscAdq);
  Gerador.wGrupo("ideProdutor");
  Gerador.wCampo(tcStr, "", "tpInscProd", 1, 1, 1, TpInscToStr(estab.tpInscProd));
  Gerador.wCampo(tcStr, "", "nrInscProd", 1, 14, 1, estab.nrInscProd);
  // indOpcCP is written only when it is non-empty, so an empty value drops the element instead of
  // producing an empty field.
  if (!estab.indOpcCP.empty()) Gerador.wCampo(tcStr, "", "indOpcCP", 1, 1, 1, estab.indOpcCP);
  // Layout 1.05.00 places detAquis after ideProdutor, as a child of ideEstabAdquir; from 1.05.01
  // on it lies inside ideProdutor.
  if (VersaoDF == v1_05_00) {
    // Both branches write the same detAquis list; they differ only in which side of /ideProdutor
    // it falls.
    Gerador.wGrupo("/ideProdutor");
    GerarDetAquis(estab.detAquis);
  } else {
    GerarDetAquis(estab.detAquis);
    Gerador.wGrupo("/ideProdutor");
  }
  Gerador.wGrupo("/ideEstabAdquir");
  Gerador.wGrupo("/infoAquisProd");
}

void TevtAqProd::GerarDetAquis(const TtipoComCollection& detAquis) {
  for (const auto& det : detAquis) {
    Gerador.wGrupo("detAquis");
    Gerador.wCampo(tcStr, "", "indAquis", 1, 1, 1, DetAquisToStr(det.indAquis));
    Gerador.wCampo(tcDe2, "", "vlrBruto", 1, 14, 1, det.vlrBruto);
    Gerador.wCampo(tcDe2, "", "vlrCPDescPR", 1, 14, 1, det.vlrCPDescPR);
    Gerador.wCampo(tcDe2, "", "vlrRatDescPR", 1, 14, 1, det.vlrRatDescPR);
    Gerador.wCampo(tcDe2, "", "vlrSenarDesc", 1, 14, 1, det.vlrSenarDesc);
    // The judicial processes keep their number in nrProc, but it is written as nrProcJud inside
    // infoProcJud, nested in its own detAquis.
    for (const auto& proc : det.infoProc) {
      Gerador.wGrupo("infoProcJud");
      Gerador.wCampo(tcStr, "", "nrProcJud", 1, 21, 1, NumeroProcesso(proc.nrProc));
      Gerador.wCampo(tcStr, "", "codSusp", 1, 14, 0, proc.codSusp);
      Gerador.wCampo(tcDe2, "", "vlrCPNRet", 1, 14, 0, proc.vlrCPNRet);
      Gerador.wCampo(tcDe2, "", "vlrRatNRet", 1, 14, 0, proc.vlrRatNRet);
      Gerador.wCampo(tcDe2, "", "vlrSenarNRet", 1, 14, 0, proc.vlrSenarNRet);
      Gerador.wGrupo("/infoProcJud");
    }
    // This check runs per kind of acquisition, inside its detAquis group, after that kind's
    // processes. The check on the 4 kinds comes after the outer loop.
    AlertarMaximo(Gerador, det.infoProc.Count(), 50, "infoProcJud", "Lista de Informações de Processos");
    Gerador.wGrupo("/detAquis");
  }
  AlertarMaximo(Gerador, detAquis.Count(), 4, "detAquis", "Lista de Tipos de Comercialização");
}

}  // namespace pcnReinfR2055

TR2055Collection& TReinfEventos::R2055() {
  return ObterLista<TR2055Collection>();
}
