// The certificate settings: password scrambling, the two settings files, save and read back, and
// what the component receives.
#include <gtest/gtest.h>

#include <optional>

#include "AppTeste.h"
#include "Configuracao.h"
#include "Utilitarios.h"
#include "ZIVuIniFile.h"
#include "sPrincipal.h"

using namespace appteste;
using app::TfrmPrincipal;

namespace {

// The scrambling by hand: byte + key byte, key positions 1..50 then 2..50.
std::string CifrarManual(const std::string& bytes, const std::string& chave) {
  std::string r;
  size_t pos = 0;
  for (unsigned char c : bytes) {
    ++pos;
    r += static_cast<char>((c + static_cast<unsigned char>(chave[pos - 1])) % 256);
    if (pos == 50) pos = 1;
  }
  return r;
}

TEST(DecifraSenha, KeyPositionsWrapToTheSecondAndBytesOfTheUpperHalfComeBack) {
  const std::string chave = app::ChaveSenhaPadrao;
  ASSERT_EQ(chave.size(), 50u);
  EXPECT_EQ(app::DecifraSenha(""), "");
  const std::string cinquenta(50, 'a');
  const std::string cinquentaEum(51, 'a');
  for (const auto& clara :
       {cinquenta, cinquentaEum, std::string("Senha#2024"), std::string("\x80\x81\x8D\x9F\xE7", 5)}) {
    const std::string cifrada = CP1252ParaUTF8(CifrarManual(clara, chave));
    EXPECT_EQ(UTF8ParaCP1252(app::DecifraSenha(cifrada)), clara);
  }
  // The 51st character uses key position 2, not 1.
  const std::string c51 = CifrarManual(cinquentaEum, chave);
  EXPECT_EQ(static_cast<unsigned char>(c51[50]), static_cast<unsigned char>('a' + chave[1]) % 256);
  // A different key (the setting) gives a different scrambling.
  std::string cifrada;
  ASSERT_TRUE(app::CifraSenha("1234", cifrada, "outra chave de teste"));
  EXPECT_EQ(app::DecifraSenha(cifrada, "outra chave de teste"), "1234");
  EXPECT_NE(app::DecifraSenha(cifrada), "1234");
}

TEST(DecifraSenha, APasswordTheIniLineCannotHoldIsRefused) {
  std::string cifrada;
  // Chosen so that the first scrambled byte is a blank, which an INI reader trims.
  const std::string chave = app::ChaveSenhaPadrao;
  std::string clara(1, static_cast<char>((32 - static_cast<unsigned char>(chave[0]) + 256) % 256));
  clara += "abc";
  EXPECT_FALSE(app::CifraSenha(CP1252ParaUTF8(clara), cifrada));
  EXPECT_TRUE(app::CifraSenha("abc", cifrada));
}

app::TParametros Parametros(const TEmpresaTeste& e, const std::string& sistema,
                            const std::string& modo = "3") {
  return app::TParametros::DeArgumentos({sistema, e.pasta, "usuario", modo, "1", ""});
}

TEST(Configuracoes, SaveThenReadGivesThePasswordBackAndActivationWritesNothing) {
  for (const std::string sistema : {"1", "2"}) {
    SCOPED_TRACE("sistema " + sistema);
    empresa::TOpcoesEmpresa o = ComPfx();
    o.Sistema = sistema == "1" ? 1 : 2;
    o.Versao = "v1_05_00";
    TEmpresaTeste e(o);
    const auto arquivo = app::TArquivoCertificado::Para(Parametros(e, sistema));
    const std::string antes = teste::LerArquivo(arquivo.Arquivo);
    ASSERT_FALSE(antes.empty()) << arquivo.Arquivo;
    TInterfaceTeste ui;
    TfrmPrincipal f(Parametros(e, sistema), ui);
    f.FormCreate();
    f.FormShow();
    f.FormActivate();
    f.FormActivate();
    EXPECT_EQ(teste::LerArquivo(arquivo.Arquivo), antes);  // reading and showing the tab write nothing
    EXPECT_EQ(f.edtCaminho.Text, o.ArquivoPFX);
    EXPECT_EQ(f.edtSenha.Text, o.SenhaPFX);
    EXPECT_TRUE(f.edtSenha.Password);
    EXPECT_EQ(f.cbVersaoDF.Text(), "v1_05_00");
    auto& cfg = f.ZIVuReinf1.Configuracoes();
    EXPECT_EQ(cfg.Certificados().ArquivoPFX(), o.ArquivoPFX);
    EXPECT_EQ(cfg.Certificados().Senha(), o.SenhaPFX);
    EXPECT_EQ(cfg.Geral().SSLLib(), libOpenSSL);
    EXPECT_EQ(cfg.Geral().VersaoDF, v1_05_00);
    EXPECT_EQ(cfg.WebServices().Ambiente, taHomologacao);

    f.edtSenha.Text = "nova senha ç";
    f.cbVersaoDF.ItemIndex = v1_05_01;
    f.btnSalvarConfigClick();
    ASSERT_EQ(ui.informacoes.back(), "Dados salvos com sucesso!");
    EXPECT_EQ(f.StatusBar.Panels[3], "v1_05_01");
    const std::string depois = teste::LerArquivo(arquivo.Arquivo);
    EXPECT_EQ(depois.find("nova senha"), std::string::npos);  // never stored as typed
    f.edtSenha.Text.clear();
    f.FormActivate();
    EXPECT_EQ(f.edtSenha.Text, "nova senha ç");
    EXPECT_EQ(f.ZIVuReinf1.Configuracoes().Certificados().Senha(), "nova senha ç");
    EXPECT_EQ(f.cbVersaoDF.Text(), "v1_05_01");
  }
}

TEST(Configuracoes, FileRulesOfTheTwoSystemKinds) {
  // TavoeSocial.ini: the section is the exact company path in upper case; the PFX wins over a serial.
  TEmpresaTeste e;
  const auto p = Parametros(e, "1");
  const auto a = app::TArquivoCertificado::Para(p);
  EXPECT_EQ(a.Arquivo, e.raiz.string() + "/eSocial/TavoeSocial.ini");
  EXPECT_EQ(a.Secao, "CERTIFICADO_" + app::MaiusculoAscii(e.pasta));
  std::filesystem::create_directories(e.raiz / "eSocial");
  std::ofstream(a.Arquivo) << "[" << a.Secao << "]\r\nDIRETORIO=" << PastaCertificados()
                           << "/empresa.pfx\r\nNOSERIE=0A1B\r\n[EFD]\r\nVERSAODF=v9_99_99\r\n";
  TInterfaceTeste ui;
  TfrmPrincipal f(p, ui);
  f.FormCreate();
  f.FormShow();
  f.FormActivate();
  EXPECT_EQ(f.ZIVuReinf1.Configuracoes().Geral().SSLLib(), libOpenSSL);
  EXPECT_EQ(f.edtCertDigital.Text, "0A1B");
  // An unknown stored version falls back to 2.1.2, selected in the list.
  EXPECT_EQ(f.cbVersaoDF.Text(), "v2_01_02");
  EXPECT_EQ(f.ZIVuReinf1.Configuracoes().Geral().VersaoDF, v2_01_02);

  // The same company through another path has no settings there.
  const auto outra = app::TParametros::DeArgumentos({"1", e.pasta + "/", "u", "3"});
  EXPECT_NE(app::TArquivoCertificado::Para(outra).Secao, a.Secao);

  // A serial alone selects the store back-end, without PFX or password.
  std::ofstream(a.Arquivo) << "[" << a.Secao << "]\r\nNOSERIE=0A1B\r\n";
  TfrmPrincipal g(p, ui);
  g.FormCreate();
  g.FormShow();
  g.FormActivate();
  auto& cfg = g.ZIVuReinf1.Configuracoes();
  EXPECT_EQ(cfg.Geral().SSLCryptLib(), cryWinCrypt);
  EXPECT_EQ(cfg.Certificados().NumeroSerie(), "0A1B");
  EXPECT_TRUE(cfg.Certificados().ArquivoPFX().empty());
}

// The certificate saved for the first time, on a company whose file holds a version (or none): the
// version written is the one the list shows, which is the stored one, the run's (--versao) or the
// default, never the list's first item.
TEST(Configuracoes, SavingTheFirstCertificateKeepsTheLayoutVersion) {
  struct Caso {
    const char* nome;
    std::string conteudo;  // ConfigTavo.ini before; empty: no file
    std::optional<TVersaoReinf> daExecucao;
    std::string esperada;
  };
  const std::vector<Caso> casos = {
      {"versão gravada", "[EFD]\r\nversaoDF=v1_05_01\r\n", std::nullopt, "v1_05_01"},
      {"versão gravada como 1.4.0", "[EFD]\r\nversaoDF=1.4.0\r\n", std::nullopt, "v1_04_00"},
      {"sem arquivo", "", std::nullopt, "v2_01_02"},
      {"versão desconhecida", "[EFD]\r\nversaoDF=v9_99_99\r\n", std::nullopt, "v2_01_02"},
      {"versão da execução", "[EFD]\r\nversaoDF=v1_05_01\r\n", v2_01_02, "v2_01_02"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    TEmpresaTeste e;  // no certificate configured
    const auto arquivo = app::TArquivoCertificado::Para(Parametros(e, "2", "99"));
    if (!c.conteudo.empty()) teste::GravarArquivo(arquivo.Arquivo, c.conteudo);
    TInterfaceTeste ui;
    TfrmPrincipal f(Parametros(e, "2", "99"), ui);
    f.VersaoDaExecucao = c.daExecucao;
    f.FormCreate();
    f.FormShow();
    f.FormActivate();
    ASSERT_FALSE(f.ConfiguracaoLida());
    EXPECT_EQ(f.cbVersaoDF.Text(), c.esperada);
    f.edtCaminho.Text = teste::Cert("empresa.pfx");
    f.edtSenha.Text = teste::SenhaPFX();
    f.btnSalvarConfigClick();
    ASSERT_EQ(ui.informacoes.back(), "Dados salvos com sucesso!");
    EXPECT_EQ(arquivo.Ler().Versao, c.esperada);
    f.FormActivate();
    ASSERT_TRUE(f.ConfiguracaoLida());
    EXPECT_EQ(f.cbVersaoDF.Text(), c.esperada);
  }
}

TEST(Configuracoes, VersionListFollowsTheLayoutEnumeration) {
  TEmpresaTeste e;
  TInterfaceTeste ui;
  TfrmPrincipal f(Parametros(e, "2"), ui);
  f.FormCreate();
  ASSERT_GE(f.cbVersaoDF.Items.size(), 6u);
  EXPECT_EQ(f.cbVersaoDF.Items[0], "v1_02_00");
  EXPECT_EQ(f.cbVersaoDF.Items[5], "v1_05_01");
  EXPECT_EQ(f.cbVersaoDF.ItemIndex, 0);
}

}  // namespace
