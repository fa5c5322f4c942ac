#include "JanelaAguarde.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include "BotaoTipo.h"
#include "Utilitarios.h"

namespace gui {

TfrmAguarde::TfrmAguarde(QWidget* pai)
    : QWidget(pai, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint) {
  setObjectName("frmAguarde");
  setWindowTitle("Aguarde");
  // Above the main window even when that one is shown or activated later (mode 16 shows it at start);
  // the workflows close it before their messages. It never takes the activation from the main
  // window: showing it is not an activation there.
  setAttribute(Qt::WA_ShowWithoutActivating);
  setFixedSize(700, 131);

  lblAguarde = new QLabel("Aguarde . . . ", this);
  lblAguarde->setObjectName("lblAguarde");
  lblAguarde->setAlignment(Qt::AlignCenter);
  lblAguarde->setWordWrap(true);
  QFont fonte = lblAguarde->font();
  fonte.setPixelSize(33);
  lblAguarde->setFont(fonte);

  progres = new QProgressBar(this);
  progres->setObjectName("progres");
  progres->setRange(0, 100);
  progres->setVisible(false);

  btnCancelar = new QPushButton(this);
  btnCancelar->setObjectName("btnCancelar");
  AplicarTipo(*btnCancelar, TKindPersonalizado::eCancelar);
  btnCancelar->setVisible(false);
  connect(btnCancelar, &QPushButton::clicked, this, [this] { CancelaProcesso = true; });

  lblEtapa = new QLabel(this);
  lblEtapa->setObjectName("lblEtapa");
  lblTempo = new QLabel(this);
  lblTempo->setObjectName("lblTempo");
  lblVersao = new QLabel("Versão: " + QString::fromStdString(app::VersaoPrograma()), this);
  lblVersao->setObjectName("lblVersao");
  lblVersao->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(8, 4, 8, 4);
  layout->addWidget(lblAguarde, 1);
  layout->addWidget(btnCancelar, 0, Qt::AlignHCenter);
  layout->addWidget(progres);
  auto* rodape = new QHBoxLayout;
  rodape->addWidget(lblEtapa, 1);
  rodape->addWidget(lblTempo);
  rodape->addSpacing(16);
  rodape->addWidget(lblVersao);
  layout->addLayout(rodape);

  // The clock says the work goes on, even while one step (a consultation's wait) takes long.
  aberta.start();
  tmrTempo = new QTimer(this);
  tmrTempo->setObjectName("tmrTempo");
  tmrTempo->setInterval(1000);
  connect(tmrTempo, &QTimer::timeout, this, &TfrmAguarde::MostrarTempo);
  tmrTempo->start();
  MostrarTempo();

  tmr1 = new QTimer(this);
  tmr1->setObjectName("tmr1");
  tmr1->setInterval(3000);
  connect(tmr1, &QTimer::timeout, this, &TfrmAguarde::Tick);

  if (const QScreen* tela = QGuiApplication::primaryScreen())
    move(tela->availableGeometry().center() - QPoint(width() / 2, height() / 2));
}

TfrmAguarde::~TfrmAguarde() {
  tmr1->stop();
  tmrTempo->stop();
}

void TfrmAguarde::Etapa(const QString& etapa) {
  lblEtapa->setText(etapa);
}

void TfrmAguarde::MostrarTempo() {
  const qint64 s = aberta.elapsed() / 1000;
  lblTempo->setText(QString("Tempo decorrido: %1:%2").arg(s / 60).arg(s % 60, 2, 10, QChar('0')));
}

QString TfrmAguarde::Mensagem() const {
  return lblAguarde->text();
}

void TfrmAguarde::Mostrar(const QString& mensagem, bool ativaTimer, bool mostraCancelar) {
  if (ativaTimer)
    tmr1->start();
  else
    tmr1->stop();
  lblAguarde->setText(mensagem);
  btnCancelar->setVisible(mostraCancelar);
  show();
  raise();
  // The long step that follows holds the event loop: wait (briefly) for the window system to map the
  // window, then paint it now. User input is left queued for later.
  QElapsedTimer espera;
  espera.start();
  while (!(windowHandle() && windowHandle()->isExposed()) && espera.elapsed() < 2000)
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
  repaint();
}

void TfrmAguarde::Tick() {
  tmr1->stop();
  repaint();
  progres->setValue(progres->value() >= 100 ? 0 : progres->value() + 10);
  tmr1->start();
}

}  // namespace gui
