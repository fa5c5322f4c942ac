/*
 * Writes the R-4080 event as XML and gives TReinfEventos its R-4080 list. The lambda handed to
 * GerarEvento writes the period head and the contributor, then ideEstab with exactly one ideFont
 * for the paying source. Each nature of income in ideFont holds its receipts.
 */
#include "pcnReinfR4080.h"

#include "pcnReinfOcorrencias.h"

namespace pcnReinfR4080 {

using pcnReinfOcorrencias::AlertarMaximo;

TevtRetRec::TevtRetRec(TReinfDono* AZIVuReinf) : TReinfEvento(AZIVuReinf, teR4080) {}

bool TevtRetRec::GerarXML() {
  return GerarEvento(ideContri.NrInsc, [this] {
    GerarIdeEventoPeriodo(ideEvento, true, true);
    GerarIdeContri(ideContri, true);
    // The reference only shortens the paths below; ideFont is written once, not as a list.
    const TideFont& font = ideEstab.ideFont;
    Gerador.wGrupo("ideEstab");
    Gerador.wCampo(tcStr, "", "tpInscEstab", 1, 1, 1, TpInscToStr(tiCNPJ));
    Gerador.wCampo(tcStr, "", "nrInscEstab", 14, 14, 1, ideEstab.nrInscEstab);
    Gerador.wGrupo("ideFont");
    Gerador.wCampo(tcStr, "", "cnpjFont", 14, 14, 1, font.cnpjFont);
    for (const auto& rend : font.ideRend) {
      Gerador.wGrupo("ideRend");
      Gerador.wCampo(tcStr, "", "natRend", 5, 5, 1, rend.natRend);
      // observ exists at two levels: this one belongs to the nature, and the one in infoRec
      // belongs to each receipt.
      Gerador.wCampo(tcStr, "", "observ", 1, 200, 0, rend.observ);
      for (const auto& rec : rend.infoRec) {
        Gerador.wGrupo("infoRec");
        Gerador.wCampo(tcDat, "", "dtFG", 10, 10, 1, rec.dtFG);
        Gerador.wCampo(tcDe2, "", "vlrBruto", 1, 14, 1, rec.vlrBruto);
        Gerador.wCampo(tcDe2, "", "vlrBaseIR", 1, 14, 1, rec.vlrBaseIR);
        Gerador.wCampo(tcDe2, "", "vlrIR", 1, 14, 1, rec.vlrIR);
        Gerador.wCampo(tcStr, "", "observ", 1, 200, 0, rec.observ);
        pcnReinfPagamentos::GerarInfoProcRet(Gerador, rec.infoProcRet, false, FormaProcesso());
        Gerador.wGrupo("/infoRec");
      }
      AlertarMaximo(Gerador, rend.infoRec.Count(), 999, "infoRec", "Lista de Recebimentos");
      Gerador.wGrupo("/ideRend");
    }
    // The limits are 999 receipts per nature and 100 natures, each checked after its list is
    // written.
    AlertarMaximo(Gerador, font.ideRend.Count(), 100, "ideRend", "Lista de Rendimentos");
    Gerador.wGrupo("/ideFont");
    Gerador.wGrupo("/ideEstab");
  });
}

}  // namespace pcnReinfR4080

TR4080Collection& TReinfEventos::R4080() {
  return ObterLista<TR4080Collection>();
}
