/*
 * Gives TReinfEventos its R-4099 list and writes the closing event: period head, contributor, the
 * optional responsible person, and infoFech with fechRet as text.
 */
#include "pcnReinfR4099.h"

TR4099Collection& TReinfEventos::R4099() {
  return ObterLista<TR4099Collection>();
}

TevtFech::TevtFech(TReinfDono* AZIVuReinf) : TReinfEvento(AZIVuReinf, teR4099) {}

bool TevtFech::GerarXML() {
  return GerarEvento(ideContri.NrInsc, [&] {
    GerarIdeEventoPeriodo(ideEvento, true, false);
    GerarIdeContri(ideContri, true);
    // Both name and CPF must be filled; with either empty, the whole group is left out, phone and
    // e-mail included.
    if (!ideRespInf.nmResp.empty() && !ideRespInf.cpfResp.empty()) {
      Gerador.wGrupo("ideRespInf");
      Gerador.wCampo(tcStr, "", "nmResp", 1, 70, 1, ideRespInf.nmResp);
      Gerador.wCampo(tcStr, "", "cpfResp", 11, 11, 1, ideRespInf.cpfResp);
      Gerador.wCampo(tcStr, "", "telefone", 1, 13, 0, ideRespInf.telefone);
      Gerador.wCampo(tcStr, "", "email", 1, 60, 0, ideRespInf.email);
      Gerador.wGrupo("/ideRespInf");
    }
    Gerador.wGrupo("infoFech");
    Gerador.wCampo(tcStr, "", "fechRet", 1, 1, 1, FechRetToStr(fechRet));
    Gerador.wGrupo("/infoFech");
  });
}
