// The main window's keyboard handler: it sees every key of the window's controls before they do.
// Enter moves to the next control (and presses a focused button), Up and Down move to the previous
// and next control outside lists and text areas, a field that reaches its maximum length passes the
// focus on after its last character is in, Escape asks the window to close, and the edit control
// that has the focus takes the focus colour (the system's tooltip background).
#pragma once

#include <QObject>
#include <QPointer>
#include <functional>

class QWidget;

namespace gui {

class TTecladoEnter : public QObject {
  Q_OBJECT
 public:
  // `janela`: the window whose controls are handled; `fechar`: what Escape does.
  TTecladoEnter(QWidget* janela, std::function<void()> fechar);

  bool eventFilter(QObject* alvo, QEvent* evento) override;

 private:
  void FocoMudou(QWidget* antes, QWidget* agora);
  bool Tecla(QWidget* w, int tecla, const QString& texto);
  QWidget* janela_;
  std::function<void()> fechar_;
};

}  // namespace gui
