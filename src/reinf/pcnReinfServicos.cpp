/*
 * Writes the invoice and process lists that the service events share into the generator's XML
 * stream. Each writer loops over its collection and, for each item, opens a group, writes the
 * fields in the order of these lines, then closes the group. Only after the loop does it pass the
 * item count and a maximum to AlertarMaximo. No item is skipped, so a list past its maximum is
 * still written whole. GerarNfs nests the service types inside each invoice, and the two process
 * writers take the event's number formatter from the caller.
 */
#include "pcnReinfServicos.h"

#include "pcnReinfOcorrencias.h"

namespace pcnReinfServicos {

void GerarNfs(TGerador& Gerador, const TnfsCollection& nfs) {
  // For two invoices with 3 and 1 service types, this writes two nfs groups holding four
  // infoTpServ groups in all. AlertarMaximo is called with 3 and then 1 inside the loop, and
  // finally with 2 for the invoices.
  for (const auto& nf : nfs) {
    Gerador.wGrupo("nfs");
    Gerador.wCampo(tcStr, "", "serie", 1, 5, 1, nf.serie);
    Gerador.wCampo(tcStr, "", "numDocto", 1, 15, 1, nf.numDocto);
    Gerador.wCampo(tcDat, "", "dtEmissaoNF", 10, 10, 1, nf.dtEmissaoNF);
    Gerador.wCampo(tcDe2, "", "vlrBruto", 1, 14, 1, nf.vlrBruto);
    Gerador.wCampo(tcStr, "", "obs", 1, 255, 0, nf.obs);
    for (const auto& tp : nf.infoTpServ) {
      Gerador.wGrupo("infoTpServ");
      Gerador.wCampo(tcStr, "", "tpServico", 1, 9, 1, tp.tpServico);
      Gerador.wCampo(tcDe2, "", "vlrBaseRet", 1, 14, 1, tp.vlrBaseRet);
      Gerador.wCampo(tcDe2, "", "vlrRetencao", 1, 14, 1, tp.vlrRetencao);
      Gerador.wCampo(tcDe2, "", "vlrRetSub", 1, 14, 0, tp.vlrRetSub);
      Gerador.wCampo(tcDe2, "", "vlrNRetPrinc", 1, 14, 0, tp.vlrNRetPrinc);
      Gerador.wCampo(tcDe2, "", "vlrServicos15", 1, 14, 0, tp.vlrServicos15);
      Gerador.wCampo(tcDe2, "", "vlrServicos20", 1, 14, 0, tp.vlrServicos20);
      Gerador.wCampo(tcDe2, "", "vlrServicos25", 1, 14, 0, tp.vlrServicos25);
      Gerador.wCampo(tcDe2, "", "vlrAdicional", 1, 14, 0, tp.vlrAdicional);
      Gerador.wCampo(tcDe2, "", "vlrNRetAdic", 1, 14, 0, tp.vlrNRetAdic);
      Gerador.wGrupo("/infoTpServ");
    }
    pcnReinfOcorrencias::AlertarMaximo(Gerador, nf.infoTpServ.Count(), 9, "infoTpServ",
                                       "Lista de Informações sobre os tipos de serviços");
    Gerador.wGrupo("/nfs");
  }
  pcnReinfOcorrencias::AlertarMaximo(Gerador, nfs.Count(), 999, "nfs", "Lista de Notas Fiscais");
}

void GerarInfoProcRetPr(TGerador& Gerador, const TinfoProcRetPrCollection& lista,
                        const TFormaProcesso& numero) {
  for (const auto& p : lista) {
    Gerador.wGrupo("infoProcRetPr");
    // The process type is written as the text TpProcToStr gives for the enumeration value.
    Gerador.wCampo(tcStr, "", "tpProcRetPrinc", 1, 1, 1, TpProcToStr(p.tpProcRetPrinc));
    // The stored number is written as the caller's formatter returns it, not as stored.
    Gerador.wCampo(tcStr, "", "nrProcRetPrinc", 1, 21, 1, numero(p.nrProcRetPrinc));
    Gerador.wCampo(tcInt, "", "codSuspPrinc", 1, 14, 0, p.codSuspPrinc);
    Gerador.wCampo(tcDe2, "", "valorPrinc", 1, 14, 1, p.valorPrinc);
    Gerador.wGrupo("/infoProcRetPr");
  }
  pcnReinfOcorrencias::AlertarMaximo(Gerador, lista.Count(), 50, "infoProcRetPr", "Lista de Processos");
}

void GerarInfoProcRetAd(TGerador& Gerador, const TinfoProcRetAdCollection& lista,
                        const TFormaProcesso& numero) {
  for (const auto& p : lista) {
    Gerador.wGrupo("infoProcRetAd");
    Gerador.wCampo(tcStr, "", "tpProcRetAdic", 1, 1, 1, TpProcToStr(p.tpProcRetAdic));
    Gerador.wCampo(tcStr, "", "nrProcRetAdic", 1, 21, 1, numero(p.nrProcRetAdic));
    Gerador.wCampo(tcInt, "", "codSuspAdic", 1, 14, 0, p.codSuspAdic);
    Gerador.wCampo(tcDe2, "", "valorAdic", 1, 14, 1, p.valorAdic);
    Gerador.wGrupo("/infoProcRetAd");
  }
  pcnReinfOcorrencias::AlertarMaximo(Gerador, lista.Count(), 50, "infoProcRetAd", "Lista de Processos");
}

}  // namespace pcnReinfServicos
