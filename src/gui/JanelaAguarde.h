// The wait window "Aguarde": one non-modal window shown during long steps, with the message in a large
// font, under it the step the work is at and the time since the window opened, the program's version
// and the busy cursor. It is painted before the call that shows it
// returns, so the message is on the screen while the long step runs.
#pragma once

#include <QElapsedTimer>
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
  // The step under the message ("Lote 1 de 2: consulta 3").
  void Etapa(const QString& etapa);
  bool CancelaProcesso = false;

 private:
  void Tick();
  void MostrarTempo();
  QLabel* lblAguarde;
  QLabel* lblEtapa;
  QLabel* lblTempo;
  QTimer* tmrTempo;
  QElapsedTimer aberta;  // since the window opened
  QProgressBar* progres;
  QPushButton* btnCancelar;
  QLabel* lblVersao;
  QTimer* tmr1;
};

}  // namespace gui
