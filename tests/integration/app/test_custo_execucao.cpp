// bench/custo_execucao.sh end to end on this build, with two timed runs: it must make its company
// with the password the test PKI gives the PFX files, run both commands and print the ratio.
#include <gtest/gtest.h>

#include "AppTeste.h"

using namespace appteste;

namespace {

TEST(BancadaCustoExecucao, RunsWithTheTestCertificatesPassword) {
  if (teste::RodarComando("command -v hyperfine").codigo != 0) GTEST_SKIP() << "hyperfine não instalado";
  const auto r =
      teste::RodarComando("RODADAS=2 " + Citar(std::string(TAVO_SOURCE_DIR) + "/bench/custo_execucao.sh") +
                          " " + Citar(TAVO_BINARY_DIR));
  ASSERT_EQ(r.codigo, 0) << r.err << r.out;
  EXPECT_NE(r.out.find("razão tavo-reinf / reinfctl"), std::string::npos) << r.out;
}

}  // namespace
