// The button kinds of the maker's windows: a kind gives a button its caption, hint and glyph. Only the
// kinds this program's windows use are here; every other button keeps the caption it was designed with.
#pragma once

class QPushButton;

namespace gui {

enum class TKindPersonalizado { eCustom, eFechar, eCancelar };

// Sets caption, hint (tooltip) and glyph of the kind; eCustom leaves the button as it is.
void AplicarTipo(QPushButton& botao, TKindPersonalizado tipo);

}  // namespace gui
