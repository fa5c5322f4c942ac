// The warning a production send in an old layout gets: since October 2025 the service receives in
// production only layout 2.1.x, over its REST interface; 1.x stays selectable for restricted
// production and old periods.
#pragma once

#include <string>
#include <vector>

#include "pcnConversaoReinf.h"

namespace app {

// The lines "Dados do Retorno" shows before a send in this layout and environment; none for a 2.x
// layout or outside production.
std::vector<std::string> AvisoLeiauteProducao(TVersaoReinf versao, bool producao);

}  // namespace app
