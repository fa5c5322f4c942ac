// reinfctl certs, sign, verify and validate from outside, as an operator runs them.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "ArquivosTeste.h"
#include "CertificadosTeste.h"
#include "PastaTemporaria.h"

using teste::Cert;
namespace fs = std::filesystem;

namespace {

// Exit code and combined output of one reinfctl run. codigo is -1 when popen fails or the process
// does not end with a normal exit.
struct Saida {
  int codigo;
  std::string texto;
};

// env is put in front of the command as shell variable assignments. timeout 60 bounds a hung run,
// 2>&1 merges standard error into the captured text, and </dev/null keeps the tool from reading
// the terminal. args are spliced in as they stand, so callers wrap paths and passwords with Q.
Saida Rodar(const std::string& args, const std::string& env = "") {
  const std::string cmd =
      env + "timeout 60 '" + std::string(TAVO_BINARY_DIR) + "/tools/reinfctl' " + args + " 2>&1 </dev/null";
  Saida s{-1, {}};
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return s;
  char buf[4096];
  std::size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) s.texto.append(buf, n);
  const int st = pclose(p);
  // pclose returns a wait status. WEXITSTATUS is meaningful only under WIFEXITED, so a death by
  // signal maps to -1.
  s.codigo = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return s;
}

// Single quotes make the shell pass the value as one word, with no expansion.
std::string Q(const std::string& s) {
  return "'" + s + "'";
}

}  // namespace

// Signs the fixture event with the PFX, then expects verify and schema validation of the signed
// copy to succeed. Validating the unsigned original must exit with 1 and report a message
// beginning with code 1871.
TEST(ReinfctlSecurity, SignVerifyValidateWithPfxAndToken) {
  const std::string evento = std::string(TAVO_SOURCE_DIR) + "/tests/fixtures/security/R1000.xml";
  const std::string schema = std::string(TAVO_SCHEMAS_DIR) + "/evtInfoContribuinte-v1_05_01.xsd";
  const teste::PastaTemporaria temporaria("reinfctl");
  const fs::path dir = temporaria.Caminho();
  const std::string assinado = (dir / "pfx.xml").string();

  Saida s = Rodar("sign " + Q(evento) + " --elemento evtInfoContri --pfx " + Q(Cert("empresa.pfx")) +
                  " --senha " + Q(teste::SenhaPFX()) + " --out " + Q(assinado));
  // ASSERT ends the test here, because every later step reads the signed file.
  ASSERT_EQ(s.codigo, 0) << s.texto;
  s = Rodar("verify " + Q(assinado));
  EXPECT_EQ(s.codigo, 0) << s.texto;
  s = Rodar("validate " + Q(assinado) + " --schema " + Q(schema));
  EXPECT_EQ(s.codigo, 0) << s.texto;
  s = Rodar("validate " + Q(evento) + " --schema " + Q(schema));
  EXPECT_EQ(s.codigo, 1);
  EXPECT_NE(s.texto.find("1871 - "), std::string::npos) << s.texto;

  // Changing one letter of the contact name after signing must make verify fail on the reference
  // digest. The replace call expects "FULANO" to appear in the signed text.
  std::string alterado = teste::LerArquivo(assinado);
  alterado.replace(alterado.find("FULANO"), 6, "FULANA");
  teste::GravarArquivo(dir / "alterado.xml", alterado);
  s = Rodar("verify " + Q((dir / "alterado.xml").string()));
  EXPECT_EQ(s.codigo, 1);
  EXPECT_NE(s.texto.find("DigestValue não confere"), std::string::npos) << s.texto;

  // The token, by serial number, with the PIN from the environment.
  const std::string env = "SOFTHSM2_CONF=" + Q(teste::ConfSoftHSM()) + " ";
  const std::string modulo = " --modulo /usr/lib/x86_64-linux-gnu/softhsm/libsofthsm2.so";
  const std::string tok = (dir / "tok.xml").string();
  // Written by hand rather than through Rodar: the signed XML goes to standard output, which is
  // redirected into tok, and standard error is discarded so nothing else lands in the document.
  // The PIN comes from REINFCTL_PIN, and the SoftHSM certificate is chosen by its serial number in
  // lower case.
  const std::string cmd = env + "REINFCTL_PIN=1234 '" + std::string(TAVO_BINARY_DIR) +
                          "/tools/reinfctl' sign " + Q(evento) +
                          " --elemento evtInfoContri --serie 1a2b3c4d5e6f7081" + modulo + " > " + Q(tok) +
                          " 2>/dev/null </dev/null";
  // std::system returns the raw wait status, which is 0 only for a normal exit with code 0.
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  s = Rodar("verify " + Q(tok));
  EXPECT_EQ(s.codigo, 0) << s.texto;
}

// Each check includes the trailing newline, so a field must take its own "Name: value" line.
TEST(ReinfctlSecurity, CertsShowsOneFieldPerLine) {
  Saida s = Rodar("certs show --pfx " + Q(Cert("san.pfx")) + " --senha " + Q(teste::SenhaPFX()));
  ASSERT_EQ(s.codigo, 0) << s.texto;
  EXPECT_NE(s.texto.find("RazaoSocial: EMPRESA SAN LTDA\n"), std::string::npos) << s.texto;
  EXPECT_NE(s.texto.find("CNPJ: 11222333000181\n"), std::string::npos);
  EXPECT_NE(s.texto.find("Tipo: A1\n"), std::string::npos);
  // A wrong PFX password must give exit 1 and the password hint.
  s = Rodar("certs show --pfx " + Q(Cert("san.pfx")) + " --senha errada");
  EXPECT_EQ(s.codigo, 1);
  EXPECT_NE(s.texto.find("Provavelmente a senha está errada"), std::string::npos) << s.texto;

  const std::string env = "SOFTHSM2_CONF=" + Q(teste::ConfSoftHSM()) + " ";
  // The serial number is listed in upper case, although sign accepts it in lower case.
  s = Rodar("certs list --modulo /usr/lib/x86_64-linux-gnu/softhsm/libsofthsm2.so", env);
  EXPECT_EQ(s.codigo, 0) << s.texto;
  EXPECT_NE(s.texto.find("NumeroSerie: 1A2B3C4D5E6F7081\n"), std::string::npos) << s.texto;
  EXPECT_NE(s.texto.find("Token: EMPRESA\n"), std::string::npos) << s.texto;
  s = Rodar(
      "certs show --serie 1A2B3C4D5E6F7081 --pin 1234 --modulo "
      "/usr/lib/x86_64-linux-gnu/softhsm/libsofthsm2.so",
      env);
  // A token certificate is reported as type A3, where the PFX gave A1.
  EXPECT_NE(s.texto.find("Tipo: A3\n"), std::string::npos) << s.texto;
}
