/*
 * Builds the R-2099 closing event and gives TReinfEventos its R2099 list. GerarXML writes, inside
 * GerarEvento, the period header, the contributor, an optional responsible person and the infoFech
 * flags. Which flags appear depends on VersaoDF and ideEvento.perApur, so both must be set before
 * it runs.
 */
#include "pcnReinfR2099.h"

TR2099Collection& TReinfEventos::R2099() {
  return ObterLista<TR2099Collection>();
}

TevtFechaEvPer::TevtFechaEvPer(TReinfDono* AZIVuReinf) : TReinfEvento(AZIVuReinf, teR2099) {}

bool TevtFechaEvPer::GerarXML() {
  return GerarEvento(ideContri.NrInsc, [&] {
    GerarIdeEventoPeriodo(ideEvento, true, false);
    GerarIdeContri(ideContri, true);

    // Name and CPF must both be filled for the group to appear; if either is empty, telefone and
    // email are dropped as well.
    if (!ideRespInf.nmResp.empty() && !ideRespInf.cpfResp.empty()) {
      Gerador.wGrupo("ideRespInf");
      Gerador.wCampo(tcStr, "", "nmResp", 1, 70, 1, ideRespInf.nmResp);
      Gerador.wCampo(tcStr, "", "cpfResp", 11, 11, 1, ideRespInf.cpfResp);
      Gerador.wCampo(tcStr, "", "telefone", 1, 13, 0, ideRespInf.telefone);
      Gerador.wCampo(tcStr, "", "email", 1, 60, 0, ideRespInf.email);
      Gerador.wGrupo("/ideRespInf");
    }

    Gerador.wGrupo("infoFech");
    Gerador.wCampo(tcStr, "", "evtServTm", 1, 1, 1, TpSimNaoToStr(infoFech.evtServTm));
    Gerador.wCampo(tcStr, "", "evtServPr", 1, 1, 1, TpSimNaoToStr(infoFech.evtServPr));
    Gerador.wCampo(tcStr, "", "evtAssDespRec", 1, 1, 1, TpSimNaoToStr(infoFech.evtAssDespRec));
    Gerador.wCampo(tcStr, "", "evtAssDespRep", 1, 1, 1, TpSimNaoToStr(infoFech.evtAssDespRep));
    Gerador.wCampo(tcStr, "", "evtComProd", 1, 1, 1, TpSimNaoToStr(infoFech.evtComProd));
    Gerador.wCampo(tcStr, "", "evtCPRB", 1, 1, 1, TpSimNaoToStr(infoFech.evtCPRB));
    if (VersaoDF >= v1_05_00)
      Gerador.wCampo(tcStr, "", "evtAquis", 1, 1, 1, TpSimNaoToStr(infoFech.evtAquis));
    // Payments to others and "no movement" were dropped from the layout after 2018-10, and from
    // layout 2.x altogether; up to layout 1.03.02 the schema still asks for evtPgtos whatever the
    // period.
    const bool ate201810 = ideEvento.perApur <= std::string("2018-10") && !LeiauteAssincrono(VersaoDF);
    // perApur is compared as text, which orders correctly for "yyyy-mm". Example: "2018-09" on a
    // non-asynchronous layout sets ate201810 and writes evtPgtos and compSemMovto; "2019-01" on
    // v1_03_02 writes evtPgtos only.
    if (ate201810 || VersaoDF <= v1_03_02)
      Gerador.wCampo(tcStr, "", "evtPgtos", 1, 1, 1, TpSimNaoToStr(infoFech.evtPgtos));
    if (ate201810) Gerador.wCampo(tcStr, "", "compSemMovto", 1, 7, 0, infoFech.compSemMovto);
    Gerador.wGrupo("/infoFech");
  });
}
