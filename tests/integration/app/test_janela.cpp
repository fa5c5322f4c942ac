// The window model over a generated company: the control states of each mode after display and
// activation, the identification of the company, the R-9000 / "Retificadora" look-ups and the
// guards of the workflows.
#include <gtest/gtest.h>

#include <set>

#include "AppTeste.h"
#include "MarcasEnvio.h"
#include "Utilitarios.h"
#include "sPrincipal.h"

using namespace appteste;
using app::TfrmPrincipal;

namespace {

// Builds the window's arguments in the order system kind, company folder, user, mode, key 5, key
// 6, although the system kind is the last C++ parameter. It defaults to "2" and both keys default
// to empty, then parses them through TParametros::DeArgumentos.
app::TParametros Parametros(const TEmpresaTeste& e, const std::string& modo, const std::string& c5 = "",
                            const std::string& c6 = "", const std::string& sistema = "2") {
  return app::TParametros::DeArgumentos({sistema, e.pasta, "usuario", modo, c5, c6});
}

// Create, show and activate, as the window does at start; an end of the program is an error here.
void Abrir(TfrmPrincipal& f) {
  f.FormCreate();
  f.FormShow();
  f.FormActivate();
}

// Walks every event box index from 0 up to NumCaixasEvento and collects the names of the checked
// ones. The result is a set, so comparisons with the expected names ignore box order.
std::set<std::string> Marcadas(TfrmPrincipal& f) {
  std::set<std::string> r;
  for (int i = 0; i < app::NumCaixasEvento; ++i)
    if (f.Caixa(static_cast<app::TCaixaEvento>(i)).Checked())
      r.insert(f.Caixa(static_cast<app::TCaixaEvento>(i)).Name);
  return r;
}
// Same walk as Marcadas, but it collects the boxes whose Enabled flag is set.
std::set<std::string> Habilitadas(TfrmPrincipal& f) {
  std::set<std::string> r;
  for (int i = 0; i < app::NumCaixasEvento; ++i)
    if (f.Caixa(static_cast<app::TCaixaEvento>(i)).Enabled)
      r.insert(f.Caixa(static_cast<app::TCaixaEvento>(i)).Name);
  return r;
}
// Collects the names of the tabs of pagePrincipal whose TabVisible is set.
std::set<std::string> AbasVisiveis(TfrmPrincipal& f) {
  std::set<std::string> r;
  for (auto* t : f.pagePrincipal.Tabs)
    if (t->TabVisible) r.insert(t->Name);
  return r;
}

// One row per mode. modo and chave5 go into the arguments. marcadas and habilitadas are the
// expected box names. abaAtiva is the tab expected active. abasOcultas are removed from the six
// names expected visible. operacao is expected on rgOperacao.Enabled, retificadora on both
// ckRetificadora and edtRecibo, and limpar on ckLimparBase.Visible.
struct TCasoModo {
  std::string modo, chave5;
  std::set<std::string> marcadas, habilitadas;
  std::string abaAtiva;
  std::set<std::string> abasOcultas;  // besides the four that are always hidden
  bool operacao, retificadora, limpar;
};

TEST(JanelaModos, EachModeAfterDisplayAndActivation) {
  // The eleven boxes expected enabled in mode 99, where nothing is checked and the clean-base box
  // is shown.
  const std::set<std::string> periodicas = {"chk1000", "chk1070", "chk2010", "chk2020", "chk2040", "chk2050",
                                            "chk2055", "chk2060", "chk2098", "chk2099", "chk9000"};
  // Example: mode "3" with key "1" expects only chk2010 checked, chk2010 and chk9000 enabled,
  // tabFechamento hidden, rgOperacao disabled and rectification enabled. Modes 5, 9 and 10 expect
  // a box checked that is not enabled. Mode 16 checks nothing and opens on tabXMLRetorno. Mode 42,
  // a number outside the others listed, expects the same controls as mode 13 minus the checked
  // box.
  const std::vector<TCasoModo> casos = {
      {"1", "", {"chk1000"}, {"chk1000"}, "tabTabelasIniciais", {"tabFechamento"}, true, false, false},
      {"2", "1", {"chk1070"}, {"chk1070"}, "tabTabelasIniciais", {}, true, false, false},
      {"3",
       "1",
       {"chk2010"},
       {"chk2010", "chk9000"},
       "tabTabelasIniciais",
       {"tabFechamento"},
       false,
       true,
       false},
      {"4",
       "1",
       {"chk2020"},
       {"chk2020", "chk9000"},
       "tabTabelasIniciais",
       {"tabFechamento"},
       false,
       true,
       false},
      {"5", "", {"chk2030"}, {"chk9000"}, "tabTabelasIniciais", {}, false, true, false},
      {"6", "1", {"chk2040"}, {"chk2040", "chk9000"}, "tabTabelasIniciais", {}, false, true, false},
      {"7", "1", {"chk2050"}, {"chk2050", "chk9000"}, "tabTabelasIniciais", {}, false, true, false},
      {"8", "1", {"chk2060"}, {"chk2060", "chk9000"}, "tabTabelasIniciais", {}, false, true, false},
      {"9", "", {"chk2070"}, {"chk9000"}, "tabTabelasIniciais", {}, false, true, false},
      {"10", "", {"chk3010"}, {"chk9000"}, "tabTabelasIniciais", {}, false, true, false},
      {"11",
       "",
       {"chk2098"},
       {"chk2098", "chk9000"},
       "tabFechamento",
       {"tabTabelasIniciais"},
       false,
       true,
       false},
      {"12",
       "",
       {"chk2099"},
       {"chk2099", "chk9000"},
       "tabFechamento",
       {"tabTabelasIniciais"},
       false,
       true,
       false},
      {"13", "", {"chk9000"}, {"chk9000"}, "tabTabelasIniciais", {}, false, true, false},
      {"16", "", {}, {"chk9000"}, "tabXMLRetorno", {"tabTabelasIniciais", "tabXMLEnvio"}, false, true, false},
      {"17", "1", {"chk2055"}, {"chk2055", "chk9000"}, "tabTabelasIniciais", {}, false, true, false},
      {"99", "", {}, periodicas, "tabTabelasIniciais", {}, false, true, true},
      {"42", "", {}, {"chk9000"}, "tabTabelasIniciais", {}, false, true, false},
  };
  // Each case gets its own company and interface, so nothing carries over from one mode to the
  // next.
  for (const auto& c : casos) {
    SCOPED_TRACE("modo " + c.modo);
    TEmpresaTeste e(ComPfx());
    TInterfaceTeste ui;
    // Key 6 stays empty and the system kind stays "2".
    TfrmPrincipal f(Parametros(e, c.modo, c.chave5), ui);
    Abrir(f);
    EXPECT_EQ(Marcadas(f), c.marcadas);
    EXPECT_EQ(Habilitadas(f), c.habilitadas);
    // ASSERT keeps a null active tab from being dereferenced on the next line, at the cost of
    // ending the remaining cases.
    ASSERT_NE(f.pagePrincipal.Active(), nullptr);
    EXPECT_EQ(f.pagePrincipal.Active()->Name, c.abaAtiva);
    // Starts from the six names and erases the hidden ones. For example, mode 11 drops
    // tabTabelasIniciais and leaves five.
    std::set<std::string> visiveis = {"tabTabelasIniciais", "tabDadosRetorno", "tabXMLEnvio",
                                      "tabXMLRetorno",      "tabFechamento",   "cxTabConfig"};
    for (const auto& o : c.abasOcultas) visiveis.erase(o);
    EXPECT_EQ(AbasVisiveis(f), visiveis);
    EXPECT_EQ(f.rgOperacao.Enabled, c.operacao);
    EXPECT_EQ(f.ckRetificadora.Enabled, c.retificadora);
    EXPECT_EQ(f.edtRecibo.Enabled, c.retificadora);
    EXPECT_EQ(f.ckLimparBase.Visible, c.limpar);
    EXPECT_TRUE(f.btnEnviar.Enabled);
    EXPECT_EQ(f.StatusBar.Panels[2], "Ambiente: Homologação");
    // The streamed front() is evaluated only when the expectation fails, that is, only when the
    // list is not empty.
    EXPECT_TRUE(ui.informacoes.empty()) << ui.informacoes.front();
  }
}

TEST(JanelaModos, ReopeningFormAndProductionHideWhatTheyShould) {
  TEmpresaTeste e(ComPfx());
  TInterfaceTeste ui;
  TfrmPrincipal f(Parametros(e, "11"), ui);
  Abrir(f);
  // Mode 11 turns the closing tab into its reopening form: the closing group and the
  // first-competence field are hidden, the reopening label is shown and focus goes to the closing
  // month.
  EXPECT_EQ(f.tabFechamento.Caption, "Reabertura dos Eventos Periódicos");
  EXPECT_FALSE(f.grupoFechamento.Visible);
  EXPECT_FALSE(f.edtPrimeiraComp.Visible);
  EXPECT_FALSE(f.lblPrimeiraComp.Visible);
  EXPECT_TRUE(f.lblReabertura.Visible);
  EXPECT_EQ(f.Foco, "edtCompFechamento");

  auto producao = ComPfx();
  // "P" makes the company a production one; the mode table above runs with the homologation
  // default.
  producao.Reinf = "P";
  TEmpresaTeste p(producao);
  // The same interface is reused. Mode 99 shows ckLimparBase in homologation, but here it must
  // stay hidden.
  TfrmPrincipal livre(Parametros(p, "99"), ui);
  Abrir(livre);
  EXPECT_FALSE(livre.ckLimparBase.Visible);  // never offered in production
  EXPECT_EQ(livre.StatusBar.Panels[2], "Ambiente: Produção");
}

TEST(JanelaSkin, TheUsersSkinNameComesFromTheSettingsFileOfTheSystemKind) {
  TEmpresaTeste e(ComPfx());
  // Writes the settings file under the company root with CRLF lines, holding one key per user in
  // the [SKIN] section.
  std::ofstream(e.raiz / "Velko.;ini") << "[SKIN]\r\nSKIN_maria=Caramel\r\nSKIN_jose=Blue\r\n";
  struct Caso {
    std::string usuario, skin;
  };
  // The padded " maria\t" is expected to find SKIN_maria, so whitespace around the user name is
  // not part of the key. "ana" has no key at all.
  for (const auto& c : std::vector<Caso>{{" maria\t", "Caramel"}, {"jose", ""}, {"ana", ""}}) {
    TInterfaceTeste ui;
    // Only FormCreate runs, so the skin name must already be set after creation.
    TfrmPrincipal f(app::TParametros::DeArgumentos({"2", e.pasta, c.usuario, "3", "1"}), ui);
    f.FormCreate();
    EXPECT_EQ(f.SkinUsuario, c.skin) << c.usuario;
  }
}

TEST(JanelaIdentificacao, SystemKindChoosesTableAndInscription) {
  struct Caso {
    std::string sistema;
    bool cpf;
    std::string tipo, numero;
  };
  // System "1" follows the company's kind: a CPF gives type "2" with 11 digits, otherwise type "1"
  // with 14 digits. System "2" and the empty argument give the CNPJ even for a CPF company.
  for (const auto& c : std::vector<Caso>{{"1", false, "1", "12345678000195"},
                                         {"1", true, "2", "12345678909"},
                                         {"2", true, "1", "12345678000195"},  // DADOSSIS is always a CNPJ
                                         {"", false, "1", "12345678000195"}}) {
    SCOPED_TRACE(c.sistema + (c.cpf ? " cpf" : " cnpj"));
    auto o = ComPfx();
    // Any argument other than "1", the empty one included, builds a company of kind 2.
    o.Sistema = c.sistema == "1" ? 1 : 2;
    o.CPF = c.cpf;
    TEmpresaTeste e(o);
    TInterfaceTeste ui;
    TfrmPrincipal f(Parametros(e, "3", "1", "", c.sistema), ui);
    Abrir(f);
    EXPECT_EQ(f.tipoInsc, c.tipo);
    EXPECT_EQ(f.nroInsc, c.numero);
    EXPECT_EQ(f.UFContribuinte, "MG");
    // The firm panel shows the folder name upper-cased by MaiusculoAscii.
    EXPECT_EQ(f.StatusBar.Panels[1], "Firma: " + app::MaiusculoAscii(e.pasta));
    // The contributor Id configured on the component must equal the inscription number the window
    // chose.
    EXPECT_EQ(f.ZIVuReinf1.Configuracoes().Geral().IdContribuinte, c.numero);
  }
}

TEST(JanelaRecibos, ExclusionAndRectificationLookUpTheRecordOfTheKey) {
  TEmpresaTeste e(ComPfx());
  {
    // The record's receipt, stored as the suite left it.
    app::TsDM dm;
    // The block ends dm's life right after the write, before the window is built.
    dm.Conectar(e.pasta);
    // Record 2 is the same number passed as key 5 below, so the look-ups find this receipt.
    ASSERT_TRUE(app::GravarRecibo(dm, "RF_2010N", 2, "1-2-3"));
  }
  TInterfaceTeste ui;
  TfrmPrincipal f(Parametros(e, "3", "2"), ui);
  Abrir(f);
  // Checking chk9000 runs the look-up that fills the receipt and both periods from record 2.
  f.chk9000.SetChecked(true);
  EXPECT_EQ(f.edtRecibo.Text, "1-2-3");
  EXPECT_EQ(f.MesR9000, "2021-08");
  EXPECT_EQ(f.mesR2010, "2021-08");
  f.edtRecibo.Text = "typed";
  f.chk9000.SetChecked(false);  // unchecking empties the field and refills it
  EXPECT_EQ(f.edtRecibo.Text, "1-2-3");
  f.edtRecibo.Text.clear();
  // "x" is a sentinel: if the rectification look-up touched the period, this value would be
  // replaced.
  f.mesR2010 = "x";
  f.ckRetificadora.SetChecked(true);
  EXPECT_EQ(f.edtRecibo.Text, "1-2-3");
  EXPECT_EQ(f.mesR2010, "x");  // the rectification look-up leaves the periods alone

  // Mode 17 fills the receipt, "Alteração" and "Retificadora" at display.
  {
    app::TsDM dm;
    dm.Conectar(e.pasta);
    // Record 1 of RF_2055 matches the key "1" that mode 17 receives.
    ASSERT_TRUE(app::GravarRecibo(dm, "RF_2055", 1, "9-9-9"));
  }
  TfrmPrincipal m17(Parametros(e, "17", "1"), ui);
  Abrir(m17);
  EXPECT_EQ(m17.edtRecibo.Text, "9-9-9");
  EXPECT_EQ(m17.rgOperacao.ItemIndex, 1);
  EXPECT_TRUE(m17.ckRetificadora.Checked());
  EXPECT_TRUE(m17.cxLabel8.Visible);
  EXPECT_EQ(m17.cxLabel8.Caption, "1");
  // Displaying mode 17 also leaves this text file in the company's DocREINF/TEMP folder.
  EXPECT_TRUE(std::filesystem::exists(e.pasta + "/DocREINF/TEMP/teste2055.txt"));

  // Mode 1 with R-1000 already sent opens on "Alteração".
  {
    app::TsDM dm;
    dm.Conectar(e.pasta);
    ASSERT_TRUE(app::MarcarR1000Enviado(dm));
  }
  TfrmPrincipal m1(Parametros(e, "1"), ui);
  Abrir(m1);
  EXPECT_EQ(m1.rgOperacao.ItemIndex, 1);
}

TEST(JanelaExecucao, ActivationWaitsWhileAWorkflowRunsAndNoWorkflowStartsTwice) {
  TEmpresaTeste e(ComPfx());
  TInterfaceTeste ui;
  TfrmPrincipal f(Parametros(e, "3", "1"), ui);
  Abrir(f);
  // While primeira lives, the window counts a workflow as running, so a second TExecucao must be
  // refused.
  app::TExecucao primeira(f);
  ASSERT_TRUE(primeira.Permitida());
  app::TExecucao segunda(f);
  EXPECT_FALSE(segunda.Permitida());
  f.chk2010.SetChecked(false);
  // With the workflow still running, activation must skip the preselection, so the box stays as
  // the test left it.
  f.FormActivate();  // would preselect R-2010 again if it ran
  EXPECT_FALSE(f.chk2010.Checked());
  f.btnEnviarClick();  // refused: nothing shown
  EXPECT_TRUE(ui.informacoes.empty());
}

TEST(JanelaFechar, ClosingDeletesTheTemporaryXmlFilesAndEnds) {
  TEmpresaTeste e(ComPfx());
  TInterfaceTeste ui;
  TfrmPrincipal f(Parametros(e, "3", "1"), ui);
  Abrir(f);
  const std::string temp = e.pasta + "/DocREINF/TEMP/";
  // One XML file and one non-XML file, to show that closing removes only the former.
  std::ofstream(temp + "REINF_ENVIO.XML") << "x";
  std::ofstream(temp + "nota.txt") << "x";
  try {
    // Closing ends the program by throwing EEncerramento; a normal return reaches FAIL.
    f.btnFecharClick();
    FAIL() << "the program did not end";
  } catch (const app::EEncerramento& fim) {
    EXPECT_EQ(fim.Codigo, 0);
  }
  // Checked after the catch, so the deletion must already have happened before the throw.
  EXPECT_FALSE(std::filesystem::exists(temp + "REINF_ENVIO.XML"));
  EXPECT_TRUE(std::filesystem::exists(temp + "nota.txt"));
}

}  // namespace
