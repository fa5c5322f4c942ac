/*
 * Builds the certificate picker: a read-only, single-row five-column table whose titles and widths
 * come from TGradeCertificados, above Confirm and Cancel buttons. Selecionar fills the table from
 * the grid data, runs the dialog modally and, on acceptance, writes the current row back into
 * LinhaAtual. A double click on a cell accepts just like Confirm.
 */
#include "DialogoCertificados.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

#include "BotaoTipo.h"

namespace gui {

TfrSelecionarCertificado::TfrSelecionarCertificado(QWidget* pai) : QDialog(pai) {
  setObjectName("frSelecionarCertificado");
  setWindowTitle("Selecionar Certificado Digital");
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

  StringGrid1 = new QTableWidget(0, 5, this);
  StringGrid1->setObjectName("StringGrid1");
  StringGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
  StringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
  StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  StringGrid1->verticalHeader()->setVisible(false);
  StringGrid1->horizontalHeader()->setHighlightSections(false);
  StringGrid1->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  StringGrid1->setAlternatingRowColors(true);
  StringGrid1->setWordWrap(false);
  int largura = 0;
  for (int c = 0; c < 5; ++c) {
    StringGrid1->setHorizontalHeaderItem(
        c, new QTableWidgetItem(QString::fromUtf8(app::TGradeCertificados::Titulos[c])));
    StringGrid1->setColumnWidth(c, app::TGradeCertificados::Larguras[c]);
    largura += app::TGradeCertificados::Larguras[c];
  }
  // Room for every column at its width, the frame and a vertical scroll bar when the rows need one.
  StringGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The minimum width is the sum of the column widths plus both frame edges, 8 pixels and one
  // scroll-bar width, reserved whether or not a scroll bar appears.
  StringGrid1->setMinimumWidth(largura + StringGrid1->frameWidth() * 2 + 8 +
                               StringGrid1->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
  connect(StringGrid1, &QTableWidget::cellDoubleClicked, this, &QDialog::accept);

  btnConfirmar = new QPushButton("&Confirmar", this);
  btnConfirmar->setObjectName("btnConfirmar");
  btnConfirmar->setMinimumSize(92, 46);
  btnConfirmar->setDefault(true);
  connect(btnConfirmar, &QPushButton::clicked, this, &QDialog::accept);
  btnFechar = new QPushButton(this);
  btnFechar->setObjectName("btnFechar");
  // The close button takes the eCancelar kind, with caption Ca&ncelar and its tooltip, and it
  // rejects the dialog.
  AplicarTipo(*btnFechar, TKindPersonalizado::eCancelar);
  connect(btnFechar, &QPushButton::clicked, this, &QDialog::reject);

  auto* botoes = new QHBoxLayout;
  botoes->addStretch(1);
  botoes->addWidget(btnConfirmar);
  botoes->addWidget(btnFechar);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(StringGrid1, 1);
  layout->addLayout(botoes);
  // As wide as the columns: the grid shows no empty strip beside its last column.
  resize(minimumSizeHint().width(), 320);
}

void TfrSelecionarCertificado::Preencher(const app::TGradeCertificados& grade) {
  // Rows are rebuilt on each call, and setItem hands each new item to the table, which owns it.
  StringGrid1->setRowCount(static_cast<int>(grade.Linhas.size()));
  for (int r = 0; r < static_cast<int>(grade.Linhas.size()); ++r) {
    const auto& l = grade.Linhas[r];
    const std::string* celulas[5] = {&l.NumeroSerie, &l.RazaoSocial, &l.CNPJ, &l.Validade, &l.Certificadora};
    for (int c = 0; c < 5; ++c)
      StringGrid1->setItem(r, c, new QTableWidgetItem(QString::fromStdString(*celulas[c])));
  }
  // An out-of-range LinhaAtual, such as -1, leaves no row selected.
  if (grade.LinhaAtual >= 0 && grade.LinhaAtual < StringGrid1->rowCount())
    StringGrid1->selectRow(grade.LinhaAtual);
  StringGrid1->setFocus();
}

bool TfrSelecionarCertificado::Selecionar(app::TGradeCertificados& grade) {
  Preencher(grade);
  // Any close other than accept, including Cancel or Escape, returns false and leaves LinhaAtual
  // unchanged.
  if (exec() != QDialog::Accepted) return false;
  // currentRow may be -1 when the dialog is accepted with no row current, and the caller receives
  // that value.
  grade.LinhaAtual = StringGrid1->currentRow();
  return true;
}

}  // namespace gui
