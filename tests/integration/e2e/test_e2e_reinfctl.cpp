// reinfctl send and consult against reinf-sim over mutual TLS: the exit codes the operator's scripts
// rely on (0 accepted, 4 refused by the service, 1 the call failed, 2 wrong arguments) and the answer
// record printed one field per line; in layout 2.1.2 also 5, a batch left in processing or never posted.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "ArquivosTeste.h"
#include "ComandoTeste.h"
#include "SimuladorE2E.h"

using namespace e2e;
namespace fs = std::filesystem;

namespace {

const std::string kReinfctl = std::string(TAVO_BINARY_DIR) + "/tools/reinfctl";

// Runs reinfctl with the arguments (already quoted where needed); the password comes from the
// environment, as an operator's script passes it.
teste::SaidaComando Rodar(const std::string& argumentos) {
  return teste::RodarComando("REINFCTL_SENHA='" + SenhaPFX() + "' " + kReinfctl + " " + argumentos);
}

using teste::TemLinha;

}  // namespace

TEST(E2EReinfctl, SendAndConsultExitCodesAndAnswers) {
  Simulador sim;
  const teste::PastaTemporaria temporaria("reinfctl");
  const fs::path pasta = temporaria.Caminho();
  {
    std::ofstream ini(pasta / "servicos.ini");
    ini << sim.TabelaServicos();
  }
  const std::string servico = "--servicos '" + (pasta / "servicos.ini").string() + "' --pfx '" +
                              Cert("empresa.pfx") + "' --ca '" + Cert("ca.crt") + "'";
  const std::string evento = (pasta / "r1000.xml").string();
  ASSERT_EQ(Rodar("sample R-1000 --out '" + evento + "'").codigo, 0);

  // Accepted: exit 0, the event's status and receipt printed; the answer files saved in --pasta.
  teste::SaidaComando s =
      Rodar("send '" + evento + "' " + servico + " --pasta '" + (pasta / "docs").string() + "'");
  EXPECT_EQ(s.codigo, 0) << s.out << s.err;
  EXPECT_TRUE(TemLinha(s.out, "Status.cdStatus = 0")) << s.out;
  EXPECT_TRUE(TemLinha(s.out, "evento[0].evtTotal.IdeStatus.cdRetorno = 0")) << s.out;
  EXPECT_NE(s.out.find("evento[0].evtTotal.InfoTotal.nrRecArqBase = 1"), std::string::npos) << s.out;
  bool r5001 = false;
  for (const auto& a : ArquivosAbaixo(pasta / "docs")) r5001 = r5001 || a.ends_with("-R5001.xml");
  EXPECT_TRUE(r5001);

  // The same contributor information again: the service refuses it, exit 4 with the occurrence.
  s = Rodar("send '" + evento + "' " + servico);
  EXPECT_EQ(s.codigo, 4) << s.out << s.err;
  EXPECT_TRUE(TemLinha(s.out, "evento[0].evtTotal.IdeStatus.cdRetorno = 1")) << s.out;
  EXPECT_NE(s.out.find("evento[0].evtTotal.IdeStatus.regOcorrs[0].codResp = MS"), std::string::npos) << s.out;

  // The receipt consultation finds the R-1000.
  s = Rodar("consult recibo R-1000 " + servico);
  EXPECT_EQ(s.codigo, 0) << s.out << s.err;
  EXPECT_TRUE(TemLinha(s.out, "evtTotalContrib.IdeStatus.cdRetorno = 1")) << s.out;

  // A call that fails (the service table names a closed port): exit 1, the transport's message.
  {
    std::ofstream ini(pasta / "fechado.ini");
    ini << "[Reinf_H]\nConsultarLoteEventos_1.40=https://127.0.0.1:1/WsREINFConsultas/ConsultasReinf.svc\n";
  }
  s = Rodar("consult recibo R-1000 --servicos '" + (pasta / "fechado.ini").string() + "' --pfx '" +
            Cert("empresa.pfx") + "'");
  EXPECT_EQ(s.codigo, 1) << s.out << s.err;
  EXPECT_NE(s.err.find("Erro Interno: "), std::string::npos) << s.err;

  // Wrong arguments: exit 2.
  EXPECT_EQ(Rodar("send '" + evento + "' --pfx x").codigo, 2);
  EXPECT_EQ(Rodar("consult recibo R-1000 " + servico + " --versao 9_9_9").codigo, 2);
}

// 150 events in one send: two batches of the schema's 100 at most, each received by the service
// (which validates every batch against the official schema), each answer printed.
TEST(E2EReinfctl, MoreThanAHundredEventsAreSentInBatchesOfAHundred) {
  Simulador sim;
  const teste::PastaTemporaria temporaria("reinfctl-150");
  const fs::path pasta = temporaria.Caminho();
  {
    std::ofstream ini(pasta / "servicos.ini");
    ini << sim.TabelaServicos();
  }
  const std::string servico = "--servicos '" + (pasta / "servicos.ini").string() + "' --pfx '" +
                              Cert("empresa.pfx") + "' --ca '" + Cert("ca.crt") + "'";
  const std::string r1000 = (pasta / "r1000.xml").string(), r1070 = (pasta / "r1070.xml").string();
  ASSERT_EQ(Rodar("sample R-1000 --out '" + r1000 + "'").codigo, 0);
  ASSERT_EQ(Rodar("send '" + r1000 + "' " + servico).codigo, 0);

  // 150 processes from one unsigned sample: each its own Id and process number; send signs them.
  ASSERT_EQ(Rodar("sample R-1070 --out '" + r1070 + "'").codigo, 0);
  const std::string base = teste::LerArquivo(r1070);
  const auto id = base.find("id=\"ID") + 4, proc = base.find("<nrProc>") + 8;
  ASSERT_EQ(base.find("<Signature"), std::string::npos);
  std::string arquivos;
  for (int i = 0; i < 150; ++i) {
    char n[8];
    std::snprintf(n, sizeof n, "%05d", i);
    std::string doc = base;
    // A timestamp of its own, so no Id can meet the R-1000's, drawn in the same second by another process.
    doc.replace(id + 17, 14, "20200101000000");
    doc.replace(id + 31, 5, n);
    doc.replace(proc + 15, 5, n);
    const fs::path f = pasta / ("r1070-" + std::string(n) + ".xml");
    std::ofstream(f) << doc;
    arquivos += " '" + f.string() + "'";
  }
  const teste::SaidaComando s = Rodar("send" + arquivos + " " + servico);
  std::string recusados;  // the answer lines of any refused event, for the failure message
  for (size_t p = s.out.find("cdRetorno = 1"); p != std::string::npos; p = s.out.find("cdRetorno = 1", p + 1))
    recusados += s.out.substr(s.out.rfind('\n', p) + 1, 120) + "\n";
  EXPECT_EQ(s.codigo, 0) << s.err << recusados;
  const auto lote2 = s.out.find("# lote 2 de 2");
  ASSERT_EQ(s.out.find("# lote 1 de 2"), 0u) << s.out.substr(0, 2000);
  ASSERT_NE(lote2, std::string::npos);
  const std::string primeiro = s.out.substr(0, lote2), segundo = s.out.substr(lote2);
  for (const std::string* lote : {&primeiro, &segundo}) EXPECT_TRUE(TemLinha(*lote, "Status.cdStatus = 0"));
  EXPECT_TRUE(TemLinha(primeiro, "evento[99].evtTotal.IdeStatus.cdRetorno = 0"));
  EXPECT_FALSE(TemLinha(primeiro, "evento[100].evtTotal.IdeStatus.cdRetorno = 0"));
  EXPECT_TRUE(TemLinha(segundo, "evento[49].evtTotal.IdeStatus.cdRetorno = 0"));
  EXPECT_FALSE(TemLinha(segundo, "evento[50].evtTotal.IdeStatus.cdRetorno = 0"));
}

// Layout 2.1.2: every outcome that is not "all accepted" says so on standard error and in the exit
// code (4 refused, 5 left in processing or never posted); a closing is not posted after a refusal.
TEST(E2EReinfctl, AnAsynchronousSendThatDidNotFinishSaysSo) {
  const teste::PastaTemporaria temporaria("reinfctl-2x");
  const fs::path pasta = temporaria.Caminho();
  // A sample of the kind in layout 2.1.2, with its own sequence so that no two Ids meet.
  auto amostra = [&](const std::string& tipo, int seq) {
    const fs::path f = pasta / (tipo + ".xml");
    EXPECT_EQ(Rodar("sample " + tipo + " --versao 2_01_02 --out '" + f.string() + "'").codigo, 0);
    std::string doc = teste::LerArquivo(f);
    const auto id = doc.find("id=\"ID") + 4;
    char n[8];
    std::snprintf(n, sizeof n, "%05d", seq);
    doc.replace(id + 31, 5, n);
    std::ofstream(f) << doc;
    return "'" + f.string() + "'";
  };
  const std::string r1000 = amostra("R-1000", 1), r2010 = amostra("R-2010", 2), r2099 = amostra("R-2099", 3);
  auto servico = [&](const Simulador& sim) {
    std::ofstream(pasta / "servicos.ini") << sim.TabelaServicos();
    return " --versao 2_01_02 --servicos '" + (pasta / "servicos.ini").string() + "' --pfx '" +
           Cert("empresa.pfx") + "' --ca '" + Cert("ca.crt") + "' --espera-inicial 100 --espera-maxima 200";
  };
  struct Caso {
    std::string nome, arquivos, extras;
    int batchDelay, codigo;
    std::vector<std::string> linhasErro;
  };
  for (const auto& c : std::vector<Caso>{
           {"aceito", r1000, "", 0, 0, {}},
           // Without an R-1000 the R-2010 is refused, and the closing after it is never posted.
           {"recusado",
            r2010 + " " + r2099,
            "",
            0,
            4,
            {"R-2010", "recusado", "lote 1 não enviado (1 evento(s))"}},
           {"em processamento",
            r1000 + " " + r2099,
            " --tempo-maximo 300",
            600000,
            5,
            {"lote 0 ainda em processamento: consulte-o depois com reinfctl consult protocolo 2.",
             "lote 1 não enviado"}},
       }) {
    SCOPED_TRACE(c.nome);
    Simulador sim({"--batch-delay", std::to_string(c.batchDelay)});
    const teste::SaidaComando s = Rodar("send " + c.arquivos + servico(sim) + c.extras);
    EXPECT_EQ(s.codigo, c.codigo) << s.out << s.err;
    for (const auto& l : c.linhasErro) EXPECT_NE(s.err.find(l), std::string::npos) << l << "\n" << s.err;
    if (c.codigo == 0) {
      EXPECT_EQ(s.err.find("reinfctl: lote"), std::string::npos) << s.err;
    }
  }
}
