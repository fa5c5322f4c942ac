// A send with an expired certificate stops before anything is transmitted, in both services (SOAP
// for 1.x, REST for 2.x), with the expiry alone: not wrapped in the service's "try again" message,
// since trying again cannot help. Exit code 4 (signing or transmission).
#include <gtest/gtest.h>

#include <regex>

#include "AppTeste.h"
#include "sPrincipal.h"

using namespace appteste;
using app::TfrmPrincipal;

namespace {

TEST(CertificadoVencido, TheSendStopsWithTheExpiryAloneAndExitCode4) {
  const std::regex expirou("Data de Validade do Certificado já expirou: [0-9]{2}/[0-9]{2}/[0-9]{4}");
  for (const std::string versao : {"v1_05_01", "v2_01_02"}) {
    SCOPED_TRACE(versao);
    auto o = ComPfx();
    o.ArquivoPFX = teste::Cert("vencido.pfx");
    o.Versao = versao;
    TEmpresaTeste e(o);
    TInterfaceTeste ui;
    app::TOpcoesLaboratorio lab;
    lab.PastaSchemas = TAVO_SCHEMAS_DIR;
    TfrmPrincipal f(app::TParametros::DeArgumentos({"2", e.pasta, "usuario", "1"}), ui, lab);
    f.FormCreate();
    f.FormShow();
    f.FormActivate();
    int transmissoes = 0;
    f.ZIVuReinf1.OnTransmit = [&](const std::string&, const std::string&, const std::string&,
                                  const std::string&, std::string&, int&, int&) { ++transmissoes; };
    f.btnEnviarClick();
    EXPECT_EQ(f.CodigoSaida, app::csTransmissao);
    EXPECT_EQ(transmissoes, 0);
    ASSERT_EQ(ui.erros.size(), 1u) << f.mmoDados.Text();
    EXPECT_TRUE(std::regex_match(ui.erros[0], expirou)) << ui.erros[0];
  }
}

}  // namespace
