// The look of the windows. The built-in look ("Blue") is compiled into the program; a user's skin is
// a Qt style sheet named after the skin in the skin folder. An empty name, "Blue", a name that is not
// a plain file name or a skin that is not there keep the built-in look.
#pragma once

#include <QString>
#include <QStringList>
#include <string>

class QApplication;

namespace gui {

// The folders searched for "<skin>.qss", in order: TAVO_SKINS_DIR, /Tavo/SKIN (the installation's
// skin folder), the program's "skins" folder, /usr/share/tavo-reinf/skins (app::PastasSkins).
QStringList PastasSkins();
// The style sheet file of the skin; empty when the built-in look applies.
QString ArquivoSkin(const std::string& nome);
// Applies the skin (or the built-in look) to the whole application; returns the file used or empty.
QString AplicarSkin(QApplication& aplicacao, const std::string& nome);

}  // namespace gui
