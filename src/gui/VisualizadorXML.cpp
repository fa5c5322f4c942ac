#include "VisualizadorXML.h"

#include <QFile>
#include <QFontDatabase>
#include <QFutureWatcher>
#include <QPointer>
#include <QTextCursor>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include "FormatacaoXML.h"
#include "RealceXML.h"

namespace gui {

namespace {
// About a screenful of lines per turn of the event loop: the window keeps answering in between.
constexpr qsizetype kTrecho = 64 * 1024;

QString LerFormatado(const QString& arquivo) {
  QFile f(arquivo);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return FormatarXML(f.readAll());
}
}  // namespace

TVisualizadorXML::TVisualizadorXML(QWidget* pai) : QPlainTextEdit(pai) {
  setReadOnly(true);
  setLineWrapMode(QPlainTextEdit::NoWrap);
  setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  setUndoRedoEnabled(false);
  // The colours are made for a light page whatever the skin.
  QPalette p = palette();
  p.setColor(QPalette::Base, Qt::white);
  p.setColor(QPalette::Text, Qt::black);
  setPalette(p);
  realce_ = new TRealceXML(document());
}

void TVisualizadorXML::Abrir(const QString& arquivo) {
  const quint64 geracao = ++geracao_;
  arquivo_ = arquivo;
  carregado_ = false;
  clear();
  texto_.clear();
  posicao_ = 0;
  auto* vigia = new QFutureWatcher<QString>(this);
  connect(vigia, &QFutureWatcher<QString>::finished, this, [this, vigia, geracao] {
    vigia->deleteLater();
    if (geracao != geracao_) return;  // another file was opened meanwhile
    texto_ = vigia->result();
    MostrarTrecho(geracao);
  });
  vigia->setFuture(QtConcurrent::run(LerFormatado, arquivo));
}

void TVisualizadorXML::MostrarTrecho(quint64 geracao) {
  if (geracao != geracao_) return;
  // Cut at a line end so that every line is coloured once, whole.
  qsizetype fim = std::min(posicao_ + kTrecho, texto_.size());
  if (fim < texto_.size()) {
    const qsizetype quebra = texto_.indexOf('\n', fim);
    fim = quebra < 0 ? texto_.size() : quebra + 1;
  }
  const bool primeiro = posicao_ == 0;
  QTextCursor c(document());
  c.movePosition(QTextCursor::End);
  c.insertText(texto_.mid(posicao_, fim - posicao_));
  posicao_ = fim;
  if (primeiro) moveCursor(QTextCursor::Start);  // the view stays at the top while the rest comes in
  if (posicao_ < texto_.size()) {
    QTimer::singleShot(0, this, [this, geracao] { MostrarTrecho(geracao); });
    return;
  }
  texto_.clear();
  carregado_ = true;
  emit Completo();
}

}  // namespace gui
