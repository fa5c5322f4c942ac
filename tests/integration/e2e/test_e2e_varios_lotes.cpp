// A send of more events than one batch holds, over mutual TLS against reinf-sim, read the way the
// program reads a send's answers: every batch reported, every event matched to its answer in
// whichever batch carried it, every one accepted with its receipt.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "RetornoEnvio.h"
#include "SimuladorE2E.h"
#include "ZIVuReinf.h"
#include "pcnReinfAmostras.h"
#include "pcnReinfR1000.h"
#include "pcnReinfR1070.h"

using namespace e2e;

TEST(E2EVariosLotes, TheProgramsReadingWalksEveryBatchOfASend) {
  Simulador sim;
  Cliente c(sim);
  TZIVuReinf& reinf = *c.reinf;
  AmostraReinf("R-1000")->Preencher(reinf.Eventos().ReinfEventos, "inclusao");
  reinf.AssinarEventos();
  ASSERT_TRUE(reinf.Enviar());
  ASSERT_EQ(reinf.WebServices().EnvioLote().RetEnvioLote().Status.cdStatus, 0);

  // 150 processes, each its own number and sequence: a batch of 100 and one of 50.
  reinf.Eventos().Clear();
  for (int i = 0; i < 150; ++i) {
    auto& e = dynamic_cast<TevtTabProcesso&>(
        AmostraReinf("R-1070")->Preencher(reinf.Eventos().ReinfEventos, "inclusao"));
    e.Sequencial = 1000 + i;
    e.infoProcesso.ideProcesso.nrProc = "0001234562021403" + std::to_string(1000 + i);
  }
  reinf.AssinarEventos();
  ASSERT_TRUE(reinf.Enviar());
  TEnvioLote& envio = reinf.WebServices().EnvioLote();
  ASSERT_EQ(envio.QuantidadeLotes(), 2);

  const app::TRetornosEnvio retornos = app::RetornosDoEnvio(envio);
  std::vector<app::TEventoEnviado> enviados;
  for (const auto& g : reinf.Eventos().Gerados) enviados.push_back({g.TipoEvento, g.IdEvento, {}});
  ASSERT_EQ(enviados.size(), 150u);
  enviados = app::CasarRespostas(enviados, retornos);
  for (size_t i = 0; i < enviados.size(); ++i) {
    const app::TResultadoEvento& r = enviados[i].Resultado;
    SCOPED_TRACE(std::to_string(i) + " " + enviados[i].Id + " " + r.CodRetorno + " " + r.DescRetorno);
    EXPECT_TRUE(r.Aceito());
    EXPECT_FALSE(r.Recibo.empty());
    EXPECT_NE(r.IdEvento.find(enviados[i].Id), std::string::npos);
  }
  EXPECT_TRUE(app::ErrosLeituraEnvio(retornos).empty());

  const auto linhas = app::LinhasRetornoEnvio(retornos);
  ASSERT_FALSE(linhas.empty());
  EXPECT_EQ(linhas[0], "Lote 1 de 2");
  EXPECT_NE(std::find(linhas.begin(), linhas.end(), "Lote 2 de 2"), linhas.end());
  EXPECT_EQ(std::count_if(linhas.begin(), linhas.end(),
                          [](const std::string& l) { return l.rfind("Evento Id: ", 0) == 0; }),
            150);
}
