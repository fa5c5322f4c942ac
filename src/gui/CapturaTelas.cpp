/*
 * Starts a private QApplication named after the program, shows the main window through a session,
 * and waits for it to become active and for both XML views to load before grabbing one window or
 * the whole screen into a PNG. Meanwhile a 200 ms timer grabs and answers each modal message box.
 * Every wait is a polled event loop with a time limit, so a slow window delays the grab instead of
 * hanging the run.
 */
#include "CapturaTelas.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>
#include <QWindow>
#include <iostream>

#include "DialogoCertificados.h"
#include "JanelaAguarde.h"
#include "SessaoJanela.h"
#include "VisualizadorXML.h"

namespace gui {

namespace {
// Busy-waits while still handling events, so timers, painting and queued work keep running during
// the pause.
void Esperar(int ms) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Grabs what the screen shows of the window (its frame included when there is one).
bool Gravar(QWidget* w, const QString& arquivo) {
  w->raise();
  QElapsedTimer t;
  t.start();
  // Polls for up to 5 seconds until the window is mapped, exposed and its frame is wider than 10
  // pixels; on timeout the grab goes ahead anyway.
  while (!(w->windowHandle() && w->windowHandle()->isExposed() && w->frameGeometry().width() > 10) &&
         t.elapsed() < 5000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  w->repaint();
  Esperar(300);
  QScreen* tela = w->screen();
  const QRect r = w->frameGeometry();
  // Window id 0 grabs the whole screen, so the rectangle is cut at the frame geometry and anything
  // covering the window ends up in the picture.
  const QPixmap imagem = tela->grabWindow(0, r.x(), r.y(), r.width(), r.height());
  return imagem.save(arquivo, "PNG");
}

bool GravarTela(const QString& arquivo) {
  Esperar(300);
  return QGuiApplication::primaryScreen()->grabWindow(0).save(arquivo, "PNG");
}
}  // namespace

int CapturarJanela(const TOpcoesCaptura& captura, const app::TOpcoesLinha& opcoes, const char* programa) {
  int argc = 1;
  char* argv[] = {const_cast<char*>(programa), nullptr};
  QApplication aplicacao(argc, argv);
  TSessaoJanela sessao(aplicacao, opcoes);
  const QString saida = QString::fromStdString(captura.Saida);
  int caixas = 0;
  // Answers the program's boxes, each grabbed first.
  QTimer respostas;
  QObject::connect(&respostas, &QTimer::timeout, [&] {
    auto* caixa = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    // The property marks a box already handled, so later ticks do not grab it again while it
    // closes.
    if (!caixa || caixa->property("capturada").toBool()) return;
    caixa->setProperty("capturada", true);
    QString nome = saida;
    // For example, an output of tela.png gives tela-caixa1.png for the first box; every ".png" in
    // the path is replaced.
    nome.replace(".png", QString("-caixa%1.png").arg(++caixas));
    Gravar(caixa, nome);
    std::cout << "caixa: " << caixa->text().toStdString() << " -> " << nome.toStdString() << std::endl;
    QAbstractButton* b = caixa->button(QMessageBox::Ok);
    if (!b) b = caixa->button(QMessageBox::Yes);
    if (b) b->click();
  });
  respostas.start(200);

  if (!sessao.Criar()) return 1;
  sessao.janela.AoEncerrar = [](int) {};
  sessao.janela.show();
  sessao.janela.activateWindow();
  QElapsedTimer t;
  t.start();
  while (!sessao.janela.isActiveWindow() && t.elapsed() < 10000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  Esperar(500);
  // The XML views finish coming in.
  while (!(sessao.janela.XMLEnvio()->Carregado() && sessao.janela.XMLRetorno()->Carregado()) &&
         t.elapsed() < 60000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  // If the window reports it ended during start-up, no grab is made and its exit code is printed.
  if (sessao.janela.Encerrado()) {
    std::cerr << "o programa terminou com o código " << sessao.janela.CodigoSaida() << std::endl;
    return 1;
  }

  if (!captura.XMLRetorno.empty()) {
    sessao.ui.MostrarXML(app::TNavegadorXML::Retorno, captura.XMLRetorno);
    // Uses the same timer t, so this limit counts from the first show, not from this load.
    while (!sessao.janela.XMLRetorno()->Carregado() && t.elapsed() < 120000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  auto* paginas = sessao.janela.findChild<QTabWidget*>("pagePrincipal");
  auto ativar = [paginas](const std::string& aba) {
    for (int i = 0; paginas && i < paginas->count(); ++i)
      if (paginas->widget(i)->objectName().toStdString() == aba) paginas->setCurrentIndex(i);
  };
  if (!captura.Aba.empty()) ativar(captura.Aba);
  if (!captura.Foco.empty())
    if (auto* w = sessao.janela.findChild<QWidget*>(QString::fromStdString(captura.Foco))) w->setFocus();
  Esperar(300);

  bool ok = false;
  if (captura.Certificados) {
    // The dialog runs its own loop: it is grabbed from inside and then closed.
    QTimer::singleShot(1500, [&] {
      if (auto* d = sessao.ui.DialogoCertificados(); d && d->isVisible()) {
        ok = Gravar(d, saida);
        d->reject();
      }
    });
    sessao.janela.Encaminhar([&] { sessao.f.edtCertDigitalPropertiesButtonClick(); });
  } else if (captura.Aguarde) {
    ok = sessao.ui.JanelaAguarde() && GravarTela(saida);
  } else {
    ok = Gravar(&sessao.janela, saida);
    for (const auto& [aba, arquivo] : captura.Outras) {
      ativar(aba);
      // The "&& ok" keeps one failed grab from being hidden by later successful ones.
      ok = Gravar(&sessao.janela, QString::fromStdString(arquivo)) && ok;
      std::cout << "gravada: " << arquivo << std::endl;
    }
  }
  std::cout << (ok ? "gravada: " : "falhou: ") << captura.Saida << std::endl;
  return ok ? 0 : 1;
}

}  // namespace gui
