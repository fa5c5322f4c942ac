// The Reinf configuration: defaults, the Reinf children and the service table.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "ArquivosTeste.h"
#include "DfeTeste.h"
#include "ZIVuReinfConfiguracoes.h"

namespace fs = std::filesystem;

namespace {

using teste::TDono;

}  // namespace

// Builds the configuration with an owner and checks the defaults it starts with: the INI section
// "Reinf", the resource name of the built-in service table, version 1.03.00, a legal-entity
// contributor, and the homologation environment, whose code is 2.
TEST(TConfiguracoesReinf, DefaultsAndChildren) {
  TDono dono;
  TConfiguracoesReinf c(&dono);
  EXPECT_EQ(c.SessaoIni, "Reinf");
  EXPECT_EQ(c.WebServices().ResourceName, "ZIVuReinfServicos");
  EXPECT_EQ(c.Geral().VersaoDF, v1_03_00);
  EXPECT_EQ(c.Geral().TipoContribuinte, tcPessoaJuridica);
  EXPECT_EQ(c.WebServices().Ambiente, taHomologacao);
  EXPECT_EQ(c.WebServices().AmbienteCodigo(), 2);
  // The service INI defaults to a file named after that same resource, placed in the application
  // path.
  EXPECT_EQ(c.Arquivos().IniServicos(), TConfiguracoes::ApplicationPath() + "ZIVuReinfServicos.ini");
  // The base's accessor reaches the Reinf child too.
  TConfiguracoes& base = c;
  // dynamic_cast gives non-null only if the object behind the base's Geral() is a TGeralConfReinf,
  // so this fails if the base class hands out a general child of its own instead of the Reinf one.
  EXPECT_NE(dynamic_cast<TGeralConfReinf*>(&base.Geral()), nullptr);

  c.Geral().VersaoDF = v1_05_01;
  c.Geral().IdContribuinte = "12345678000195";
  c.Arquivos().PathReinf = "/tmp/x";
  // Built without an owner; Assign must carry the version, the contributor id and the Reinf path
  // over from c.
  TConfiguracoesReinf copia;
  copia.Assign(c);
  EXPECT_EQ(copia.Geral().VersaoDF, v1_05_01);
  EXPECT_EQ(copia.Geral().IdContribuinte, "12345678000195");
  EXPECT_EQ(copia.Arquivos().PathReinf, "/tmp/x");

  // The pid in the folder name keeps concurrent test runs from sharing one folder.
  const fs::path base2 = fs::temp_directory_path() / ("preinf" + std::to_string(::getpid()));
  // With PathReinf empty, GetPathReinf is expected to fall back to the save path and come back
  // with a trailing slash.
  c.Arquivos().PathReinf = "";
  c.Arquivos().SetPathSalvar(base2.string());
  EXPECT_EQ(c.Arquivos().GetPathReinf(), base2.string() + "/");
  // remove_all also succeeds when no folder was created.
  fs::remove_all(base2);
}

// Each case points the service INI at a file that does not exist, so the lookup uses the built-in
// table, then sets a version and an environment. Versions 1.02.00 and the unknown service "Outro"
// both expect an empty URL.
TEST(TConfiguracoesReinf, BuiltInServiceTableWithVersionFallBack) {
  struct Caso {
    TVersaoReinf versao;
    TpcnTipoAmbiente ambiente;
    const char* servico;
    const char* url;
  } casos[] = {
      {v1_05_01, taHomologacao, "EnviarLoteEventos",
       "https://preprodefdreinf.receita.fazenda.gov.br/WsREINF/RecepcaoLoteReinf.svc"},
      {v1_05_01, taProducao, "EnviarLoteEventos",
       "https://reinf.receita.fazenda.gov.br/WsREINF/RecepcaoLoteReinf.svc"},
      {v1_04_00, taProducao, "ConsultarLoteEventos",
       "https://reinf.receita.fazenda.gov.br/WsREINFConsultas/ConsultasReinf.svc"},
      {v1_03_02, taHomologacao, "ConsultarLoteEventos",
       "https://preprodefdreinf.receita.fazenda.gov.br/WsREINF/ConsultasReinf.svc"},
      {v1_03_00, taHomologacao, "EnviarLoteEventos",
       "https://preprodefdreinf.receita.fazenda.gov.br/RecepcaoLoteReinf.svc"},
      {v1_02_00, taHomologacao, "EnviarLoteEventos", ""},
      {v1_05_01, taHomologacao, "Outro", ""},
  };
  for (const auto& k : casos) {
    TDono dono;
    TConfiguracoesReinf c(&dono);
    c.Arquivos().SetIniServicos("/nao/existe/ZIVuReinfServicos.ini");
    c.Geral().VersaoDF = k.versao;
    c.WebServices().Ambiente = k.ambiente;
    // The streamed service and version name the failing case, which the loop alone would not show.
    EXPECT_EQ(c.URLServico(k.servico), k.url) << k.servico << " " << VersaoReinfToStr(k.versao);
  }
  // The key is the upper-cased service name, an underscore and the version with two decimals: 1.4
  // gives "ENVIARLOTEEVENTOS_1.40".
  EXPECT_EQ(ChaveServico("EnviarLoteEventos", 1.4), "ENVIARLOTEEVENTOS_1.40");
  TConfiguracoesReinf c;
  // The expected URL shows that HostProducaoRestrita replaces only the host of the built-in
  // homologation address for 1.05.01 and keeps its path.
  c.HostProducaoRestrita = "https://127.0.0.1:8443";
  c.Geral().VersaoDF = v1_05_01;
  EXPECT_EQ(c.URLServico("EnviarLoteEventos"), "https://127.0.0.1:8443/WsREINF/RecepcaoLoteReinf.svc");
  // The first Params entry is the banner line of the service table.
  EXPECT_EQ(c.WebServices().Params.front(), ";;;;;;;;;;;;;; ENDERECOS DO Reinf ;;;;;;;;;;;;;;;;");
}

// The file uses CRLF line endings and only a homologation section. A lower-case key with a comma
// decimal must still match version 1.05.01, keys ending in "_0" or "_abc" must not take its place,
// and a key with no version suffix must still be found.
TEST(TConfiguracoesReinf, ExternalServiceTableReplacesTheBuiltInOne) {
  const fs::path arq =
      fs::temp_directory_path() / ("ZIVuReinfServicos" + std::to_string(::getpid()) + ".ini");
  teste::GravarArquivo(
      arq,
      "[REINF_H]\r\nenviarloteeventos_1,5=http://127.0.0.1:1/novo\r\nEnviarLoteEventos_0=x\r\n"
      "EnviarLoteEventos_abc=y\r\nConsultarLoteEventos=http://127.0.0.1:1/sem-versao\r\n");
  TDono dono;
  TConfiguracoesReinf c(&dono);
  // Once an existing INI is set, its table replaces the built-in one entirely: production is then
  // expected to give "", even though the built-in table has a production address for 1.05.01.
  c.Arquivos().SetIniServicos(arq.string());
  c.Geral().VersaoDF = v1_05_01;
  EXPECT_EQ(c.URLServico("EnviarLoteEventos"), "http://127.0.0.1:1/novo");
  EXPECT_EQ(c.URLServico("ConsultarLoteEventos"), "http://127.0.0.1:1/sem-versao");
  c.WebServices().Ambiente = taProducao;
  EXPECT_EQ(c.URLServico("EnviarLoteEventos"), "");  // the file has no production section
  fs::remove(arq);
}
