// reinfctl send and consult against reinf-sim over mutual TLS: the exit codes the operator's scripts
// rely on (0 accepted, 4 refused by the service, 1 the call failed, 2 wrong arguments) and the answer
// record printed one field per line.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "SimuladorE2E.h"

using namespace e2e;
namespace fs = std::filesystem;

namespace {

const std::string kReinfctl = std::string(TAVO_BINARY_DIR) + "/tools/reinfctl";

struct Saida {
  int codigo = -1;
  std::string out, err;
};

// Runs reinfctl with the arguments (already quoted where needed); the password comes from the
// environment, as an operator's script passes it.
Saida Rodar(const fs::path& pasta, const std::string& argumentos) {
  const fs::path errArq = pasta / "stderr.txt";
  const std::string cmd =
      "REINFCTL_SENHA='" + SenhaPFX() + "' " + kReinfctl + " " + argumentos + " 2>'" + errArq.string() + "'";
  Saida s;
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return s;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) s.out.append(buf, n);
  const int st = ::pclose(p);
  s.codigo = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  std::ifstream e(errArq);
  std::ostringstream ss;
  ss << e.rdbuf();
  s.err = ss.str();
  return s;
}

bool Tem(const std::string& saida, const std::string& linha) {
  return ("\n" + saida).find("\n" + linha + "\n") != std::string::npos;
}

}  // namespace

TEST(E2EReinfctl, SendAndConsultExitCodesAndAnswers) {
  Simulador sim;
  const fs::path pasta = PastaTemporaria("reinfctl");
  {
    std::ofstream ini(pasta / "servicos.ini");
    ini << sim.TabelaServicos();
  }
  const std::string servico = "--servicos '" + (pasta / "servicos.ini").string() + "' --pfx '" +
                              Certificado("empresa.pfx") + "' --ca '" + Certificado("ca.crt") + "'";
  const std::string evento = (pasta / "r1000.xml").string();
  ASSERT_EQ(Rodar(pasta, "sample R-1000 --out '" + evento + "'").codigo, 0);

  // Accepted: exit 0, the event's status and receipt printed; the answer files saved in --pasta.
  Saida s = Rodar(pasta, "send '" + evento + "' " + servico + " --pasta '" + (pasta / "docs").string() + "'");
  EXPECT_EQ(s.codigo, 0) << s.out << s.err;
  EXPECT_TRUE(Tem(s.out, "Status.cdStatus = 0")) << s.out;
  EXPECT_TRUE(Tem(s.out, "evento[0].evtTotal.IdeStatus.cdRetorno = 0")) << s.out;
  EXPECT_NE(s.out.find("evento[0].evtTotal.InfoTotal.nrRecArqBase = 1"), std::string::npos) << s.out;
  bool r5001 = false;
  for (const auto& a : Arquivos(pasta / "docs")) r5001 = r5001 || a.ends_with("-R5001.xml");
  EXPECT_TRUE(r5001);

  // The same contributor information again: the service refuses it, exit 4 with the occurrence.
  s = Rodar(pasta, "send '" + evento + "' " + servico);
  EXPECT_EQ(s.codigo, 4) << s.out << s.err;
  EXPECT_TRUE(Tem(s.out, "evento[0].evtTotal.IdeStatus.cdRetorno = 1")) << s.out;
  EXPECT_NE(s.out.find("evento[0].evtTotal.IdeStatus.regOcorrs[0].codResp = MS"), std::string::npos) << s.out;

  // The receipt consultation finds the R-1000.
  s = Rodar(pasta, "consult recibo R-1000 " + servico);
  EXPECT_EQ(s.codigo, 0) << s.out << s.err;
  EXPECT_TRUE(Tem(s.out, "evtTotalContrib.IdeStatus.cdRetorno = 1")) << s.out;

  // A call that fails (the service table names a closed port): exit 1, the transport's message.
  {
    std::ofstream ini(pasta / "fechado.ini");
    ini << "[Reinf_H]\nConsultarLoteEventos_1.40=https://127.0.0.1:1/WsREINFConsultas/ConsultasReinf.svc\n";
  }
  s = Rodar(pasta, "consult recibo R-1000 --servicos '" + (pasta / "fechado.ini").string() + "' --pfx '" +
                       Certificado("empresa.pfx") + "'");
  EXPECT_EQ(s.codigo, 1) << s.out << s.err;
  EXPECT_NE(s.err.find("Erro Interno: "), std::string::npos) << s.err;

  // Wrong arguments: exit 2.
  EXPECT_EQ(Rodar(pasta, "send '" + evento + "' --pfx x").codigo, 2);
  EXPECT_EQ(Rodar(pasta, "consult recibo R-1000 " + servico + " --versao 9_9_9").codigo, 2);

  std::error_code ec;
  fs::remove_all(pasta, ec);
}
