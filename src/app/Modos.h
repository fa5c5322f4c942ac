// The mode codes the suite passes as argument 4, one row per code: what the mode is for, the event
// the window preselects, the history code a send writes and which keys must be integers; the
// table whose receipt a send stores follows from the event (TabelasEmpresa.h). The table cannot drift from
// the list of codes: it is looked up by code and every code the window knows has exactly one row.
#pragma once

#include <array>
#include <string_view>

#include "TabelasEmpresa.h"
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

// What a mode is for, beyond the event it preselects.
enum TPapelModo {
  pmEvento,          // one event of the boxes, sent by the user ("&Enviar")
  pmReabertura,      // 11: the reopening form of the closing tab (R-2098)
  pmFechamento,      // 12: the closing (R-2099), its protocol consulted after the send
  pmEnvioDoPeriodo,  // 14, 15: unattended send of a period and provider, the period's rows take the receipt
  pmConsultaProtocolo,  // 16: unattended consultation of a closing's protocol
  pmLivre               // 99: every box open, nothing preselected
};

struct TModo {
  std::string_view Codigo;
  TPapelModo Papel;
  TCaixaEvento Preseleciona;  // ceNenhum: no box
  int CodigoHistorico;        // TIPO_REG of the history row a send writes; 0: none
  const char* Chave5Inteira;  // what argument 5 names when it must be an integer; null otherwise
  const char* Chave6Inteira;  // the same for argument 6
  bool SemAbaFechamento;      // the closing tab is hidden

  // 14, 15 and 16 act at once, without the user.
  constexpr bool Desacompanhado() const { return Papel == pmEnvioDoPeriodo || Papel == pmConsultaProtocolo; }
};

inline constexpr std::array<TModo, 18> Modos{{
    {"1", pmEvento, ce1000, 150, nullptr, nullptr, true},
    {"2", pmEvento, ce1070, 151, "cod_reg do processo", nullptr, false},
    {"3", pmEvento, ce2010, 152, "NO_REG do registro", nullptr, true},
    {"4", pmEvento, ce2020, 153, "NO_REG do registro", nullptr, true},
    {"5", pmEvento, ce2030, 0, nullptr, nullptr, false},
    {"6", pmEvento, ce2040, 155, "NO_REG do registro", nullptr, false},
    {"7", pmEvento, ce2050, 156, "NO_REG do registro", nullptr, false},
    {"8", pmEvento, ce2060, 154, "NO_REG do registro", nullptr, false},
    {"9", pmEvento, ce2070, 0, nullptr, nullptr, false},
    {"10", pmEvento, ce3010, 0, nullptr, nullptr, false},
    {"11", pmReabertura, ce2098, 159, nullptr, nullptr, false},
    {"12", pmFechamento, ce2099, 160, nullptr, nullptr, false},
    {"13", pmEvento, ce9000, 0, nullptr, nullptr, false},
    {"14", pmEnvioDoPeriodo, ce2010, 152, nullptr, nullptr, false},
    {"15", pmEnvioDoPeriodo, ce2020, 153, nullptr, nullptr, false},
    {"16", pmConsultaProtocolo, ceNenhum, 0, nullptr, "COD_REG do histórico", false},
    {"17", pmEvento, ce2055, 157, "NO_REG do registro", nullptr, false},
    {"99", pmLivre, ceNenhum, 0, nullptr, nullptr, false},
}};

// An unknown code behaves as a mode that preselects nothing and is not "99".
inline constexpr TModo ModoDesconhecido{"", pmEvento, ceNenhum, 0, nullptr, nullptr, false};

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

// The event table whose NR_RECIBO a send of the mode stores; empty: none (table events keep a mark).
constexpr std::string_view TabelaRecibo(const TModo& m) {
  return m.Preseleciona == ceNenhum ? std::string_view{} : TabelaReciboDoEvento(TipoDoModo(m, false));
}

}  // namespace app
