/*
 * Picks a style sheet: the Fusion style, plus a named .qss file from the skin folders, or the
 * built-in Blue sheet.
 */
#include "Skins.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStyleFactory>

#include "PastasRecursos.h"

namespace gui {

namespace {
QString Ler(const QString& arquivo) {
  QFile f(arquivo);
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}
}  // namespace

QStringList PastasSkins() {
  QStringList r;
  for (const std::string& pasta : app::PastasSkinsDoProcesso()) r << QString::fromStdString(pasta);
  return r;
}

QString ArquivoSkin(const std::string& nome) {
  const QString skin = QString::fromStdString(nome).trimmed();
  // The name comes from a settings file and becomes a file name: letters, digits, blanks, "_" and "-".
  static const QRegularExpression simples("^[A-Za-z0-9 _-]{1,64}$");
  // An empty name, "Blue" in any case or a name outside the pattern gives no file, which selects
  // the built-in sheet.
  if (skin.isEmpty() || skin.compare("Blue", Qt::CaseInsensitive) == 0 || !simples.match(skin).hasMatch())
    return {};
  // The first folder, in PastasSkinsDoProcesso order, that holds the file wins.
  for (const QString& pasta : PastasSkins()) {
    const QString arquivo = QDir(pasta).filePath(skin + ".qss");
    if (QFile::exists(arquivo)) return arquivo;
  }
  return {};
}

// Returns the applied file's path, or an empty string when the built-in sheet was used. This
// includes a skin file that is empty or cannot be read.
QString AplicarSkin(QApplication& aplicacao, const std::string& nome) {
  QApplication::setStyle(QStyleFactory::create("Fusion"));
  const QString arquivo = ArquivoSkin(nome);
  const QString folha = arquivo.isEmpty() ? QString() : Ler(arquivo);
  aplicacao.setStyleSheet(folha.isEmpty() ? Ler(":/skins/Blue.qss") : folha);
  return folha.isEmpty() ? QString() : arquivo;
}

}  // namespace gui
