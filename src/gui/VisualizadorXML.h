// A read-only view of an XML file: indented and coloured. The file is read and indented on a worker
// thread and then shown a slice at a time from the event loop, so a large answer (a batch of a
// hundred events) never holds the window up; opening another file drops the one still loading.
#pragma once

#include <QPlainTextEdit>

namespace gui {

class TRealceXML;

class TVisualizadorXML : public QPlainTextEdit {
  Q_OBJECT
 public:
  explicit TVisualizadorXML(QWidget* pai = nullptr);
  // Starts showing the file; returns at once. An empty or unreadable file shows nothing.
  void Abrir(const QString& arquivo);
  // True once the last file opened is completely shown.
  bool Carregado() const { return carregado_; }
  QString Arquivo() const { return arquivo_; }

 signals:
  void Completo();

 private:
  void MostrarTrecho(quint64 geracao);
  TRealceXML* realce_;
  QString arquivo_;
  QString texto_;          // the indented document being shown
  qsizetype posicao_ = 0;  // how much of it is in the view
  quint64 geracao_ = 0;    // which opening the pending work belongs to
  bool carregado_ = true;
};

}  // namespace gui
