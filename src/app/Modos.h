// The mode codes the suite passes as argument 4, one row per code: the event the window
// preselects, the history code a send writes, the event table whose receipt it stores and which
// keys must be integers. The table cannot drift from the list of codes: it is looked up by code
// and every code the window knows has exactly one row.
#pragma once

#include <array>
#include <string_view>

#include "pcnConversaoReinf.h"

namespace app {

// The event check boxes, in the order of the window.
enum TCaixaEvento {
  ce1000,
  ce1070,
  ce2010,
  ce2020,
  ce2030,
  ce2040,
  ce2050,
  ce2055,
  ce2060,
  ce2070,
  ce3010,
  ce2098,
  ce2099,
  ce9000,
  ceNenhum
};
inline constexpr int NumCaixasEvento = ce9000 + 1;

struct TModo {
  std::string_view Codigo;
  TCaixaEvento Preseleciona;      // ceNenhum: no box
  int CodigoHistorico;            // TIPO_REG of the history row a send writes; 0: none
  std::string_view TabelaRecibo;  // event table whose NR_RECIBO a send stores; empty: none
  const char* Chave5Inteira;      // what argument 5 names when it must be an integer; null otherwise
  const char* Chave6Inteira;      // the same for argument 6
  bool Desacompanhado;            // 14, 15 and 16 act at once, without the user
};

inline constexpr std::array<TModo, 18> Modos{{
    {"1", ce1000, 150, "", nullptr, nullptr, false},
    {"2", ce1070, 151, "", "cod_reg do processo", nullptr, false},
    {"3", ce2010, 152, "RF_2010N", "NO_REG do registro", nullptr, false},
    {"4", ce2020, 153, "RF_2020N", "NO_REG do registro", nullptr, false},
    {"5", ce2030, 0, "", nullptr, nullptr, false},
    {"6", ce2040, 155, "RF_2040N", "NO_REG do registro", nullptr, false},
    {"7", ce2050, 156, "RF_2050N", "NO_REG do registro", nullptr, false},
    {"8", ce2060, 154, "RF_2060C", "NO_REG do registro", nullptr, false},
    {"9", ce2070, 0, "", nullptr, nullptr, false},
    {"10", ce3010, 0, "", nullptr, nullptr, false},
    {"11", ce2098, 159, "", nullptr, nullptr, false},
    {"12", ce2099, 160, "", nullptr, nullptr, false},
    {"13", ce9000, 0, "", nullptr, nullptr, false},
    {"14", ce2010, 152, "RF_2010N", nullptr, nullptr, true},
    {"15", ce2020, 153, "RF_2020N", nullptr, nullptr, true},
    {"16", ceNenhum, 0, "", nullptr, "COD_REG do histórico", true},
    {"17", ce2055, 157, "RF_2055", "NO_REG do registro", nullptr, false},
    {"99", ceNenhum, 0, "", nullptr, nullptr, false},
}};

// An unknown code behaves as a mode that preselects nothing and is not "99".
inline constexpr TModo ModoDesconhecido{"", ceNenhum, 0, "", nullptr, nullptr, false};

constexpr const TModo& ModoDe(std::string_view codigo) {
  for (const auto& m : Modos)
    if (m.Codigo == codigo) return m;
  return ModoDesconhecido;
}

// The event a mode sends (the history row and the outcome are about it): R-9000 for an exclusion
// and for a mode that preselects no event.
constexpr TTipoEvento TipoDoModo(const TModo& m, bool exclusao) {
  if (exclusao) return teR9000;
  switch (m.Preseleciona) {
    case ce1000:
      return teR1000;
    case ce1070:
      return teR1070;
    case ce2010:
      return teR2010;
    case ce2020:
      return teR2020;
    case ce2040:
      return teR2040;
    case ce2050:
      return teR2050;
    case ce2055:
      return teR2055;
    case ce2060:
      return teR2060;
    case ce2098:
      return teR2098;
    case ce2099:
      return teR2099;
    default:
      return teR9000;
  }
}

}  // namespace app
