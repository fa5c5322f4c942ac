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
  for (const char* mesmo : {"ID1123", "id1123", " Id1123\n", "1123"})
    EXPECT_EQ(app::IdSemPrefixo(mesmo), "1123") << mesmo;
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
  EXPECT_NE(curto.ErroArgumentos(), "");  // no mode is no mode code
  // Keys that name integer columns are checked; a protocol or period is not.
  EXPECT_NE(app::TParametros::DeArgumentos({"2", "/x", "u", "2", "7 or 1=1"}).ErroArgumentos(), "");
  EXPECT_EQ(
      app::TParametros::DeArgumentos({"2", "/x", "u", "14", "2021-08", "98765432000198"}).ErroArgumentos(),
      "");
  EXPECT_EQ(app::TParametros::DeArgumentos({"2", "/x", "u", "16", "1.2.3-4", "12"}).ErroArgumentos(), "");
}

// The mode and the integer keys as the suite may pad them: blanks around are dropped; a sign, a
// leading zero in the mode, letters or an exponent are refused, naming the argument.
TEST(Parametros, ModeAndIntegerKeysAreNumbersOrRefused) {
  struct Caso {
    std::vector<std::string> argumentos;
    std::string modo, chave5, chave6;
    const char* erro;  // the start of the message; null: accepted
  };
  const std::vector<Caso> casos = {
      {{"2", "/x", "u", " 14", "08/2021", "98765432000198"}, "14", "08/2021", "98765432000198", nullptr},
      {{"2", "/x", "u", "14 \t", " 08/2021", ""}, "14", " 08/2021", "", nullptr},  // a period is no key
      {{"2", "/x", "u", "3", " 7"}, "3", "7", "", nullptr},
      {{"2", "/x", "u", "3", "0007 "}, "3", "0007", "", nullptr},
      {{"2", "/x", "u", "16", " 1.2.3 ", " 12 "}, "16", " 1.2.3 ", "12", nullptr},
      {{"2", "/x", "u", "42"}, "42", "", "", nullptr},  // a number the window does not know: exclusion only
      {{"2", "/x", "u", "014"}, "014", "", "", "Parâmetro inválido: o argumento 4 (modo)"},
      {{"2", "/x", "u", "+14"}, "+14", "", "", "Parâmetro inválido: o argumento 4 (modo)"},
      {{"2", "/x", "u", "14abc"}, "14abc", "", "", "Parâmetro inválido: o argumento 4 (modo)"},
      {{"2", "/x", "u", "1e1"}, "1e1", "", "", "Parâmetro inválido: o argumento 4 (modo)"},
      {{"2", "/x", "u", "3", "+7"}, "3", "+7", "", "Parâmetro inválido: o argumento 5 (NO_REG do registro)"},
      {{"2", "/x", "u", "3", "7abc"},
       "3",
       "7abc",
       "",
       "Parâmetro inválido: o argumento 5 (NO_REG do registro)"},
      {{"2", "/x", "u", "3", "99999999999999999999"},
       "3",
       "99999999999999999999",
       "",
       "Parâmetro inválido: o argumento 5"},
      {{"2", "/x", "u", "16", "1.2.3", "-1"},
       "16",
       "1.2.3",
       "-1",
       "Parâmetro inválido: o argumento 6 (COD_REG do histórico)"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.argumentos[3] + "|" + (c.argumentos.size() > 4 ? c.argumentos[4] : ""));
    const auto p = app::TParametros::DeArgumentos(c.argumentos);
    EXPECT_EQ(p.Modo, c.modo);
    EXPECT_EQ(p.Chave5, c.chave5);
    EXPECT_EQ(p.Chave6, c.chave6);
    const std::string erro = p.ErroArgumentos();
    if (c.erro)
      EXPECT_EQ(erro.rfind(c.erro, 0), 0u) << erro;
    else
      EXPECT_EQ(erro, "");
  }
}

}  // namespace
