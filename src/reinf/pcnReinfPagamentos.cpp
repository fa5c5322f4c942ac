/*
 * Writes the R-4000 groups that share one shape into the generator in element order. Each group is
 * opened, its fields are written with their length bounds and a required flag (the last argument),
 * and then it is closed. A list is written in full, and any over-the-limit alert is recorded after
 * its items through AlertarMaximo. Process numbers go through the calling event's TFormaProcesso,
 * so each event keeps its own number format.
 */
#include "pcnReinfPagamentos.h"

#include <cmath>
#include <cstdio>

#include "pcnReinfOcorrencias.h"

namespace pcnReinfPagamentos {

using pcnReinfOcorrencias::AlertarMaximo;

// The value is rounded to one decimal before it is formatted. Then the point from "%.1f" is
// swapped for a comma, for example 12.46 → 124.6 → 125 → 12.5 → "12.5" → "12,5".
std::string DecimalUmaCasa(double valor) {
  char buf[32];
  // std::round rounds halves away from zero, so 2.25 becomes 22.5, then 23, then "2.3".
  std::snprintf(buf, sizeof buf, "%.1f", std::round(valor * 10) / 10);
  std::string s = buf;
  for (char& c : s)
    if (c == '.') c = ',';
  return s;
}

void GerarInfoProcRet(TGerador& Gerador, const TinfoProcRetCollection& lista, bool comContribuicoes,
                      const TFormaProcesso& numero) {
  // Writes one infoProcRet per item, in list order. An empty list writes nothing and records no
  // alert.
  for (const auto& p : lista) {
    Gerador.wGrupo("infoProcRet");
    Gerador.wCampo(tcStr, "", "tpProcRet", 1, 1, 1, TpProcToStr(p.tpProcRet));
    // The 1 to 21 length bounds apply to the number after the event's formatting, not to the raw
    // nrProcRet.
    Gerador.wCampo(tcStr, "", "nrProcRet", 1, 21, 1, numero(p.nrProcRet));
    Gerador.wCampo(tcStr, "", "codSusp", 1, 14, 0, p.codSusp);
    Gerador.wCampo(tcDe2, "", "vlrBaseSuspIR", 1, 14, 0, p.vlrBaseSuspIR);
    Gerador.wCampo(tcDe2, "", "vlrNIR", 1, 14, 0, p.vlrNIR);
    Gerador.wCampo(tcDe2, "", "vlrDepIR", 1, 14, 0, p.vlrDepIR);
    // When comContribuicoes is false, the CSLL, Cofins and PIS/Pasep values are skipped even if
    // they are filled.
    if (comContribuicoes) {
      Gerador.wCampo(tcDe2, "", "vlrBaseSuspCSLL", 1, 14, 0, p.vlrBaseSuspCSLL);
      Gerador.wCampo(tcDe2, "", "vlrNCSLL", 1, 14, 0, p.vlrNCSLL);
      Gerador.wCampo(tcDe2, "", "vlrDepCSLL", 1, 14, 0, p.vlrDepCSLL);
      Gerador.wCampo(tcDe2, "", "vlrBaseSuspCofins", 1, 14, 0, p.vlrBaseSuspCofins);
      Gerador.wCampo(tcDe2, "", "vlrNCofins", 1, 14, 0, p.vlrNCofins);
      Gerador.wCampo(tcDe2, "", "vlrDepCofins", 1, 14, 0, p.vlrDepCofins);
      Gerador.wCampo(tcDe2, "", "vlrBaseSuspPP", 1, 14, 0, p.vlrBaseSuspPP);
      Gerador.wCampo(tcDe2, "", "vlrNPP", 1, 14, 0, p.vlrNPP);
      Gerador.wCampo(tcDe2, "", "vlrDepPP", 1, 14, 0, p.vlrDepPP);
    }
    Gerador.wGrupo("/infoProcRet");
  }
  // The alert comes after the loop, so a list of 51 items is still written in full and then gets
  // one alert line.
  AlertarMaximo(Gerador, lista.Count(), 50, "infoProcRet", "Lista de Processos");
}

void GerarDespProcJud(TGerador& Gerador, const TdespProcJud& desp) {
  Gerador.wGrupo("despProcJud");
  // The two totals are flagged required, unlike the optional value of each lawyer below.
  Gerador.wCampo(tcDe2, "", "vlrDespCustas", 1, 14, 1, desp.vlrDespCustas);
  Gerador.wCampo(tcDe2, "", "vlrDespAdvogados", 1, 14, 1, desp.vlrDespAdvogados);
  for (const auto& adv : desp.ideAdv) {
    Gerador.wGrupo("ideAdv");
    Gerador.wCampo(tcStr, "", "tpInscAdv", 1, 1, 1, TpInscToStr(adv.tpInscAdv));
    Gerador.wCampo(tcStr, "", "nrInscAdv", 11, 14, 1, adv.nrInscAdv);
    Gerador.wCampo(tcDe2, "", "vlrAdv", 1, 14, 0, adv.vlrAdv);
    Gerador.wGrupo("/ideAdv");
  }
  // The lawyers' alert is recorded before despProcJud is closed, so it falls after the last ideAdv
  // inside the group.
  AlertarMaximo(Gerador, desp.ideAdv.Count(), 99, "ideAdv", "Lista de Advogados");
  Gerador.wGrupo("/despProcJud");
}

void GerarInfoProcJud(TGerador& Gerador, const TinfoProcJud& proc, const TFormaProcesso& numero) {
  Gerador.wGrupo("infoProcJud");
  Gerador.wCampo(tcStr, "", "nrProc", 1, 21, 1, numero(proc.nrProc));
  Gerador.wCampo(tcStr, "", "indOrigRec", 1, 1, 1, IndOrigRecToStr(proc.indOrigRec));
  Gerador.wCampo(tcStr, "", "cnpjOrigRecurso", 14, 14, 0, proc.cnpjOrigRecurso);
  Gerador.wCampo(tcStr, "", "desc", 1, 50, 0, proc.desc);
  // The expenses group is written only when the optional is set.
  if (proc.despProcJud) GerarDespProcJud(Gerador, *proc.despProcJud);
  Gerador.wGrupo("/infoProcJud");
}

void GerarInfoPgtoExt(TGerador& Gerador, const TinfoPgtoExt& ext, bool comRelFontPg) {
  Gerador.wGrupo("infoPgtoExt");
  Gerador.wCampo(tcStr, "", "indNIF", 1, 1, 1, IndNIFToStr(ext.indNIF));
  Gerador.wCampo(tcStr, "", "nifBenef", 1, 30, 0, ext.nifBenef);
  // Only R-4020 passes true. For the other events relFontPg is not written at all, whatever it
  // holds.
  if (comRelFontPg) Gerador.wCampo(tcStr, "", "relFontPg", 3, 3, 1, ext.relFontPg);
  Gerador.wCampo(tcStr, "", "frmTribut", 2, 2, 1, ext.frmTribut);
  // The address abroad is optional, and a missing endExt writes no empty group.
  if (ext.endExt) {
    const TendExt& e = *ext.endExt;
    Gerador.wGrupo("endExt");
    Gerador.wCampo(tcStr, "", "dscLograd", 1, 80, 0, e.dscLograd);
    Gerador.wCampo(tcStr, "", "nrLograd", 1, 10, 0, e.nrLograd);
    Gerador.wCampo(tcStr, "", "complem", 1, 30, 0, e.complem);
    Gerador.wCampo(tcStr, "", "bairro", 1, 60, 0, e.bairro);
    Gerador.wCampo(tcStr, "", "cidade", 1, 40, 0, e.cidade);
    Gerador.wCampo(tcStr, "", "estado", 1, 40, 0, e.estado);
    Gerador.wCampo(tcStr, "", "codPostal", 1, 12, 0, e.codPostal);
    Gerador.wCampo(tcStr, "", "telef", 1, 15, 0, e.telef);
    Gerador.wGrupo("/endExt");
  }
  Gerador.wGrupo("/infoPgtoExt");
}

}  // namespace pcnReinfPagamentos
