/*
 * Builds the R-1000 contributor event. GerarXML hands a writer to GerarEvento, keyed on the
 * contributor's inscription. The writer puts out ideEvento and ideContri, then inside infoContri
 * the operation group: the validity period, the registration data and, for an alteration, the new
 * validity. Which fields appear depends on the inscription type, the layout version and the
 * owner's contributor type, and the owner is asked at write time. The optional parts of
 * TinfoContribuinte are created on first access.
 */
#include "pcnReinfR1000.h"

TR1000Collection& TReinfEventos::R1000() {
  return ObterLista<TR1000Collection>();
}

// The first call creates a default-valued record. Later calls return the same one, and
// infoCadastroInst stays true from then on.
TInfoCadastro& TinfoContribuinte::infoCadastro() {
  if (!FinfoCadastro) FinfoCadastro = std::make_unique<TInfoCadastro>();
  return *FinfoCadastro;
}

TidePeriodo& TinfoContribuinte::novaValidade() {
  if (!FnovaValidade) FnovaValidade = std::make_unique<TidePeriodo>();
  return *FnovaValidade;
}

TevtInfoContri::TevtInfoContri(TReinfDono* AZIVuReinf) : TReinfEvento(AZIVuReinf, teR1000) {}

void TevtInfoContri::GerarInfoCadastro(TInfoCadastro& info) {
  Gerador.wGrupo("infoCadastro");
  Gerador.wCampo(tcStr, "", "classTrib", 2, 2, 1, ClassTribToStr(info.ClassTrib));
  Gerador.wCampo(tcStr, "", "indEscrituracao", 1, 1, 1, IndEscrituracaoToStr(info.indEscrituracao));
  Gerador.wCampo(tcStr, "", "indDesoneracao", 1, 1, 1, IndDesoneracaoToStr(info.indDesoneracao));
  Gerador.wCampo(tcStr, "", "indAcordoIsenMulta", 1, 1, 1, IndAcordoIsenMultaToStr(info.indAcordoIsenMulta));
  // indSitPJ is written only for a CNPJ inscription and is left out for a person.
  if (ideContri.TpInsc == tiCNPJ)
    Gerador.wCampo(tcStr, "", "indSitPJ", 1, 1, 0, IndSitPJToStr(info.indSitPJ));
  // These three fields exist only in the asynchronous layout. indUniao is written only when it is
  // set, and the two dates are dropped when zero.
  if (LeiauteAssincrono(VersaoDF)) {
    if (info.indUniao) Gerador.wCampo(tcStr, "", "indUniao", 1, 1, 1, IndUniaoToStr(*info.indUniao));
    Gerador.wCampo(tcDat, "", "dtTransfFinsLucr", 10, 10, 0, info.dtTransfFinsLucr);
    Gerador.wCampo(tcDat, "", "dtObito", 10, 10, 0, info.dtObito);
  }

  Gerador.wGrupo("contato");
  Gerador.wCampo(tcStr, "", "nmCtt", 1, 70, 1, info.Contato.NmCtt);
  Gerador.wCampo(tcStr, "", "cpfCtt", 11, 11, 1, info.Contato.CpfCtt);
  Gerador.wCampo(tcStr, "", "foneFixo", 1, 13, 0, info.Contato.FoneFixo);
  Gerador.wCampo(tcStr, "", "foneCel", 1, 13, 0, info.Contato.FoneCel);
  Gerador.wCampo(tcStr, "", "email", 1, 60, 0, info.Contato.Email);
  Gerador.wGrupo("/contato");

  for (const auto& sh : info.SoftwareHouse) {
    Gerador.wGrupo("softHouse");
    Gerador.wCampo(tcStr, "", "cnpjSoftHouse", 14, 14, 1, sh.CnpjSoftHouse);
    Gerador.wCampo(tcStr, "", "nmRazao", 1, 100, 1, sh.NmRazao);
    Gerador.wCampo(tcStr, "", "nmCont", 1, 70, 1, sh.NmCont);
    Gerador.wCampo(tcStr, "", "telefone", 1, 13, 0, sh.Telefone);
    Gerador.wCampo(tcStr, "", "email", 1, 60, 0, sh.email);
    Gerador.wGrupo("/softHouse");
  }
  // This is the same rule as AlertarMaximo, written inline: every software house is written first,
  // then one alert if there are more than 99.
  if (info.SoftwareHouse.Count() > 99)
    Gerador.wAlerta("", "softHouse", "Lista de Software House",
                    "Número de ocorrências maior que o máximo permitido - Máximo 99");

  // infoEFR is written only when the owner reports a public-body contributor.
  if (ZIVuReinf()->TipoContribuinte() == tcOrgaoPublico) {
    Gerador.wGrupo("infoEFR");
    Gerador.wCampo(tcStr, "", "ideEFR", 1, 1, 1, TpSimNaoToStr(info.infoEFR.ideEFR));
    Gerador.wCampo(tcStr, "", "cnpjEFR", 14, 14, 0, info.infoEFR.cnpjEFR);
    Gerador.wGrupo("/infoEFR");
  }
  Gerador.wGrupo("/infoCadastro");
}

bool TevtInfoContri::GerarXML() {
  return GerarEvento(ideContri.NrInsc, [&] {
    GerarIdeEventoSimples(ideEvento, true);
    GerarIdeContri(ideContri, true);
    Gerador.wGrupo("infoContri");
    AbrirOperacao(ModoLancamento);
    GerarPeriodoValidade(infoContribuinte.idePeriodo, "idePeriodo");
    // An exclusion carries no registration data. For an inclusion or alteration, infoCadastro()
    // creates an empty record if none was filled, so the group is still written, with default
    // values.
    if (ModoLancamento != toExclusao) GerarInfoCadastro(infoContribuinte.infoCadastro());
    // novaValidadeInst is tested first so that the getter does not create an empty period. An
    // alteration without a new validity writes none.
    if (ModoLancamento == toAlteracao && infoContribuinte.novaValidadeInst())
      GerarPeriodoValidade(infoContribuinte.novaValidade(), "novaValidade");
    FecharOperacao(ModoLancamento);
    Gerador.wGrupo("/infoContri");
  });
}
