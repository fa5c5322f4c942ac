/*
 * Reformats an XML document by reading it with a `QXmlStreamReader`, without namespace processing,
 * and passing each token to `TEscritor`. `TEscritor` appends to one `QString` and tracks the
 * depth, whether a start tag is still open (its `>` not yet written) and whether text already sits
 * on the current line. Whitespace-only text is dropped and the writer supplies its own line breaks
 * and indentation. If the reader reports an error, the input is returned decoded as UTF-8,
 * unchanged.
 */
#include "FormatacaoXML.h"

#include <QXmlStreamReader>

namespace gui {

namespace {
// `&` and `<` are always escaped, `>` only in text and `"` only in attributes. For example,
// `a<b>"c"` gives `a&lt;b&gt;"c"` as text and `a&lt;b>&quot;c&quot;` as an attribute.
QString Escapar(QStringView s, bool atributo) {
  QString r;
  r.reserve(s.size());
  for (QChar c : s) {
    if (c == '&')
      r += "&amp;";
    else if (c == '<')
      r += "&lt;";
    else if (c == '>' && !atributo)
      r += "&gt;";
    else if (c == '"' && atributo)
      r += "&quot;";
    else
      r += c;
  }
  return r;
}

// Writes the tokens as they were read (names with their prefixes, the namespace declarations as the
// attributes they are), one element per line; an element holding only text keeps it on its line.
class TEscritor {
 public:
  explicit TEscritor(QString& saida) : s_(saida) {}

  // The start tag is left open so the next token can choose `>` or `/>`. The depth rises after the
  // line's indent is written, so children sit one level deeper.
  void Abrir(const QXmlStreamReader& r) {
    FecharMarca();
    Linha();
    s_ += '<' + r.qualifiedName().toString();
    for (const QXmlStreamAttribute& a : r.attributes())
      s_ += ' ' + a.qualifiedName().toString() + "=\"" + Escapar(a.value(), true) + '"';
    marcaAberta_ = true;
    textoNaLinha_ = false;
    ++nivel_;
  }
  void Texto(const QXmlStreamReader& r) {
    // CDATA is written back as CDATA, unescaped.
    const QString t = r.isCDATA() ? "<![CDATA[" + r.text().toString() + "]]>" : Escapar(r.text(), false);
    // Text right after a start tag stays on its line, as in `<a>x`. Text after a child element
    // starts a new line at the current depth.
    if (marcaAberta_) {
      s_ += '>';
      marcaAberta_ = false;
    } else if (!textoNaLinha_) {
      Linha();
    }
    s_ += t;
    textoNaLinha_ = true;
  }
  // An element with no content becomes `<a/>`. After text, the end tag follows on the same line;
  // after a child, it goes on a new line at the parent's indent, since the depth was lowered
  // first.
  void Fechar(const QXmlStreamReader& r) {
    --nivel_;
    if (marcaAberta_) {
      s_ += "/>";
      marcaAberta_ = false;
    } else {
      if (!textoNaLinha_) Linha();
      s_ += "</" + r.qualifiedName().toString() + '>';
    }
    textoNaLinha_ = false;
  }
  void Bruto(const QString& t) {
    FecharMarca();
    Linha();
    s_ += t;
    textoNaLinha_ = false;
  }
  // The final newline is added only when something was written.
  void Fim() {
    if (!s_.isEmpty()) s_ += '\n';
  }

 private:
  void FecharMarca() {
    if (!marcaAberta_) return;
    s_ += '>';
    marcaAberta_ = false;
  }
  // No newline before the first line, so the output does not start with an empty line.
  void Linha() {
    if (!s_.isEmpty()) s_ += '\n';
    s_ += QString(2 * nivel_, ' ');
  }
  QString& s_;
  int nivel_ = 0;
  bool marcaAberta_ = false;
  bool textoNaLinha_ = false;
};
}  // namespace

QString FormatarXML(const QByteArray& xml) {
  QXmlStreamReader leitor(xml);
  leitor.setNamespaceProcessing(false);
  QString texto;
  // Reserves one and a half times the input size, as room for the added indentation.
  texto.reserve(xml.size() + xml.size() / 2);
  TEscritor e(texto);
  while (!leitor.atEnd()) {
    switch (leitor.readNext()) {
      case QXmlStreamReader::StartDocument: {
        QString d = "<?xml version=\"" + leitor.documentVersion().toString() + '"';
        if (!leitor.documentEncoding().isEmpty())
          d += " encoding=\"" + leitor.documentEncoding().toString() + '"';
        if (leitor.isStandaloneDocument()) d += " standalone=\"yes\"";
        // The declaration is written only when the document gave a version.
        if (!leitor.documentVersion().isEmpty()) e.Bruto(d + "?>");
        break;
      }
      case QXmlStreamReader::StartElement:
        e.Abrir(leitor);
        break;
      case QXmlStreamReader::EndElement:
        e.Fechar(leitor);
        break;
      case QXmlStreamReader::Characters:
        // The blanks between elements are the old layout; the writer makes the new one.
        if (!leitor.isWhitespace()) e.Texto(leitor);
        break;
      case QXmlStreamReader::Comment:
        e.Bruto("<!--" + leitor.text().toString() + "-->");
        break;
      case QXmlStreamReader::ProcessingInstruction:
        e.Bruto("<?" + leitor.processingInstructionTarget().toString() + ' ' +
                leitor.processingInstructionData().toString() + "?>");
        break;
      case QXmlStreamReader::DTD:
        e.Bruto(leitor.text().toString());
        break;
      case QXmlStreamReader::EntityReference:
        e.Bruto('&' + leitor.name().toString() + ';');
        break;
      default:
        break;
    }
  }
  // Any read error, including a premature end, discards the partial output.
  if (leitor.hasError()) return QString::fromUtf8(xml);
  e.Fim();
  return texto;
}

}  // namespace gui
