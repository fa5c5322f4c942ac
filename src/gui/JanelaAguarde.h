// The wait window "Aguarde": one non-modal window shown during long steps, with the message in a large
// font, the program's version and the busy cursor. It is painted before the call that shows it
// returns, so the message is on the screen while the long step runs.
#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace gui {

class TfrmAguarde : public QWidget {
  Q_OBJECT
 public:
  // `pai`: the main window, which the wait window stays above (may be null).
  explicit TfrmAguarde(QWidget* pai = nullptr);
  ~TfrmAguarde() override;
  // Shows the window with the message (replacing the one shown) and paints it at once.
  void Mostrar(const QString& mensagem, bool ativaTimer = true, bool mostraCancelar = false);
  QString Mensagem() const;
  bool CancelaProcesso = false;

 private:
  void Tick();
  QLabel* lblAguarde;
  QProgressBar* progres;
  QPushButton* btnCancelar;
  QLabel* lblVersao;
  QTimer* tmr1;
};

}  // namespace gui
