// Group-level rule of the event writers: a list written with more items than the layout allows
// still has every item written, and one alert line is recorded for it after the items.
#pragma once

#include <string>

#include "pcnGerador.h"

namespace pcnReinfOcorrencias {

// Records "Número de ocorrências maior que o máximo permitido - Máximo <maximo>" with the list's
// group name as TAG when count exceeds maximo.
inline void AlertarMaximo(TGerador& Gerador, int count, int maximo, const std::string& tag,
                          const std::string& descricao) {
  if (count > maximo)
    Gerador.wAlerta("", tag, descricao,
                    "Número de ocorrências maior que o máximo permitido - Máximo " + std::to_string(maximo));
}

}  // namespace pcnReinfOcorrencias
