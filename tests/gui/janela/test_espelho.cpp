// Every named widget of the main window shows what its control of the window model holds, in every
// mode, after display and activation; the tabs are the model's, in its order.
#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>

#include "JanelaTeste.h"

using namespace janelateste;

namespace {

// fromStdString reads the bytes as UTF-8, so accented model captions compare equal to the widget
// texts.
QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

// Compares the widget of each control with the control; one failure message per difference.
void CompararComModelo(const TJanelaTeste& t) {
  app::TfrmPrincipal& f = *t.f;
  // findChildren searches all descendants, so a duplicated object name anywhere in the window
  // fails here. The first match is still returned, and with no match nullptr is returned, which
  // qobject_cast passes through so that the ASSERT_NE that follows stops this function, not the
  // test.
  auto unico = [&](const app::TControle& c) -> QWidget* {
    const auto achados = t.janela->findChildren<QWidget*>(Q(c.Name));
    EXPECT_EQ(achados.size(), 1) << c.Name;
    return achados.empty() ? nullptr : achados.front();
  };
  // isHidden reads only the widget's own flag, unlike isVisible, which is false on every tab that
  // is not current; this keeps the comparison independent of the active tab.
  auto comum = [&](const app::TControle& c, QWidget* w) {
    EXPECT_EQ(w->isEnabled(), c.Enabled) << c.Name;
    EXPECT_EQ(!w->isHidden(), c.Visible) << c.Name;
  };

  std::vector<app::TCheckBox*> caixas = {
      &f.ckRetificadora,  &f.ckLimparBase, &f.ckevtServTm, &f.ckevtServPr, &f.ckevtAssDespRec,
      &f.ckevtAssDespRep, &f.ckevtComProd, &f.ckevtAquis,  &f.ckevtCPRB,   &f.ckevtPgtos};
  // The event boxes are appended by ordinal, from 0 to NumCaixasEvento - 1, after the named ones.
  for (int i = 0; i < app::NumCaixasEvento; ++i)
    caixas.push_back(&f.Caixa(static_cast<app::TCaixaEvento>(i)));
  for (app::TCheckBox* c : caixas) {
    auto* w = qobject_cast<QCheckBox*>(unico(*c));
    ASSERT_NE(w, nullptr) << c->Name;
    comum(*c, w);
    EXPECT_EQ(w->isChecked(), c->Checked()) << c->Name;
    EXPECT_EQ(w->text(), Q(c->Caption)) << c->Name;
  }
  for (app::TEdit* e : {&f.edtRecibo, &f.edtProtocolo, &f.edtCompFechamento, &f.edtPrimeiraComp,
                        &f.edtCaminho, &f.edtSenha, &f.edtCertDigital}) {
    auto* w = qobject_cast<QLineEdit*>(unico(*e));
    ASSERT_NE(w, nullptr) << e->Name;
    comum(*e, w);
    EXPECT_EQ(w->text(), Q(e->Text)) << e->Name;
    EXPECT_EQ(w->echoMode() == QLineEdit::Password, e->Password) << e->Name;
    // A model MaxLength of 0 or less means no limit, which the widget shows as QLineEdit's default
    // maximum of 32767.
    EXPECT_EQ(w->maxLength(), e->MaxLength > 0 ? e->MaxLength : 32767) << e->Name;
    EXPECT_EQ(w->isReadOnly(), e->ReadOnly) << e->Name;
    if (!e->Caption.empty()) {
      // The caption is the label whose buddy the field is.
      bool achou = false;
      // Only the last label whose buddy is this field decides, and it must carry the caption text
      // and the same hidden flag as the field.
      for (QLabel* l : t.janela->findChildren<QLabel*>())
        if (l->buddy() == w) achou = l->text() == Q(e->Caption) && l->isHidden() == w->isHidden();
      EXPECT_TRUE(achou) << e->Name;
    }
  }
  for (app::TLabel* l : {&f.cxLabel7, &f.cxLabel8, &f.lblCompFechamento, &f.lblPrimeiraComp,
                         &f.lblFormatoPrimeiraComp, &f.lblReabertura, &f.LabelSchemas}) {
    auto* w = qobject_cast<QLabel*>(unico(*l));
    ASSERT_NE(w, nullptr) << l->Name;
    comum(*l, w);
    EXPECT_EQ(w->text(), Q(l->Caption)) << l->Name;
  }
  for (app::TControle* b :
       {&f.btnConsultar, &f.btnEnviar, &f.btnFechar, &f.btnSelecionaCertificado, &f.btnSalvarConfig}) {
    auto* w = qobject_cast<QPushButton*>(unico(*b));
    ASSERT_NE(w, nullptr) << b->Name;
    comum(*b, w);
    EXPECT_EQ(w->text(), Q(b->Caption)) << b->Name;
  }
  auto* grupo = qobject_cast<QGroupBox*>(unico(f.grupoFechamento));
  ASSERT_NE(grupo, nullptr);
  comum(f.grupoFechamento, grupo);
  EXPECT_EQ(grupo->title(), Q(f.grupoFechamento.Caption));

  auto* rg = qobject_cast<QGroupBox*>(unico(f.rgOperacao));
  ASSERT_NE(rg, nullptr);
  comum(f.rgOperacao, rg);
  EXPECT_EQ(rg->title(), Q(f.rgOperacao.Caption));
  const auto radios = rg->findChildren<QRadioButton*>();
  ASSERT_EQ(radios.size(), static_cast<qsizetype>(f.rgOperacao.Items.size()));
  // Radios are matched to Items by position in findChildren order; an ItemIndex of -1 expects none
  // checked, since no i equals it.
  for (int i = 0; i < radios.size(); ++i) {
    EXPECT_EQ(radios[i]->text(), Q(f.rgOperacao.Items[i]));
    EXPECT_EQ(radios[i]->isChecked(), i == f.rgOperacao.ItemIndex);
  }

  auto* versao = qobject_cast<QComboBox*>(unico(f.cbVersaoDF));
  ASSERT_NE(versao, nullptr);
  ASSERT_EQ(versao->count(), static_cast<int>(f.cbVersaoDF.Items.size()));
  for (int i = 0; i < versao->count(); ++i) EXPECT_EQ(versao->itemText(i), Q(f.cbVersaoDF.Items[i]));
  EXPECT_EQ(versao->currentIndex(), f.cbVersaoDF.ItemIndex);

  auto* memo = qobject_cast<QPlainTextEdit*>(unico(f.mmoDados));
  ASSERT_NE(memo, nullptr);
  QStringList linhas;
  // The memo must hold the model's lines joined by LF with no trailing LF; an empty line list
  // gives empty text.
  for (const auto& l : f.mmoDados.Lines()) linhas << Q(l);
  EXPECT_EQ(memo->toPlainText(), linhas.join('\n'));

  auto* paginas = qobject_cast<QTabWidget*>(unico(f.pagePrincipal));
  ASSERT_NE(paginas, nullptr);
  ASSERT_EQ(paginas->count(), static_cast<int>(f.pagePrincipal.Tabs.size()));
  for (int i = 0; i < paginas->count(); ++i) {
    const app::TTabSheet& aba = *f.pagePrincipal.Tabs[i];
    // The page at each index must be the model's sheet of that index, found by object name, so the
    // tab order is the model's.
    EXPECT_EQ(paginas->widget(i)->objectName(), Q(aba.Name));
    EXPECT_EQ(paginas->tabText(i), Q(aba.Caption)) << aba.Name;
    EXPECT_EQ(paginas->isTabVisible(i), aba.TabVisible) << aba.Name;
  }
  // ActivePage is compared as a tab index.
  EXPECT_EQ(paginas->currentIndex(), f.pagePrincipal.ActivePage);

  auto* status = qobject_cast<QStatusBar*>(unico(f.StatusBar));
  ASSERT_NE(status, nullptr);
  // Only the labels directly under the status bar count, and there must be exactly four, one per
  // model panel in order.
  const auto paineis = status->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
  ASSERT_EQ(paineis.size(), 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(paineis[i]->text(), Q(f.StatusBar.Panels[i])) << "painel " << i;
  EXPECT_EQ(t.janela->windowTitle(), Q(f.Caption));
}

TEST(JanelaEspelho, EveryNamedWidgetShowsItsControlInEachMode) {
  struct Caso {
    std::string modo, chave5;
  };
  // Each case builds a fresh window over its own generated company with the recording front end;
  // the listed modes get "1" as the fifth argument.
  for (const auto& c : std::vector<Caso>{{"1", ""},
                                         {"2", "1"},
                                         {"3", "1"},
                                         {"4", "1"},
                                         {"5", ""},
                                         {"6", "1"},
                                         {"7", "1"},
                                         {"8", "1"},
                                         {"9", ""},
                                         {"10", ""},
                                         {"11", ""},
                                         {"12", ""},
                                         {"13", ""},
                                         {"16", ""},
                                         {"17", "1"},
                                         {"99", ""},
                                         {"42", ""}}) {
    // Every failure in this iteration, including those raised inside CompararComModelo, carries
    // the mode.
    SCOPED_TRACE("modo " + c.modo);
    TJanelaTeste t(c.modo, c.chave5);
    // A mode whose window fails to open or ends while opening stops the whole test, leaving the
    // later modes unchecked.
    ASSERT_TRUE(t.Abrir());
    // The message after << is only evaluated when the expectation fails, that is when at least one
    // information was recorded, so front() is never reached on an empty list.
    EXPECT_TRUE(t.uiTeste.informacoes.empty()) << t.uiTeste.informacoes.front();
    CompararComModelo(t);
  }
}

TEST(JanelaEspelho, TabsAndCaptionsAsTheWindowDefinesThem) {
  // Mode 99 shows six of the ten tabs; the hidden ones keep their places in the tab widget, with
  // isTabVisible false.
  TJanelaTeste t("99");
  ASSERT_TRUE(t.Abrir());
  auto* paginas = t.Widget<QTabWidget>("pagePrincipal");
  ASSERT_NE(paginas, nullptr);
  const QStringList esperadas = {"Eventos ",        "Dados do Retorno", "XML de Envio", "XML de Retorno",
                                 "Consulta Status", "Dados da Empresa", "Validações",   "Conferência",
                                 "Fechamento",      "Configurações"};
  QStringList abas, visiveis;
  for (int i = 0; i < paginas->count(); ++i) {
    abas << paginas->tabText(i);
    if (paginas->isTabVisible(i)) visiveis << paginas->tabText(i);
  }
  EXPECT_EQ(abas, esperadas);
  EXPECT_EQ(visiveis, (QStringList{"Eventos ", "Dados do Retorno", "XML de Envio", "XML de Retorno",
                                   "Fechamento", "Configurações"}));
  EXPECT_EQ(t.janela->windowTitle().left(14), "Tavo EFD-REINF");
  EXPECT_EQ(t.Widget<QPushButton>("btnFechar")->toolTip(), "Fecha o formulário atual.");
  EXPECT_TRUE(t.Widget<QCheckBox>("chk2070")->font().strikeOut());
  EXPECT_EQ(t.Widget<QLineEdit>("edtSenha")->echoMode(), QLineEdit::Password);
}

TEST(JanelaEspelho, WhatTheUserChangesReachesTheModel) {
  TJanelaTeste t("99");
  ASSERT_TRUE(t.Abrir());
  // A real click goes through the widget's signals, so the model's checkbox must follow with no
  // explicit copy.
  t.Widget<QCheckBox>("chk2010")->click();
  EXPECT_TRUE(t.f->chk2010.Checked());
  auto* recibo = t.Widget<QLineEdit>("edtRecibo");
  recibo->setFocus();
  // keyClicks sends one key event per character, and the model's Text must hold the whole string
  // right after.
  QTest::keyClicks(recibo, "1-2-3");
  EXPECT_EQ(t.f->edtRecibo.Text, "1-2-3");
  auto* paginas = t.Widget<QTabWidget>("pagePrincipal");
  // Index 9 is the tenth tab, Configurações in the list of the test above, whose sheet the model
  // names cxTabConfig.
  paginas->setCurrentIndex(9);
  EXPECT_EQ(t.f->pagePrincipal.Active()->Name, "cxTabConfig");
  auto* versao = t.Widget<QComboBox>("cbVersaoDF");
  versao->setFocus();
  QTest::keyClick(versao, Qt::Key_End);  // the last version (v2_01_02, the seventh)
  EXPECT_EQ(t.f->cbVersaoDF.ItemIndex, 6);

  // A second window in mode 1 lives alongside the first; index 2 is the third operation radio.
  TJanelaTeste r1("1");  // "Operação:" is open in mode 1
  ASSERT_TRUE(r1.Abrir());
  r1.Widget<QGroupBox>("rgOperacao")->findChildren<QRadioButton*>()[2]->click();
  EXPECT_EQ(r1.f->rgOperacao.ItemIndex, 2);
}

}  // namespace
