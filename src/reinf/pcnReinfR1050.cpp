/*
 * Builds the R-1050 linked-entity event the same way as R-1000. It writes ideEvento and ideContri,
 * then inside the operation group the entity with its validity and, for an alteration, the new
 * validity when one was set.
 */
#include "pcnReinfR1050.h"

TR1050Collection& TReinfEventos::R1050() {
  return ObterLista<TR1050Collection>();
}

TidePeriodo& TinfoLig::novaValidade() {
  if (!FnovaValidade) FnovaValidade = std::make_unique<TidePeriodo>();
  return *FnovaValidade;
}

TevtTabLig::TevtTabLig(TReinfDono* AZIVuReinf) : TReinfEvento(AZIVuReinf, teR1050) {}

bool TevtTabLig::GerarXML() {
  return GerarEvento(ideContri.NrInsc, [&] {
    GerarIdeEventoSimples(ideEvento, true);
    GerarIdeContri(ideContri, true);
    const TideEntLig& ent = infoLig.ideEntLig;
    Gerador.wGrupo("infoLig");
    AbrirOperacao(ModoLancamento);
    Gerador.wGrupo("ideEntLig");
    // An exclusion leaves out tpEntLig. The CNPJ and the validity are written in every mode.
    if (ModoLancamento != toExclusao)
      Gerador.wCampo(tcStr, "", "tpEntLig", 1, 1, 1, TpEntLigToStr(ent.tpEntLig));
    Gerador.wCampo(tcStr, "", "cnpjLig", 14, 14, 1, ent.cnpjLig);
    Gerador.wCampo(tcStr, "", "iniValid", 7, 7, 1, ent.IniValid);
    Gerador.wCampo(tcStr, "", "fimValid", 7, 7, 0, ent.FimValid);
    Gerador.wGrupo("/ideEntLig");
    // The Inst test comes before the getter so that no empty novaValidade is created and written.
    if (ModoLancamento == toAlteracao && infoLig.novaValidadeInst())
      GerarPeriodoValidade(infoLig.novaValidade(), "novaValidade");
    FecharOperacao(ModoLancamento);
    Gerador.wGrupo("/infoLig");
  });
}
