// End to end over mutual TLS against reinf-sim, consultations only: receipt and closing
// consultations in both forms, the documented errors of every fault the simulator injects (with
// nothing saved as an answer), and the server certificate check.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "SimuladorE2E.h"
#include "ZIVuDFeException.h"
#include "ZIVuReinf.h"

using namespace e2e;

TEST(E2EConsultas, ReceiptAndUnknownProtocolConsultationsOverMutualTls) {
  Simulador sim;
  Cliente c(sim);
  TZIVuReinf& reinf = *c.reinf;

  // Nothing was sent: the receipt consultation answers "no event found"; its request and answer
  // are saved under the event kind's prefix.
  ASSERT_TRUE(reinf.ConsultaReciboEvento("", teR1000, "", "", "", 0));
  const TRetConsulta& recibos = reinf.WebServices().ConsultarReciboEvento().RetConsulta();
  EXPECT_EQ(recibos.evtTotalContrib.IdeStatus.cdRetorno, "0") << recibos.XML;
  EXPECT_EQ(recibos.evtTotalContrib.RetornoEventos.Count(), 0);
  EXPECT_TRUE(std::filesystem::exists(c.pasta / "docs" / "1000-ped-con.xml"));
  EXPECT_TRUE(std::filesystem::exists(c.pasta / "docs" / "1000-con.xml"));

  // An unknown protocol, in the 1.05.01 and in the 1.04.00 form: the service answers an R-5011 in
  // error, without totals or receipt.
  for (TVersaoReinf v : {v1_05_01, v1_04_00}) {
    SCOPED_TRACE(VersaoReinfToStr(v));
    reinf.Configuracoes().Geral().VersaoDF = v;
    ASSERT_TRUE(reinf.Consultar("1.2.202108.0000000000000000001"));
    const TRetConsulta& r = reinf.WebServices().Consultar().RetConsulta();
    const auto& status = r.evtTotalContrib.IdeStatus;
    EXPECT_EQ(status.cdRetorno, "1") << r.XML;
    ASSERT_EQ(status.regOcorrs.Count(), 1) << r.XML;
    EXPECT_EQ(status.regOcorrs[0].codResp, "MS0010");
    EXPECT_TRUE(r.evtTotalContrib.InfoTotalContrib.nrRecArqBase.empty()) << r.XML;
  }
}

TEST(E2EConsultas, FaultsGiveTheDocumentedErrors) {
  Simulador sim;
  const std::string url = sim.URL("/WsREINFConsultas/ConsultasReinf.svc");
  struct Caso {
    std::string falha;
    bool porThread;
    std::vector<std::string> inicios;  // the message starts with one of these; none: not an error
    std::string trecho;                // and holds this
  } casos[] = {
      {"delay:2500*1", false, {"\r\nErro Interno: 12002\r\n"}, "URL: " + url},
      // With the worker thread, the thread's deadline and the engine's own time-out race.
      {"delay:2500*1",
       true,
       {"\r\nTimeout - Não foi possível obter a resposta do servidor", "\r\nErro na thread de envio: "},
       ""},
      {"reset-before*1", false, {"\r\nErro Interno: "}, "URL: " + url},
      {"reset-middle*1", false, {"\r\nErro Interno: "}, "URL: " + url},
      // A truncated answer ends the connection before its announced length.
      {"truncated*1", false, {"\r\nErro Interno: 12030\r\n"}, "URL: " + url},
      {"http500*1", false, {"\r\nErro Interno: "}, "Erro HTTP: 500\r\nURL: " + url},
      // An answer that is not the service's answer is an error too, never an empty record.
      {"empty*1", false, {"\r\nA resposta recebida não é uma resposta do serviço EFD-Reinf"}, "vazia"},
      {"malformed*1", false, {"\r\nA resposta recebida não é uma resposta do serviço EFD-Reinf"}, "Início"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.falha + (caso.porThread ? " (thread)" : ""));
    Cliente c(sim);
    TZIVuReinf& reinf = *c.reinf;
    // Only the delayed answer meets a short time-out: the others get the harness's long one, so a
    // slow machine cannot turn them into time-outs.
    if (caso.falha.starts_with("delay")) reinf.Configuracoes().WebServices().SetTimeOut(1000);
    reinf.Configuracoes().WebServices().SetTimeOutPorThread(caso.porThread);
    // A request of the case before that never reached the service (a time-out on a busy machine)
    // leaves its fault queued: start clean.
    InjetarFalha(sim, "clear");
    InjetarFalha(sim, caso.falha);
    try {
      reinf.ConsultaReciboEvento("", teR1000, "", "", "", 0);
      ADD_FAILURE() << "sem erro";
    } catch (const EZIVuDFeException& e) {
      const std::string m = e.what();
      EXPECT_TRUE(std::any_of(caso.inicios.begin(), caso.inicios.end(), [&](const std::string& i) {
        return m.starts_with(i);
      })) << m;
      EXPECT_NE(m.find(caso.trecho), std::string::npos) << m;
      if (caso.falha.starts_with("http500")) {
        EXPECT_NE(m.find("Fault"), std::string::npos) << m;
      }
    }
    EXPECT_EQ(reinf.Status(), stIdle);
    // The request was saved; an answer only when one came (kept for whoever looks into it).
    const bool veioResposta = caso.falha.starts_with("empty") || caso.falha.starts_with("malformed");
    EXPECT_TRUE(std::filesystem::exists(c.pasta / "docs" / "1000-ped-con.xml"));
    EXPECT_EQ(std::filesystem::exists(c.pasta / "docs" / "1000-con.xml"), veioResposta);
  }
}

TEST(E2EConsultas, UntrustedServerCertificateIsRefusedUnlessVerificationIsOff) {
  Simulador sim({"--wrong-cert", Cert("wrong-server.crt"), "--wrong-key", Cert("wrong-server.key")});
  Cliente c(sim);
  TZIVuReinf& reinf = *c.reinf;
  InjetarFalha(sim, "wrong-cert*1");
  EXPECT_THROW(reinf.ConsultaReciboEvento("", teR1000, "", "", "", 0), EZIVuDFeException);

  InjetarFalha(sim, "wrong-cert*1");
  reinf.Configuracoes().WebServices().SetVerificarCertificadoServidor(false);
  EXPECT_TRUE(reinf.ConsultaReciboEvento("", teR1000, "", "", "", 0));
}
