// The company tables a send writes back into, one row each: the event whose acceptance writes there,
// the field that names a row, and the field that takes the receipt or the sent mark. The marks, the
// receipts, the modes and the clean base all read their names here.
#pragma once

#include <array>
#include <string_view>

#include "pcnConversaoReinf.h"

namespace app {

inline constexpr std::string_view CampoRecibo = "NR_RECIBO";
inline constexpr std::string_view CampoMarca = "CDRF_REG";  // "1" once the table event was accepted

struct TTabelaEmpresa {
  std::string_view Nome;
  TTipoEvento Evento;
  std::string_view Chave;  // the integer key a send names its row by; empty: the table's first row
  bool ComRecibo;          // the row keeps its event's receipt (NR_RECIBO); otherwise the sent mark
  // A field cleared when the receipt is written (the suite sets it on a row changed after a send).
  std::string_view AlteradoAposEnvio;
};

inline constexpr std::array<TTabelaEmpresa, 8> TabelasEmpresa{{
    {"ES_1000", teR1000, "", false, ""},
    {"RF_PROCJ", teR1070, "COD_REG", false, ""},
    {"RF_2010N", teR2010, "NO_REG", true, ""},
    {"RF_2020N", teR2020, "NO_REG", true, ""},
    {"RF_2040N", teR2040, "NO_REG", true, ""},
    {"RF_2050N", teR2050, "NO_REG", true, ""},
    {"RF_2055", teR2055, "NO_REG", true, "ALTERADO"},
    {"RF_2060C", teR2060, "NO_REG", true, ""},
}};

// The table of an event; null when it writes into none.
constexpr const TTabelaEmpresa* TabelaDoEvento(TTipoEvento t) {
  for (const auto& tabela : TabelasEmpresa)
    if (tabela.Evento == t) return &tabela;
  return nullptr;
}

// The table by name (letter case as written here); null when it is not one of them.
constexpr const TTabelaEmpresa* TabelaEmpresa(std::string_view nome) {
  for (const auto& tabela : TabelasEmpresa)
    if (tabela.Nome == nome) return &tabela;
  return nullptr;
}

// The event's table when it keeps receipts; empty otherwise.
constexpr std::string_view TabelaReciboDoEvento(TTipoEvento t) {
  const TTabelaEmpresa* tabela = TabelaDoEvento(t);
  return tabela && tabela->ComRecibo ? tabela->Nome : std::string_view{};
}

}  // namespace app
