// Helpers of the window tests: one QApplication on the offscreen platform, the main window over a
// generated company (created, shown and activated as at start), and a responder that answers the
// program's message boxes and keeps their texts.
#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

#include "AppTeste.h"
#include "InterfaceQt.h"
#include "JanelaPrincipal.h"
#include "sPrincipal.h"

namespace janelateste {

// The application of the test process, on the offscreen platform.
inline QApplication& Aplicacao() {
  static QApplication* a = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char nome[] = "gui_janela";
    static char* argv[] = {nome, nullptr};
    return new QApplication(argc, argv);
  }();
  return *a;
}

// Runs the event loop until `pronto` holds (or a generous limit passes); returns `pronto()`.
inline bool Esperar(const std::function<bool()>& pronto, int limiteMs = 20000) {
  QElapsedTimer t;
  t.start();
  while (!pronto() && t.elapsed() < limiteMs) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  return pronto();
}

// Lets the posted work run (queued handlers, automatic skip).
inline void Processar() {
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Answers every message box of the program while it lives: keeps the text and presses OK (or Yes).
class TRespondeCaixas {
 public:
  TRespondeCaixas() {
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      auto* caixa = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!caixa || caixa->property("respondida").toBool()) return;
      caixa->setProperty("respondida", true);
      textos.push_back(caixa->text().toStdString());
      QAbstractButton* b = caixa->button(QMessageBox::Ok);
      if (!b) b = caixa->button(QMessageBox::Yes);
      if (b) b->click();
    });
    timer_.start();
  }
  std::vector<std::string> textos;

 private:
  QTimer timer_;
};

// The main window over a generated company, created, shown and activated as at start. The end of the
// program is recorded instead of leaving the event loop.
struct TJanelaTeste {
  appteste::TEmpresaTeste empresa;
  appteste::TInterfaceTeste uiTeste;
  std::unique_ptr<gui::TInterfaceQt> uiQt;
  std::unique_ptr<app::TfrmPrincipal> f;
  std::unique_ptr<gui::TJanelaPrincipal> janela;
  int codigoFim = -1;

  // `comCaixasQt`: the Qt front end (real message boxes) instead of the recording one.
  // `lab`: the command line's laboratory settings (schemas, service table, CA).
  explicit TJanelaTeste(const std::string& modo, const std::string& chave5 = "", bool comCaixasQt = false,
                        empresa::TOpcoesEmpresa o = appteste::ComPfx(), app::TOpcoesLaboratorio lab = {})
      : empresa(o) {
    Aplicacao();
    if (comCaixasQt) uiQt = std::make_unique<gui::TInterfaceQt>();
    app::TInterfaceUsuario& ui = uiQt ? static_cast<app::TInterfaceUsuario&>(*uiQt) : uiTeste;
    f = std::make_unique<app::TfrmPrincipal>(
        app::TParametros::DeArgumentos({"2", empresa.pasta, "usuario", modo, chave5}), ui, std::move(lab));
    janela = std::make_unique<gui::TJanelaPrincipal>(*f);
    if (uiQt) uiQt->SetJanela(janela.get());
    janela->AoEncerrar = [this](int codigo) { codigoFim = codigo; };
  }
  ~TJanelaTeste() {
    if (uiQt) uiQt->SetJanela(nullptr);
    janela.reset();
  }

  // FormCreate, show and the first activation.
  bool Abrir() {
    if (!janela->Criar()) return false;
    janela->show();
    janela->activateWindow();
    return Esperar([this] { return janela->isActiveWindow() || janela->Encerrado(); }) &&
           !janela->Encerrado();
  }

  template <class W = QWidget>
  W* Widget(const std::string& nome) const {
    return janela->findChild<W*>(QString::fromStdString(nome));
  }
  std::string Foco() const {
    QWidget* w = QApplication::focusWidget();
    return w ? w->objectName().toStdString() : "";
  }
};

}  // namespace janelateste
