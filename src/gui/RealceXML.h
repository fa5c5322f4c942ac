// Syntax colours of an XML view: markup, element names, attribute names and values, comments, CDATA
// and the XML declaration. Each line is coloured on its own, carrying over only whether it ends
// inside a comment, a tag or a CDATA section, so a long document is coloured as it is shown.
#pragma once

#include <QSyntaxHighlighter>
#include <QTextCharFormat>

namespace gui {

class TRealceXML : public QSyntaxHighlighter {
  Q_OBJECT
 public:
  explicit TRealceXML(QTextDocument* documento);

  enum TEstado { esTexto = 0, esComentario, esMarca, esValorAspas, esValorApostrofo, esCDATA };

 protected:
  void highlightBlock(const QString& linha) override;

 private:
  QTextCharFormat marca_, elemento_, atributo_, valor_, comentario_, cdata_, declaracao_;
};

}  // namespace gui
