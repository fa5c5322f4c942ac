// Every event kind x every layout version it exists in x every variant that changes the document:
// the generated and signed event validates against the official schema of that version, and a
// batch of all of them against envioLoteEventos of the version (for layout 2.x, the asynchronous
// batches, envioLoteEventosAssincrono).
#include <gtest/gtest.h>

#include <string>

#include "ReinfTesteDono.h"
#include "ZIVuDFeException.h"
#include "ZIVuReinfEventos.h"
#include "ZIVuReinfLoteAssincrono.h"
#include "ZIVuReinfLoteEventos.h"
#include "pcnReinfAmostras.h"
#include "pcnReinfR2099.h"

using reinf_teste::TDonoTeste;

namespace {

const TVersaoReinf kVersoes[] = {v1_02_00, v1_03_00, v1_03_02, v1_04_00, v1_05_00, v1_05_01, v2_01_02};

// Every variant exists in every layout from the event's first on.
bool Combina(const TAmostraReinf& a, TVersaoReinf versao, const std::string&) {
  return versao >= a.VersaoInicial;
}

TEST(SchemasOficiais, CadaTipoVersaoEVarianteValida) {
  int validados = 0;
  for (TContribuinte contribuinte : {tcPessoaJuridica, tcOrgaoPublico}) {
    for (TVersaoReinf versao : kVersoes) {
      TDonoTeste dono;
      dono.versaoDF = versao;
      dono.tipoContribuinte = contribuinte;
      TEventos eventos(&dono);
      for (const auto& a : AmostrasReinf())
        for (const auto& variante : a.Variantes)
          if (Combina(a, versao, variante)) a.Preencher(eventos.ReinfEventos, variante);

      const std::string contexto =
          VersaoReinfToStr(versao) + (contribuinte == tcOrgaoPublico ? " orgao" : " pj");
      try {
        eventos.GerarXMLs();
      } catch (const std::exception& e) {
        ADD_FAILURE() << contexto << ": " << e.what();
        continue;
      }
      eventos.ReinfEventos.ParaCada([&](TTipoEvento tipo, TReinfEvento& ev, int) {
        EXPECT_EQ(ev.VersaoDF, versao);
        EXPECT_NE(ev.XML().find(NomeNameSpaceEvento(tipo) + "/v" + VersaoReinfToStr(versao)),
                  std::string::npos);
        ++validados;
      });

      std::string msg;
      if (LeiauteAssincrono(versao)) {
        const auto lotes = GerarLotesAssincronos(
            eventos.ReinfEventos, IdeContribuinteLote(kAmostraCNPJ, contribuinte), kMaxEventosLoteAssincrono);
        std::size_t enviados = 0;
        for (const auto& lote : lotes) {
          enviados += lote.Eventos.size();
          EXPECT_TRUE(reinf_teste::ValidarXSD(
              lote.XML, reinf_teste::PastaSchemas() + "/envioLoteEventosAssincrono-v1_00_00.xsd", msg))
              << contexto << ": " << msg;
        }
        EXPECT_EQ(enviados, static_cast<std::size_t>(eventos.Count()));
        continue;
      }
      TLoteEventos lote(&dono, eventos.ReinfEventos);
      lote.GerarXML();
      EXPECT_EQ(lote.Count(), eventos.Count());
      EXPECT_TRUE(reinf_teste::ValidarXSD(
          lote.XML, reinf_teste::PastaSchemas() + "/envioLoteEventos-v" + VersaoReinfToStr(versao) + ".xsd",
          msg))
          << contexto << ": " << msg;
    }
  }
  EXPECT_GT(validados, 100);
}

// Layouts up to 1.03.02 ask for evtPgtos in every R-2099, also after 2018-10; 1.02.00 orders an
// R-1070 alteration differently from every later layout.
TEST(SchemasOficiais, R2099AposOutubro2018ER1070AlteracaoNosLeiautesAntigos) {
  for (TVersaoReinf versao : {v1_02_00, v1_03_00, v1_03_02}) {
    TDonoTeste dono;
    dono.versaoDF = versao;
    TEventos eventos(&dono);
    AmostraReinf("R-2099")->Preencher(eventos.ReinfEventos, "apos-2018-10");
    AmostraReinf("R-1070")->Preencher(eventos.ReinfEventos, "alteracao");
    EXPECT_NO_THROW(eventos.GerarXMLs()) << VersaoReinfToStr(versao);
    EXPECT_NE(eventos.ReinfEventos.R2099()[0].Evento().XML().find("<evtPgtos>N</evtPgtos>"),
              std::string::npos);
  }
}

}  // namespace
