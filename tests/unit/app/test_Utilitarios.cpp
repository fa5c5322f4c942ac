// The window's small text and file helpers, and the launch arguments' derived paths and key checks.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "ParametrosLinha.h"
#include "PastaTemporaria.h"
#include "Utilitarios.h"

namespace {

TEST(Utilitarios, TextHelpers) {
  EXPECT_EQ(app::Aparar("\t\r\n  a b \n\t"), "a b");
  EXPECT_EQ(app::Aparar(" \x01 "), "");
  EXPECT_EQ(app::MaiusculoAscii("ação xyz"), "AçãO XYZ");  // accented letters unchanged
  EXPECT_EQ(app::SubstituiCaractere("1--2-3", "-", ""), "123");
  EXPECT_EQ(app::SubstituiCaractere("a.b", ".", "::"), "a::b");
  EXPECT_TRUE(app::TextoInteiro("007"));
  EXPECT_TRUE(app::TextoInteiro("+7"));
  for (const char* nao : {"", "7 or 1=1", "1;delete", "1.5", "99999999999999999999", " 7", "+"})
    EXPECT_FALSE(app::TextoInteiro(nao)) << nao;
}

TEST(Utilitarios, ExcluiArquivosMatchesTheMaskWithoutRegardToCaseAndSparesFolders) {
  const teste::PastaTemporaria temporaria("tavo-util");
  const auto& d = temporaria.Caminho();
  std::filesystem::create_directories(d / "sub.xml");
  for (const char* n : {"REINF_ENVIO.XML", "a.xml", "b.xmlx", "c.txt"}) std::ofstream(d / n) << "x";
  app::ExcluiArquivos(d.string() + "/", "*.xml");
  EXPECT_FALSE(std::filesystem::exists(d / "REINF_ENVIO.XML"));
  EXPECT_FALSE(std::filesystem::exists(d / "a.xml"));
  EXPECT_TRUE(std::filesystem::exists(d / "b.xmlx"));
  EXPECT_TRUE(std::filesystem::exists(d / "c.txt"));
  EXPECT_TRUE(std::filesystem::exists(d / "sub.xml"));
  app::ExcluiArquivos((d / "nao-existe").string(), "*.xml");  // a missing folder is not an error
}

TEST(Parametros, InstallationPrefixAndSkinFile) {
  struct Caso {
    std::string sistema, pasta, prefixo, skins;
  };
  for (const auto& c : std::vector<Caso>{{"1", "/dados/X/FIRMA1", "/dados/X/", "/dados/X/Marlo.ini"},
                                         {"2", "/dados/x/firma12", "/dados/x/", "/dados/x/Velko.;ini"},
                                         {"", "/dados/Firma/FIRMA3", "/dados/", "/dados/Velko.;ini"},
                                         {"2", "/empresas/loja", "", "/Velko.;ini"}}) {
    SCOPED_TRACE(c.pasta);
    const auto p = app::TParametros::DeArgumentos({c.sistema, c.pasta, "u", "3"});
    EXPECT_EQ(p.PrefixoInstalacao(), c.prefixo);
    EXPECT_EQ(p.ArquivoSkins(), c.skins);
    EXPECT_EQ(p.PastaTemp(), c.pasta + "/DocREINF/TEMP/");
  }
  // Short argument lists never crash; missing arguments are empty.
  const auto curto = app::TParametros::DeArgumentos({"2"});
  EXPECT_EQ(curto.PastaEmpresa, "");
  EXPECT_EQ(curto.ErroChaves(), "");
  // Keys that name integer columns are checked; a protocol or period is not.
  EXPECT_NE(app::TParametros::DeArgumentos({"2", "/x", "u", "2", "7 or 1=1"}).ErroChaves(), "");
  EXPECT_EQ(app::TParametros::DeArgumentos({"2", "/x", "u", "14", "2021-08", "98765432000198"}).ErroChaves(),
            "");
  EXPECT_EQ(app::TParametros::DeArgumentos({"2", "/x", "u", "16", "1.2.3-4", "12"}).ErroChaves(), "");
}

}  // namespace
