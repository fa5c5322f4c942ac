// Layout 2.1.2 end to end over mutual TLS against reinf-sim, through the component's one-call send:
// events built and signed by the program go in asynchronous batches (the closing alone and last),
// each consulted until processed; per event the receipt, status and occurrences; the closing's
// R-9011 again by consulting its protocol; the R-4000 series and its R-4099; a resent event marked
// as a duplicate; a batch refused on reception kept as a clear error.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "SimuladorE2E.h"
#include "ZIVuReinf.h"
#include "pcnReinfAmostras.h"
#include "pcnReinfNovoEvento.h"
#include "pcnReinfR2010.h"
#include "pcnReinfR2099.h"

using namespace e2e;

namespace {

TReinfEvento& Amostra(TZIVuReinf& reinf, const std::string& nome, const std::string& variante) {
  return AmostraReinf(nome)->Preencher(reinf.Eventos().ReinfEventos, variante);
}

// A client of layout 2.1.2 whose consultations are a few hundred milliseconds apart.
void Configurar(Cliente& c) {
  c.reinf->Configuracoes().ConsultaLote = {150, 600, 30000};
}

std::string Ocorrencias(const TResultadoEventoAssincrono& e) {
  std::string r;
  for (const auto& o : e.Ocorrencias) r += o.codResp + " " + o.dscResp + "; ";
  return r;
}

TEST(E2EAssincrono, EventsAndTheirClosingThroughTheAsynchronousBatch) {
  Simulador sim({"--batch-delay", "300"});
  Cliente c(sim, v2_01_02);
  Configurar(c);
  TZIVuReinf& reinf = *c.reinf;
  Amostra(reinf, "R-1000", "inclusao");
  // The period's R-2010 without processes (they would need their R-1070), then its closing.
  auto& tom = static_cast<TevtServTom&>(Amostra(reinf, "R-2010", "original"));
  tom.infoServTom.ideEstabObra.idePrestServ.infoProcRetPr.Clear();
  tom.infoServTom.ideEstabObra.idePrestServ.infoProcRetAd.Clear();
  auto& fech = static_cast<TevtFechaEvPer&>(Amostra(reinf, "R-2099", "apos-2018-10"));
  fech.ideEvento.perApur = "2021-08";
  fech.infoFech.evtServPr = tpNao;
  reinf.AssinarEventos();

  const auto lotes = reinf.EnviarAssincrono();
  ASSERT_EQ(lotes.size(), 2u);
  for (const auto& lote : lotes) {
    EXPECT_TRUE(lote.Erro.empty()) << lote.Erro;
    EXPECT_EQ(lote.StatusHTTP, 201);
    EXPECT_EQ(lote.cdResposta(), 2) << lote.Protocolo;
    for (const auto& ev : lote.ResultadosEventos()) {
      EXPECT_TRUE(ev.Aceito) << TipoEventoToStr(ev.TipoEvento) << ": " << Ocorrencias(ev);
      EXPECT_FALSE(ev.nrRecibo.empty());
      EXPECT_FALSE(ev.Duplicado);
      // The answer document is saved under the event's Id, as the 1.x answers ("-R9001.xml").
      ASSERT_NE(ev.Documento, nullptr);
      std::string tipo = TipoRetornoEventoToStr(ev.Documento->Tipo);
      std::erase(tipo, '-');
      EXPECT_TRUE(std::filesystem::exists(c.pasta / "docs" / (ev.Id + "-" + tipo + ".xml"))) << ev.Id;
    }
  }
  ASSERT_EQ(lotes[0].Eventos.size(), 2u);
  const auto eventos = lotes[0].ResultadosEventos();
  EXPECT_EQ(eventos[1].TipoEvento, teR2010);
  EXPECT_EQ(eventos[1].Documento->Tipo, trR9001);
  ASSERT_EQ(eventos[1].Documento->Totais.RTom.Count(), 1);
  EXPECT_DOUBLE_EQ(eventos[1].Documento->Totais.RTom[0].vlrTotalBaseRet, 20000);

  // The closing: its own batch, answered by an R-9011 with the period's totals and the receipt.
  ASSERT_EQ(lotes[1].Eventos.size(), 1u);
  EXPECT_EQ(lotes[1].Eventos[0].TipoEvento, teR2099);
  const TResultadoEventoAssincrono fechamento = lotes[1].ResultadosEventos()[0];
  ASSERT_NE(fechamento.Documento, nullptr);
  EXPECT_EQ(fechamento.Documento->Tipo, trR9011);
  EXPECT_EQ(fechamento.Documento->InfoRecEv.nrProtEntr, lotes[1].Protocolo);
  EXPECT_EQ(fechamento.Documento->indExistInfo, "1");

  // Consulting the closing's protocol later gives the same answer.
  ASSERT_TRUE(reinf.ConsultarLoteAssincrono(lotes[1].Protocolo));
  const TRetLoteAssincrono& consulta = reinf.WebServicesAssincronos().ConsultaLote().Retorno();
  EXPECT_EQ(consulta.Status.cdResposta, 2);
  ASSERT_NE(consulta.Evento(fechamento.Id), nullptr);
  EXPECT_EQ(consulta.Evento(fechamento.Id)->RetornoEvento.InfoRecEv.nrRecArqBase, fechamento.nrRecibo);
}

TEST(E2EAssincrono, TheR4000SeriesAndAResentEvent) {
  Simulador sim({"--batch-delay", "0"});
  Cliente c(sim, v2_01_02);
  Configurar(c);
  TZIVuReinf& reinf = *c.reinf;
  Amostra(reinf, "R-1000", "inclusao");
  Amostra(reinf, "R-4010", "original");
  Amostra(reinf, "R-4020", "original");
  Amostra(reinf, "R-4099", "fechamento");
  reinf.AssinarEventos();
  const std::string documento4010 = reinf.Eventos().ReinfEventos.Lista(teR4010)->Evento(0).XML();

  const auto lotes = reinf.EnviarAssincrono();
  ASSERT_EQ(lotes.size(), 2u);
  for (const auto& lote : lotes)
    for (const auto& ev : lote.ResultadosEventos())
      EXPECT_TRUE(ev.Aceito) << TipoEventoToStr(ev.TipoEvento) << ": " << Ocorrencias(ev);
  const auto eventos = lotes[0].ResultadosEventos();
  ASSERT_EQ(eventos.size(), 3u);
  EXPECT_EQ(eventos[1].Documento->Tipo, trR9005);
  EXPECT_EQ(eventos[1].Documento->TotaisBeneficiario.nrInscBenef, "12345678909");
  EXPECT_FALSE(eventos[1].Documento->TotaisBeneficiario.totApur.Count() == 0);
  const TResultadoEventoAssincrono fechamento = lotes[1].ResultadosEventos()[0];
  EXPECT_EQ(fechamento.Documento->Tipo, trR9015);
  EXPECT_EQ(fechamento.Documento->InfoRecEv.fechRet, "0");
  EXPECT_FALSE(fechamento.Documento->CR_CNR.Count() == 0);

  // The same R-4010 sent again: the service gives its first receipt, marked as a duplicate.
  reinf.Eventos().Clear();
  NovoEventoReinf(reinf.Eventos().ReinfEventos, teR4010)->SetXML(documento4010);
  const auto reenvio = reinf.EnviarAssincrono();
  ASSERT_EQ(reenvio.size(), 1u);
  const auto r = reenvio[0].ResultadosEventos();
  ASSERT_EQ(r.size(), 1u);
  EXPECT_TRUE(r[0].Duplicado);
  EXPECT_EQ(r[0].nrRecibo, eventos[1].nrRecibo);
}

TEST(E2EAssincrono, ABatchRefusedOnReceptionIsAClearErrorAndStopsTheSend) {
  Simulador sim({"--batch-delay", "0"});
  // The certificate of another company for the events of 12345678.
  Cliente c(sim, v2_01_02, "outra-empresa.pfx");
  Configurar(c);
  TZIVuReinf& reinf = *c.reinf;
  reinf.Configuracoes().Geral().IdContribuinte = "12345678000195";
  Amostra(reinf, "R-1000", "inclusao");
  Amostra(reinf, "R-2099", "apos-2018-10");
  reinf.AssinarEventos();
  const auto lotes = reinf.EnviarAssincrono();
  ASSERT_EQ(lotes.size(), 2u);
  EXPECT_EQ(lotes[0].StatusHTTP, 422);
  EXPECT_EQ(lotes[0].cdResposta(), 7);
  EXPECT_NE(lotes[0].Erro.find("HTTP 422"), std::string::npos) << lotes[0].Erro;
  EXPECT_NE(lotes[0].Erro.find("MS0015"), std::string::npos) << lotes[0].Erro;
  EXPECT_EQ(lotes[1].Retorno, nullptr);  // the closing was not posted
}

}  // namespace
