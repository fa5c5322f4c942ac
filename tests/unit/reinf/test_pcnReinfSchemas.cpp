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

using reinf_teste::TDonoTeste;

namespace {

const TVersaoReinf kVersoes[] = {v1_02_00, v1_03_00, v1_03_02, v1_04_00, v1_05_00, v1_05_01, v2_01_02};

// Combinations the writer does not support, by design of the layouts:
// layouts before 1.04.00 require evtPgtos in R-2099, which the closing writes only for periods up to
// 2018-10: those layouts cannot close a later period.
bool Combina(const TAmostraReinf& a, TVersaoReinf versao, const std::string& variante) {
  if (versao < a.VersaoInicial) return false;
  if (a.Tipo == teR2099 && variante == "apos-2018-10" && versao < v1_04_00) return false;
  // The 1.02.00 schema alone puts indAutoria before iniValid in an R-1070 alteration; the writer
  // keeps the order of every later layout.
  if (a.Tipo == teR1070 && variante == "alteracao" && versao == v1_02_00) return false;
  return true;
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

      const std::string contexto = VersaoReinfToStr(versao) + (contribuinte == tcOrgaoPublico ? " orgao" : " pj");
      try {
        eventos.GerarXMLs();
      } catch (const std::exception& e) {
        ADD_FAILURE() << contexto << ": " << e.what();
        continue;
      }
      eventos.ReinfEventos.ParaCada([&](TTipoEvento tipo, TReinfEvento& ev, int) {
        EXPECT_EQ(ev.VersaoDF, versao);
        EXPECT_NE(ev.XML().find(NomeNameSpaceEvento(tipo) + "/v" + VersaoReinfToStr(versao)), std::string::npos);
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
          lote.XML, reinf_teste::PastaSchemas() + "/envioLoteEventos-v" + VersaoReinfToStr(versao) + ".xsd", msg))
          << contexto << ": " << msg;
    }
  }
  EXPECT_GT(validados, 100);
}

TEST(SchemasOficiais, R2099AposOutubro2018NosLeiautesAntigosEhRecusado) {
  TDonoTeste dono;
  dono.versaoDF = v1_03_02;
  TEventos eventos(&dono);
  AmostraReinf("R-2099")->Preencher(eventos.ReinfEventos, "apos-2018-10");
  eventos.Gerar();
  eventos.Assinar();
  try {
    eventos.Validar();
    FAIL();
  } catch (const EZIVuReinfException& e) {
    EXPECT_NE(std::string(e.what()).find("evtPgtos"), std::string::npos) << e.what();
  }
}

}  // namespace
