// The closing inputs: the period fields' keyboard filter and their validation on leaving, and the
// closing declarations prefilled from the history of the period.
#include <gtest/gtest.h>

#include "AppTeste.h"
#include "Historico.h"
#include "sPrincipal.h"

using namespace appteste;
using app::TfrmPrincipal;

namespace {

// Opens a window on a company with a PFX in the given mode, default 12, running FormCreate,
// FormShow and FormActivate in that order, as the window's own start does.
struct TJanelaFechamento {
  TEmpresaTeste e;
  TInterfaceTeste ui;
  TfrmPrincipal f;
  explicit TJanelaFechamento(const std::string& modo = "12")
      : e(ComPfx()), f(app::TParametros::DeArgumentos({"2", e.pasta, "u", modo}), ui) {
    f.FormCreate();
    f.FormShow();
    f.FormActivate();
  }
  // Types key by key through the filter, as the field would.
  std::string Digitar(const std::string& teclas) {
    // The handler may rewrite the key, with 0 meaning swallowed, and may itself put the dash into
    // Text. Backspace (8) removes a character, Enter (13) and Esc (27) add nothing, and anything
    // else is appended up to 7 characters, the length of AAAA-MM.
    for (char c : teclas) {
      char k = c;
      f.edtCompFechamentoKeyPress(k);
      if (k == 8 && !f.edtCompFechamento.Text.empty())
        f.edtCompFechamento.Text.pop_back();
      else if (k != 0 && k != 8 && k != 13 && k != 27 && f.edtCompFechamento.Text.size() < 7)
        f.edtCompFechamento.Text += k;
    }
    return f.edtCompFechamento.Text;
  }
};

TEST(FechamentoTeclado, FilterAndAutomaticDash) {
  struct Caso {
    std::string teclas, texto;
  };
  // Only the first 7 characters are compared. With "2018-12" the handler adds a dash after 2018
  // and the typed dash is kept too, giving "2018--1" once the cap is reached, which matches
  // "2018--12" cut to 7.
  for (const auto& c : std::vector<Caso>{{"201812", "2018-12"},
                                         {"2018-12", "2018--12"},  // the dash is added, the typed one kept
                                         {"20a18b12", "2018-12"},
                                         {"2018\b", "201"},  // Backspace after 4 characters adds no dash
                                         {"2018/12", "2018-12"},
                                         {"1999 12x", "1999-12"}}) {
    SCOPED_TRACE(c.teclas);
    TJanelaFechamento j;
    EXPECT_EQ(j.Digitar(c.teclas).substr(0, 7), c.texto.substr(0, 7));
  }
}

TEST(FechamentoValidacao, MessagesOnLeavingTheField) {
  const std::string formato = " O período deve ter o formato ANO-MÊS. Ex: (2018-12). ";
  struct Caso {
    std::string texto, mensagem, depois;
    bool selecionado;
  };
  // An empty field is accepted. A wrong shape shows the format message, clears the field and
  // selects nothing, while a bad year or month keeps the text and selects it all; 1999 and 2201
  // both fail the year check.
  for (const auto& c : std::vector<Caso>{{"2018-12", "", "2018-12", false},
                                         {"", "", "", false},
                                         {"2018-1", formato, "", false},
                                         {"2018/12", formato, "", false},
                                         {"1999-12", " Ano inválido! ", "1999-12", true},
                                         {"2201-01", " Ano inválido! ", "2201-01", true},
                                         {"20a8-12", " Ano inválido! ", "20a8-12", true},
                                         {"2018-13", " Mês inválido! ", "2018-13", true},
                                         {"2018-00", " Mês inválido! ", "2018-00", true},
                                         {"2018-1x", " Mês inválido! ", "2018-1x", true}}) {
    SCOPED_TRACE(c.texto);
    TJanelaFechamento j;
    j.f.edtCompFechamento.Text = c.texto;
    // True on acceptance, and then focus moves on to edtPrimeiraComp; otherwise focus stays in the
    // field.
    const bool ok = j.f.edtCompFechamentoExit();
    EXPECT_EQ(ok, c.mensagem.empty());
    EXPECT_EQ(j.ui.informacoes.empty() ? "" : j.ui.informacoes.back(), c.mensagem);
    EXPECT_EQ(j.f.edtCompFechamento.Text, c.depois);
    EXPECT_EQ(j.f.edtCompFechamento.SelectAll, c.selecionado);
    EXPECT_EQ(j.f.Foco, ok ? "edtPrimeiraComp" : "edtCompFechamento");
    // The first period without movement: empty is accepted, the same rules otherwise.
    j.ui.informacoes.clear();
    j.f.edtPrimeiraComp.Text = c.texto;
    EXPECT_EQ(j.f.edtPrimeiraCompExit(), c.mensagem.empty());
    EXPECT_EQ(j.ui.informacoes.empty() ? "" : j.ui.informacoes.back(), c.mensagem);
  }
}

TEST(FechamentoDeclaracoes, PrefilledFromTheHistoryOfThePeriodInModeTwelve) {
  TJanelaFechamento j;
  // Three rows in 2021-08 and one in 2021-07; the July row must not check its box, and ServPr is
  // unchecked first to show that.
  for (int tipo : {152, 154, 157}) {
    app::TLinhaHistorico l;
    l.TIPO_REG = tipo;
    l.MES_REF = "2021-08";
    app::GravarHistorico(j.f.DM, l);
  }
  app::TLinhaHistorico outro;
  outro.TIPO_REG = 153;
  outro.MES_REF = "2021-07";
  app::GravarHistorico(j.f.DM, outro);
  j.f.ckevtServPr.SetChecked(false);
  j.f.ckevtComProd.SetChecked(true);  // only checked, never unchecked
  j.f.edtCompFechamento.Text = "2021-08";
  // Leaving the field with a valid period in mode 12 is what triggers the prefill from the
  // history.
  ASSERT_TRUE(j.f.edtCompFechamentoExit());
  EXPECT_TRUE(j.f.ckevtServTm.Checked());
  EXPECT_TRUE(j.f.ckevtCPRB.Checked());
  EXPECT_FALSE(j.f.ckevtServPr.Checked());
  EXPECT_FALSE(j.f.ckevtAquis.Checked());  // R-2055 is not prefilled
  EXPECT_TRUE(j.f.ckevtComProd.Checked());

  // A second company and window in mode 11, with the same period.
  TJanelaFechamento reabertura("11");
  reabertura.f.edtCompFechamento.Text = "2021-08";
  ASSERT_TRUE(reabertura.f.edtCompFechamentoExit());
  EXPECT_EQ(reabertura.f.Foco, "edtCompFechamento");  // no move and no look-up outside mode 12
}

}  // namespace
