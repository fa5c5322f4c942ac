// The program's other windows: the wait window, the certificate list dialog, the message boxes; and
// the main window's guard while a workflow runs.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QWindow>

#include "DialogoCertificados.h"
#include "JanelaAguarde.h"
#include "JanelaTeste.h"
#include "Utilitarios.h"

using namespace janelateste;

namespace {

// TInterfaceQt::Aguarde drives the wait window. A non-empty text opens the window, or retitles the
// open one, and sets the wait cursor. An empty text closes it and restores the cursor. The test
// first calls it empty with nothing open, where it must not touch the cursor.
TEST(JanelaAguarde, ShownPaintedWithTheBusyCursorAndClosed) {
  Aplicacao();
  gui::TInterfaceQt ui;
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  ui.Aguarde("");  // nothing to close: nothing happens, the cursor stays
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);

  ui.Aguarde("Consultando Fechamento");
  gui::TfrmAguarde* w = ui.JanelaAguarde();
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->isVisible());
  EXPECT_TRUE(w->windowHandle()->isExposed());  // on the screen before the long step starts
  EXPECT_EQ(w->windowTitle(), "Aguarde");
  EXPECT_EQ(w->size(), QSize(700, 131));
  EXPECT_FALSE(w->isModal());
  // The window is shown without being activated, so keyboard focus stays with the window that was
  // active.
  EXPECT_TRUE(w->testAttribute(Qt::WA_ShowWithoutActivating));
  EXPECT_EQ(w->findChild<QLabel*>("lblAguarde")->text(), "Consultando Fechamento");
  EXPECT_EQ(w->findChild<QLabel*>("lblAguarde")->font().pixelSize(), 33);
  EXPECT_EQ(w->findChild<QLabel*>("lblVersao")->text(),
            "Versão: " + QString::fromStdString(app::VersaoPrograma()));
  EXPECT_TRUE(w->findChild<QProgressBar*>("progres")->isHidden());
  EXPECT_TRUE(w->findChild<QPushButton*>("btnCancelar")->isHidden());
  // ASSERT rather than EXPECT because the next line dereferences the override cursor.
  ASSERT_NE(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);

  ui.Aguarde("Enviando");  // the same window, another text
  // The same pointer proves that a second call reuses the open window instead of stacking another
  // one.
  EXPECT_EQ(ui.JanelaAguarde(), w);
  EXPECT_EQ(w->Mensagem(), "Enviando");

  ui.Aguarde("");
  // Once the window is closed, JanelaAguarde returns null again.
  EXPECT_EQ(ui.JanelaAguarde(), nullptr);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// SelecionarCertificado runs the dialog modally and blocks. The checks and clicks are therefore
// queued on a 50 ms single-shot timer, parented to the dialog, that fires inside the dialog's own
// loop.
TEST(JanelaCertificados, GridColumnsRowsAndTheChoice) {
  Aplicacao();
  gui::TInterfaceQt ui;
  app::TGradeCertificados grade;
  grade.Linhas = {{"1A2B", "EMPRESA TESTE LTDA", "12345678000195", "31/12/2030", "Tavo Teste AC"},
                  {"3C4D", "OUTRA EMPRESA SA", "98765432000110", "01/06/2029", "Tavo Teste AC"}};
  grade.LinhaAtual = 0;
  auto* d = ui.DialogoCertificados();
  ASSERT_NE(d, nullptr);
  auto* grid = d->findChild<QTableWidget*>("StringGrid1");
  ASSERT_NE(grid, nullptr);

  // Chooses the second row and confirms, from inside the dialog's own loop.
  QTimer::singleShot(50, d, [&] {
    EXPECT_TRUE(d->isModal());
    EXPECT_EQ(d->windowTitle(), "Selecionar Certificado Digital");
    // Titles and widths come from the Titulos and Larguras tables of TGradeCertificados, one entry
    // per column, indexes 0 to 4.
    ASSERT_EQ(grid->columnCount(), 5);
    for (int c = 0; c < 5; ++c) {
      EXPECT_EQ(grid->horizontalHeaderItem(c)->text(),
                QString::fromUtf8(app::TGradeCertificados::Titulos[c]));
      EXPECT_EQ(grid->columnWidth(c), app::TGradeCertificados::Larguras[c]);
    }
    ASSERT_EQ(grid->rowCount(), 2);
    // item(row, column): row 1, column 1 is the second company's name; row 0, column 3 is the
    // first row's expiry date.
    EXPECT_EQ(grid->item(1, 1)->text(), "OUTRA EMPRESA SA");
    EXPECT_EQ(grid->item(0, 3)->text(), "31/12/2030");
    // Selecting row 1 and confirming makes SelecionarCertificado return true and write the chosen
    // row back into grade.LinhaAtual, turning 0 into 1.
    grid->selectRow(1);
    d->findChild<QPushButton*>("btnConfirmar")->click();
  });
  EXPECT_TRUE(ui.SelecionarCertificado(grade));
  EXPECT_EQ(grade.LinhaAtual, 1);

  // The grid shows only the rows of this opening; cancel chooses nothing.
  grade.Linhas.pop_back();
  // The same dialog object opens again. A row count of 1 shows the grid is rebuilt from
  // grade.Linhas on each opening and does not keep the earlier two rows.
  QTimer::singleShot(50, d, [&] {
    EXPECT_EQ(grid->rowCount(), 1);
    auto* cancelar = d->findChild<QPushButton*>("btnFechar");
    EXPECT_EQ(cancelar->text(), "Ca&ncelar");
    EXPECT_EQ(cancelar->toolTip(), "Cancela a inclusão ou alterações.");
    cancelar->click();
  });
  // Cancelling makes SelecionarCertificado return false.
  EXPECT_FALSE(ui.SelecionarCertificado(grade));
}

// TextoCaixa turns each "\r" and each "\r\n" into one "\n", so both break styles give the same box
// text. The space between the two breaks stays.
TEST(JanelaCaixas, ExactTextsWithTheirLineBreaks) {
  EXPECT_EQ(
      gui::TInterfaceQt::TextoCaixa("Favor configurar o tipo de ambiente!\r \rProdução ou homologação."),
      "Favor configurar o tipo de ambiente!\n \nProdução ou homologação.");
  EXPECT_EQ(
      gui::TInterfaceQt::TextoCaixa("Favor selecionar somente uma opção:\r\n \r\nExclusão ou Retificação!"),
      "Favor selecionar somente uma opção:\n \nExclusão ou Retificação!");

  // "Salvar Configurações" through the window: the box, then the activation its closing brings.
  TJanelaTeste t("99", "", /*comCaixasQt=*/true);
  // The box shown by the button is answered asynchronously, so the test waits until caixas.textos
  // holds its text before checking.
  TRespondeCaixas caixas;
  ASSERT_TRUE(t.Abrir());
  t.Widget<QPushButton>("btnSalvarConfig")->click();
  ASSERT_TRUE(Esperar([&] { return !caixas.textos.empty(); }));
  EXPECT_EQ(caixas.textos, std::vector<std::string>{"Dados salvos com sucesso!"});
  // After the save, the fourth status panel shows the saved layout version, and closing the box
  // leaves the window open.
  EXPECT_EQ(t.f->StatusBar.Panels[3], "v1_05_01");
  EXPECT_FALSE(t.janela->Encerrado());
}

// While a TExecucao lives on the form, every click, key and close request is ignored. Once its
// scope ends, close works again.
TEST(JanelaGuarda, WhileAWorkflowRunsTheWindowStartsNothing) {
  TJanelaTeste t("99");
  ASSERT_TRUE(t.Abrir());
  {
    app::TExecucao execucao(*t.f);  // a send in progress
    t.Widget<QPushButton>("btnEnviar")->click();
    t.Widget<QPushButton>("btnConsultar")->click();
    t.Widget<QCheckBox>("chk2010")->click();
    QTest::keyClick(t.Widget("edtProtocolo"), Qt::Key_Escape);
    t.janela->close();
    // Pending events are run so that any queued reaction to the clicks has already happened when
    // the checks run.
    Processar();
    EXPECT_FALSE(t.janela->Encerrado());
    EXPECT_TRUE(t.uiTeste.informacoes.empty());
    EXPECT_FALSE(t.f->chk2010.Checked());
  }
  t.janela->close();
  EXPECT_TRUE(t.janela->Encerrado());
}

}  // namespace
