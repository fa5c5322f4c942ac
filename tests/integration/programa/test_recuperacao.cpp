// Nothing the service accepted is lost: a send whose answer never arrived (the connection reset
// mid-answer, an answer cut or garbled), a batch still in processing when the program stopped
// waiting, or a program killed at any moment of a send, is finished by the next run: the receipts
// reach their rows, the history tells what happened, and the service holds the event once.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "ProgramaSimulador.h"

using namespace programa;

namespace {

bool Contem(const std::string& texto, const std::string& parte) {
  return texto.find(parte) != std::string::npos;
}

// The program run as Modo does, killed (SIGKILL) after `segundos` when it has not ended by then.
teste::SaidaComando ModoMorto(const TCenario& c, double segundos, const std::string& modo,
                              const std::string& c5, const std::string& c6) {
  return appteste::Programa("--servicos " + Citar((c.raiz / "ZIVuReinfServicos.ini").string()) + " --ca " +
                                Citar(c.ca) + " 2 " + Citar(c.pasta) + " usuario " + modo + " " + Citar(c5) +
                                " " + Citar(c6),
                            "TAVO_REINF_INI=" + Citar((c.raiz / "TavoReinf.ini").string()) +
                                " timeout -s KILL " + std::to_string(segundos) + " ");
}

}  // namespace

// The answer lost after the service accepted: the run says the send was recorded (exit 6, never
// "tente novamente"), writes nothing; the next run resends the identical event, takes the
// original receipt the service returns, and writes it.
TEST(Recuperacao, AnAnswerLostAfterTheServiceAcceptedIsWrittenByTheNextRun) {
  struct Caso {
    std::string versao, falha;
  };
  for (const auto& caso : std::vector<Caso>{{"v1_05_01", "reset-middle"},
                                            {"v1_05_01", "malformed"},
                                            {"v1_05_01", "truncated"},
                                            {"v1_05_01", "reset-before"},
                                            {"v2_01_02", "reset-middle"},
                                            {"v2_01_02", "truncated"}}) {
    SCOPED_TRACE(caso.versao + " " + caso.falha);
    empresa::TOpcoesEmpresa o;
    o.Versao = caso.versao;
    TCenario c(o, {"--batch-delay", "200"});
    ASSERT_TRUE(c.iniciado) << c.erro;
    c.Esperas("CONSULTALOTEINICIAL=100\nCONSULTALOTEMAXIMA=200\n");
    ASSERT_EQ(c.Modo("1").codigo, 0);
    const auto antes = c.Tabelas();

    c.Falha(caso.falha);
    auto r = c.Modo("3", "1");
    EXPECT_EQ(r.codigo, 6) << r.err << r.out;
    EXPECT_TRUE(Contem(r.err, "O envio foi registrado e será confirmado na próxima execução")) << r.err;
    EXPECT_FALSE(Contem(r.err, "tente novamente")) << r.err;
    EXPECT_EQ(c.Tabelas(), antes);

    r = c.Modo("3", "1");
    EXPECT_EQ(r.codigo, 0) << r.err << r.out;
    EXPECT_TRUE(Contem(r.err, "Envios pendentes da empresa:")) << r.err;
    const std::string recibo = c.Coluna("RF_2010N", "NR_RECIBO")[0];
    EXPECT_FALSE(recibo.empty());
    EXPECT_TRUE(Contem(r.err, "R-2010")) << r.err;
    EXPECT_TRUE(Contem(r.err, "recibo " + recibo)) << r.err;
    EXPECT_EQ(c.Coluna("RF_2010N", "NR_RECIBO")[1], "");
    EXPECT_EQ(c.Coluna("RF_HIST", "TIPO_REG").back(), "152");
    EXPECT_EQ(c.Coluna("RF_HIST", "NR_RECIBO").back(), recibo);
    EXPECT_EQ(c.EventosNoServico("R-2010"), 1);

    // Nothing left open: a further run has nothing to confirm.
    r = c.Rodar("--pendentes 2 " + Citar(c.pasta) + " usuario 99");
    EXPECT_EQ(r.codigo, 0) << r.err << r.out;
    EXPECT_FALSE(Contem(r.err, "Envios pendentes")) << r.err;
  }
}

// Layout 2.1.2: a batch the service is still processing when the program stops consulting keeps
// its protocol; a later run (here --pendentes, as an operator's script would) consults it and
// writes the receipt once it is processed.
TEST(Recuperacao, ABatchStillInProcessingIsWrittenByALaterRun) {
  empresa::TOpcoesEmpresa o;
  o.Versao = "v2_01_02";
  TCenario c(o, {"--batch-delay", "2500"});
  ASSERT_TRUE(c.iniciado) << c.erro;
  c.Esperas("CONSULTALOTEINICIAL=200\nCONSULTALOTEMAXIMA=400\nCONSULTALOTELIMITE=20000\n");
  ASSERT_EQ(c.Modo("1").codigo, 0);

  c.Esperas("CONSULTALOTEINICIAL=100\nCONSULTALOTEMAXIMA=100\nCONSULTALOTELIMITE=100\n");
  auto r = c.Modo("3", "1");
  EXPECT_EQ(r.codigo, 3) << r.err << r.out;
  EXPECT_TRUE(Contem(r.out, "O envio foi registrado")) << r.out;
  // The box the window shows, as a closing still processing does.
  EXPECT_TRUE(Contem(r.err, "O serviço recebeu o lote, mas o resultado ainda não veio")) << r.err;
  EXPECT_EQ(c.Coluna("RF_2010N", "NR_RECIBO")[0], "");
  EXPECT_EQ(c.Coluna("RF_HIST", "COD_RET").back(), "2");

  // Consulted while still processing: it stays open (exit 6), then is written once processed.
  int codigo = -1;
  for (int i = 0; i < 20 && codigo != 0; ++i) {
    r = c.Rodar("--pendentes 2 " + Citar(c.pasta) + " usuario 99");
    codigo = r.codigo;
    if (codigo == 6) {
      EXPECT_TRUE(Contem(r.err, "ainda em processamento")) << r.err;
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
  }
  ASSERT_EQ(codigo, 0) << r.err << r.out;
  const std::string recibo = c.Coluna("RF_2010N", "NR_RECIBO")[0];
  EXPECT_FALSE(recibo.empty());
  EXPECT_TRUE(Contem(r.err, "Gravado: RF_2010N: NR_RECIBO = " + recibo)) << r.err;
  EXPECT_EQ(c.Coluna("RF_HIST", "TIPO_REG").back(), "152");
  EXPECT_EQ(c.Coluna("RF_HIST", "COD_RET").back(), "0");
  EXPECT_EQ(c.Coluna("RF_HIST", "NR_RECIBO").back(), recibo);
}

// A 200-invoice unattended send (mode 14) killed at moments spread over its run, each followed by
// one run of the same command: the rows end as an uninterrupted run leaves them (every invoice of
// the provider with the one receipt), the history holds that receipt, and the service holds one
// R-2010.
TEST(Recuperacao, AKilledSendIsFinishedByOneRunOfTheSameCommand) {
  for (const std::string versao : {"v1_05_01", "v2_01_02"}) {
    SCOPED_TRACE(versao);
    empresa::TOpcoesEmpresa o;
    o.Versao = versao;
    o.NotasVolume = 200;
    // The length of an uninterrupted run, to spread the kills over it.
    double duracao = 0;
    {
      TCenario c(o, {"--batch-delay", "200"});
      ASSERT_TRUE(c.iniciado) << c.erro;
      c.Esperas("CONSULTALOTEINICIAL=100\nCONSULTALOTEMAXIMA=200\n");
      ASSERT_EQ(c.Modo("1").codigo, 0);
      const auto t0 = std::chrono::steady_clock::now();
      const auto r = c.Modo("14", "2021-08", empresa::kPrestadorVolume);
      duracao = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      ASSERT_EQ(r.codigo, 0) << r.err << r.out;
    }
    for (double fracao : {0.15, 0.35, 0.55, 0.75, 0.9}) {
      SCOPED_TRACE(fracao);
      TCenario c(o, {"--batch-delay", "200"});
      ASSERT_TRUE(c.iniciado) << c.erro;
      c.Esperas("CONSULTALOTEINICIAL=100\nCONSULTALOTEMAXIMA=200\n");
      ASSERT_EQ(c.Modo("1").codigo, 0);
      ModoMorto(c, duracao * fracao, "14", "2021-08", empresa::kPrestadorVolume);
      const auto r = c.Modo("14", "2021-08", empresa::kPrestadorVolume);
      // A kill after the send had ended leaves nothing to finish: the run is then the same send
      // again, which the service refuses as a duplicate (as after an uninterrupted run).
      if (r.codigo != 0) {
        EXPECT_EQ(r.codigo, 3) << r.err << r.out;
        EXPECT_TRUE(Contem(r.out, "MS1089")) << r.out;
      }
      const auto recibos = c.Coluna("RF_2010N", "NR_RECIBO");
      const auto prestadores = c.Coluna("RF_2010N", "CNPJ_PRE");
      ASSERT_EQ(recibos.size(), prestadores.size());
      std::string recibo;
      int comRecibo = 0;
      for (size_t i = 0; i < recibos.size(); ++i) {
        if (prestadores[i] != empresa::kPrestadorVolume) {
          EXPECT_EQ(recibos[i], "") << i;
          continue;
        }
        if (recibo.empty()) recibo = recibos[i];
        EXPECT_EQ(recibos[i], recibo) << i;
        comRecibo += !recibos[i].empty();
      }
      EXPECT_EQ(comRecibo, 200);
      EXPECT_EQ(c.EventosNoServico("R-2010"), 1);
      const auto historico = c.Coluna("RF_HIST", "NR_RECIBO");
      EXPECT_NE(std::find(historico.begin(), historico.end(), recibo), historico.end()) << recibo;
    }
  }
}

// A post that never left (the service's address refuses the connection) is recorded as not sent:
// exit 4 with the transport's error, and no later start resends it. In production with an old
// layout the error also says that only layout 2.1.x is received there now.
TEST(Recuperacao, APostThatNeverLeftIsNotSentAndNeverResent) {
  empresa::TOpcoesEmpresa o;
  o.Reinf = "P";
  TCenario c(o);
  ASSERT_TRUE(c.iniciado) << c.erro;
  c.sim.Parar();
  auto r = c.Modo("1");
  EXPECT_EQ(r.codigo, 4) << r.err << r.out;
  EXPECT_TRUE(Contem(r.err, "Desde outubro de 2025 o EFD-Reinf recebe em produção somente o leiaute 2.1.x"))
      << r.err;
  EXPECT_FALSE(Contem(r.err, "registrado")) << r.err;
  r = c.Rodar("--pendentes 2 " + Citar(c.pasta) + " usuario 99");
  EXPECT_EQ(r.codigo, 0) << r.err << r.out;
  EXPECT_FALSE(Contem(r.err, "Envios pendentes")) << r.err;
  EXPECT_EQ(c.Coluna("RF_HIST", "TIPO_REG"), std::vector<std::string>{});
}
