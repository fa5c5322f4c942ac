// The certificate list dialog "Selecionar Certificado Digital": the grid of the store's certificates
// the model filled, "&Confirmar" (or a double click on a row) and the cancel button. Created once and
// reused for every opening.
#pragma once

#include <QDialog>

#include "InterfaceUsuario.h"

class QPushButton;
class QTableWidget;

namespace gui {

class TfrSelecionarCertificado : public QDialog {
  Q_OBJECT
 public:
  explicit TfrSelecionarCertificado(QWidget* pai = nullptr);
  // Shows the grid's rows; true when confirmed, with grade.LinhaAtual set to the chosen row.
  bool Selecionar(app::TGradeCertificados& grade);
  // The rows and columns as shown (for the window and its tests).
  void Preencher(const app::TGradeCertificados& grade);

 private:
  QTableWidget* StringGrid1;
  QPushButton* btnConfirmar;
  QPushButton* btnFechar;
};

}  // namespace gui
