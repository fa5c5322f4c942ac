/*
 * Builds the R-2098 reopening event: GerarXML writes only the period header and the contributor
 * identification inside GerarEvento, keyed by ideContri.NrInsc.
 */
#include "pcnReinfR2098.h"

TR2098Collection& TReinfEventos::R2098() {
  return ObterLista<TR2098Collection>();
}

TevtReabreEvPer::TevtReabreEvPer(TReinfDono* AZIVuReinf) : TReinfEvento(AZIVuReinf, teR2098) {}

bool TevtReabreEvPer::GerarXML() {
  return GerarEvento(ideContri.NrInsc, [&] {
    GerarIdeEventoPeriodo(ideEvento, true, false);
    GerarIdeContri(ideContri, true);
  });
}
