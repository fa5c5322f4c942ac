/*
 * Maps a button kind to a caption, tooltip and glyph from the current style, then gives each typed
 * button the same 10-point font and a 92 by 46 minimum size.
 */
#include "BotaoTipo.h"

#include <QApplication>
#include <QPushButton>
#include <QStyle>

namespace gui {

void AplicarTipo(QPushButton& botao, TKindPersonalizado tipo) {
  struct Tipo {
    const char* legenda;
    const char* dica;
    QStyle::StandardPixmap glifo;
  };
  Tipo t{};
  switch (tipo) {
    case TKindPersonalizado::eFechar:
      t = {"&Fechar", "Fecha o formulário atual.", QStyle::SP_DialogCloseButton};
      break;
    case TKindPersonalizado::eCancelar:
      t = {"Ca&ncelar", "Cancela a inclusão ou alterações.", QStyle::SP_DialogCancelButton};
      break;
    case TKindPersonalizado::eCustom:
      // eCustom returns before any setter runs, so the button keeps its designed caption, icon,
      // font and size.
      return;
  }
  botao.setText(QString::fromUtf8(t.legenda));
  botao.setToolTip(QString::fromUtf8(t.dica));
  // The glyph comes from the desktop's icon set, left of the caption.
  botao.setIcon(botao.style()->standardIcon(t.glifo, nullptr, &botao));
  QFont fonte = botao.font();
  fonte.setPointSize(10);
  botao.setFont(fonte);
  botao.setMinimumSize(92, 46);
}

}  // namespace gui
