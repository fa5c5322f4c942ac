// The keyboard of the main window: the period fields' filter and dash, the seventh character, the
// validation on leaving a field without a focus loop, Enter and the arrows moving in the window's
// order, Escape closing the program.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QTest>

#include "JanelaTeste.h"
#include "Skins.h"

using namespace janelateste;

namespace {

TEST(JanelaTeclado, PeriodFieldAddsTheDashAndKeepsTheSeventhCharacter) {
  struct Caso {
    std::string digitado, campo;
  };
  // Typing goes through the model's filter: letters are refused, the dash comes after the year.
  for (const auto& c : std::vector<Caso>{{"201812", "2018-12"}, {"2a0b1/8", "2018"}, {"2018x", "2018-"}}) {
    SCOPED_TRACE(c.digitado);
    TJanelaTeste t("12");
    ASSERT_TRUE(t.Abrir());
    auto* comp = t.Widget<QLineEdit>("edtCompFechamento");
    ASSERT_TRUE(Esperar([&] { return comp->hasFocus(); }));  // the closing modes start in this field
    QTest::keyClicks(comp, QString::fromStdString(c.digitado));
    Processar();
    EXPECT_EQ(comp->text().toStdString(), c.campo);
    EXPECT_EQ(t.f->edtCompFechamento.Text, c.campo);
    EXPECT_TRUE(t.uiTeste.informacoes.empty());
  }
}

TEST(JanelaTeclado, AFullPeriodPassesTheFocusOnAndIsValidated) {
  TJanelaTeste t("12");
  ASSERT_TRUE(t.Abrir());
  auto* comp = t.Widget<QLineEdit>("edtCompFechamento");
  ASSERT_TRUE(Esperar([&] { return comp->hasFocus(); }));
  QTest::keyClicks(comp, "202108");
  // The seventh character is in; then the field is left, validated, and in mode 12 the focus goes to
  // the first period without movement.
  ASSERT_TRUE(Esperar([&] { return t.Foco() == "edtPrimeiraComp"; }));
  EXPECT_EQ(comp->text(), "2021-08");
  EXPECT_TRUE(t.uiTeste.informacoes.empty());
}

TEST(JanelaTeclado, LeavingAnInvalidPeriodShowsTheMessageOnceAndComesBack) {
  TJanelaTeste t("12", "", /*comCaixasQt=*/true);
  TRespondeCaixas caixas;
  ASSERT_TRUE(t.Abrir());
  auto* comp = t.Widget<QLineEdit>("edtCompFechamento");
  auto* primeira = t.Widget<QLineEdit>("edtPrimeiraComp");
  // The other period field holds a refused value too: moving between the two must not ping-pong.
  primeira->setText("1999-01");
  t.f->edtPrimeiraComp.Text = "1999-01";
  comp->setFocus();
  ASSERT_TRUE(Esperar([&] { return comp->hasFocus(); }));
  QTest::keyClicks(comp, "201813");
  ASSERT_TRUE(Esperar([&] { return !caixas.textos.empty(); }));
  ASSERT_TRUE(Esperar([&] { return comp->hasFocus(); }));
  Processar();
  QTest::qWait(100);
  EXPECT_EQ(caixas.textos, std::vector<std::string>{" Mês inválido! "});
  EXPECT_EQ(comp->text(), "2018-13");
  EXPECT_EQ(comp->selectedText(), "2018-13");
  EXPECT_TRUE(comp->hasFocus());

  // Leaving it for the other refused field by the mouse: one message, for this field only.
  primeira->setFocus(Qt::MouseFocusReason);
  ASSERT_TRUE(Esperar([&] { return caixas.textos.size() == 2; }));
  ASSERT_TRUE(Esperar([&] { return comp->hasFocus(); }));
  QTest::qWait(100);
  Processar();
  EXPECT_EQ(caixas.textos.size(), 2u);
  EXPECT_EQ(caixas.textos.back(), " Mês inválido! ");
  EXPECT_TRUE(comp->hasFocus());

  // A wrong length clears the field; its message carries the line as the model wrote it.
  comp->selectAll();
  QTest::keyClicks(comp, "20");
  primeira->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(Esperar([&] { return caixas.textos.size() == 3; }));
  EXPECT_EQ(caixas.textos.back(), " O período deve ter o formato ANO-MÊS. Ex: (2018-12). ");
  ASSERT_TRUE(Esperar([&] { return comp->hasFocus(); }));
  EXPECT_EQ(comp->text(), "");
}

TEST(JanelaTeclado, EnterAndArrowsMoveInTheWindowsOrder) {
  TJanelaTeste t("99");
  ASSERT_TRUE(t.Abrir());
  t.Widget("chk1000")->setFocus();
  ASSERT_TRUE(Esperar([&] { return t.Foco() == "chk1000"; }));
  // R-2030, R-2070 and R-3010 are disabled and skipped, and so is "Operação:" outside modes 1 and 2.
  const std::vector<std::string> ordem = {
      "chk1070", "chk2010", "chk2020", "chk2040",        "chk2050",   "chk2055",      "chk2060",
      "chk2098", "chk2099", "chk9000", "ckRetificadora", "edtRecibo", "edtProtocolo", "btnConsultar"};
  for (const auto& esperado : ordem) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    Processar();
    EXPECT_EQ(t.Foco(), esperado);
  }
  t.Widget("chk2020")->setFocus();
  Processar();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
  EXPECT_EQ(t.Foco(), "chk2040");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
  EXPECT_EQ(t.Foco(), "chk2010");
  EXPECT_FALSE(t.f->chk2010.Checked());  // moving never checks a box
  EXPECT_TRUE(t.uiTeste.informacoes.empty());

  // Where "Operação:" is open (mode 1), its chosen item is one stop.
  TJanelaTeste r1("1");
  ASSERT_TRUE(r1.Abrir());
  r1.Widget("chk1000")->setFocus();
  ASSERT_TRUE(Esperar([&] { return r1.Foco() == "chk1000"; }));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  Processar();
  auto* item = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->parentWidget()->objectName(), "rgOperacao");
  EXPECT_TRUE(item->isChecked());
  QTest::keyClick(item, Qt::Key_Return);
  Processar();
  EXPECT_EQ(r1.Foco(), "edtProtocolo");
}

// The colour a field shows, well inside its frame and right of its text.
QColor Fundo(QWidget* w) {
  return w->grab().toImage().pixelColor(w->width() - 8, w->height() / 2);
}

TEST(JanelaTeclado, EditFieldsTakeTheFocusColourUnderTheSkin) {
  gui::AplicarSkin(Aplicacao(), "");  // the built-in look styles the fields' frames
  TJanelaTeste t("99");
  ASSERT_TRUE(t.Abrir());
  auto* recibo = t.Widget<QLineEdit>("edtRecibo");
  auto* protocolo = t.Widget<QLineEdit>("edtProtocolo");
  const QColor foco = QApplication::palette().color(QPalette::ToolTipBase);
  recibo->setFocus();
  ASSERT_TRUE(Esperar([&] { return recibo->hasFocus(); }));
  EXPECT_EQ(Fundo(recibo), foco);
  protocolo->setFocus();
  ASSERT_TRUE(Esperar([&] { return protocolo->hasFocus(); }));
  EXPECT_EQ(Fundo(protocolo), foco);
  EXPECT_EQ(Fundo(recibo), QColor(Qt::white));
  Aplicacao().setStyleSheet({});
}

TEST(JanelaTeclado, EscapeEndsTheProgramAndRemovesTheTemporaryFiles) {
  TJanelaTeste t("99");
  ASSERT_TRUE(t.Abrir());
  const auto temporario = std::filesystem::path(t.empresa.pasta) / "DocREINF" / "TEMP" / "REINF_ENVIO.XML";
  std::ofstream(temporario) << "<x/>";
  t.Widget("edtProtocolo")->setFocus();
  Processar();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  EXPECT_TRUE(t.janela->Encerrado());
  EXPECT_EQ(t.codigoFim, 0);
  EXPECT_FALSE(std::filesystem::exists(temporario));
}

}  // namespace
