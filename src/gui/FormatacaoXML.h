// The text an XML view shows: the document indented two blanks per level, one element or text per
// line, prefixes, namespaces, CDATA and comments kept. Nothing is fetched or expanded from outside
// (no DTD, no external entity). A document that is not well-formed is shown as it is.
#pragma once

#include <QByteArray>
#include <QString>

namespace gui {

QString FormatarXML(const QByteArray& xml);

}  // namespace gui
