/*
 * Colours an XML view line by line with a small state machine. Each line starts in the state the
 * previous line ended in, scans from left to right, and stores its final state for the next line.
 * The constructor sets one character format per kind of token.
 */
#include "RealceXML.h"

namespace gui {

TRealceXML::TRealceXML(QTextDocument* documento) : QSyntaxHighlighter(documento) {
  marca_.setForeground(QColor(0x80, 0x80, 0x80));
  elemento_.setForeground(QColor(0x80, 0x00, 0x00));
  atributo_.setForeground(QColor(0xa0, 0x30, 0x00));
  valor_.setForeground(QColor(0x00, 0x30, 0xc0));
  comentario_.setForeground(QColor(0x40, 0x80, 0x40));
  comentario_.setFontItalic(true);
  cdata_.setForeground(QColor(0x60, 0x60, 0x60));
  declaracao_.setForeground(QColor(0x80, 0x00, 0x80));
}

void TRealceXML::highlightBlock(const QString& linha) {
  const int n = static_cast<int>(linha.size());
  // A block with no stored state (−1), such as the first line, starts as text between tags.
  int estado = previousBlockState() < 0 ? esTexto : previousBlockState();
  int i = 0;
  // Colours from i up to and including the terminator, or to the end of the line when it is
  // absent. The state changes only when the terminator is found. For example, in a comment,
  // "a-->b" colours 0..3, sets i to 4 and returns to text.
  auto ate = [&](const QString& fim, const QTextCharFormat& f, int proximo) {
    const int p = linha.indexOf(fim, i);
    const int fimTrecho = p < 0 ? n : p + static_cast<int>(fim.size());
    setFormat(i, fimTrecho - i, f);
    i = fimTrecho;
    estado = p < 0 ? estado : proximo;
  };
  while (i < n) {
    switch (estado) {
      case esComentario:
        ate("-->", comentario_, esTexto);
        break;
      case esCDATA:
        ate("]]>", cdata_, esTexto);
        break;
      case esValorAspas:
        ate("\"", valor_, esMarca);
        break;
      case esValorApostrofo:
        ate("'", valor_, esMarca);
        break;
      case esMarca: {
        const QChar c = linha[i];
        // The characters "/" and "?" are coloured as markup but keep the tag open; only ">"
        // returns to text.
        if (c == '>' || c == '/' || c == '?') {
          setFormat(i, 1, marca_);
          if (c == '>') estado = esTexto;
          ++i;
        } else if (c == '"' || c == '\'') {
          setFormat(i, 1, valor_);
          estado = c == '"' ? esValorAspas : esValorApostrofo;
          ++i;
        } else if (c == '=') {
          ++i;
        } else {
          int j = i;
          while (j < n && !linha[j].isSpace() && linha[j] != '=' && linha[j] != '>' && linha[j] != '/') ++j;
          // A blank or other stopping character still consumes one position, so the loop always
          // advances.
          if (j == i) ++j;
          setFormat(i, j - i, atributo_);
          i = j;
        }
        break;
      }
      default: {  // text between tags
        const int p = linha.indexOf('<', i);
        if (p < 0) {
          i = n;
          break;
        }
        i = p;
        // "<!--" and "<![CDATA[" are tested before the plain "<!" because both also begin with it.
        if (linha.mid(i, 4) == "<!--") {
          estado = esComentario;
          setFormat(i, 4, comentario_);
          i += 4;
        } else if (linha.mid(i, 9) == "<![CDATA[") {
          estado = esCDATA;
          setFormat(i, 9, cdata_);
          i += 9;
        } else if (linha.mid(i, 2) == "<?" || linha.mid(i, 2) == "<!") {
          const int fim = linha.indexOf('>', i);
          const int f = fim < 0 ? n : fim + 1;
          setFormat(i, f - i, declaracao_);
          i = f;
        } else {
          // Colours "<" or "</" as markup and the name up to a blank, "/" or ">" as the element,
          // then reads attributes.
          int j = i + 1;
          if (j < n && linha[j] == '/') ++j;
          setFormat(i, j - i, marca_);
          int k = j;
          while (k < n && !linha[k].isSpace() && linha[k] != '>' && linha[k] != '/') ++k;
          setFormat(j, k - j, elemento_);
          i = k;
          estado = esMarca;
        }
        break;
      }
    }
  }
  // When this state differs from the one stored before, QSyntaxHighlighter highlights the next
  // line again.
  setCurrentBlockState(estado);
}

}  // namespace gui
