// The transmission history RF_HIST, which the suite reads: one row per transmission, with the
// event code of the mode, the answer's protocol, return code, receipt, event Id and description.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "sDM1.h"

namespace app {

struct TEventoHistorico {
  int Codigo;               // TIPO_REG
  std::string_view Evento;  // EVENTO
  std::string_view Tipo;    // TIPO
};

inline constexpr std::array<TEventoHistorico, 10> EventosHistorico{{
    {150, "R-1000", "Empresa"},
    {151, "R-1070", "Processos"},
    {152, "R-2010", "Serviços Tomados"},
    {153, "R-2020", "Serviços Prestados"},
    {154, "R-2060", "Contribuição Previdenciária"},
    {155, "R-2040", "Recursos Repassados Assoc. Desportiva"},
    {156, "R-2050", "Comercialização Produtor Rural/Agroindústria"},
    {157, "R-2055", "Aquisição de produção rural"},
    {159, "R-2098", "Reabertura"},
    {160, "R-2099", "Fechamento"},
}};

// Null for a code the table does not hold.
const TEventoHistorico* EventoHistorico(int codigo);

struct TLinhaHistorico {
  int TIPO_REG = 0;
  int NO_REG = 0;
  std::string EVENTO, TIPO, REGISTRO, OPCAO, DATA, HORA, MES_REF, PROTOCOLO, COD_RET, NR_RECIBO, NR_ID,
      VERS_LOTE, DESCRICAO;
};

// Appends one row; COD_REG is the largest live COD_REG + 1 (1 for an empty table), taken under the
// table's append lock so that two programs never write the same key. NR_RECIBO takes PROTOCOLO
// when empty; DESCRICAO "SUCESSO" is written "Enviado com sucesso". Returns the COD_REG written.
int GravarHistorico(TsDM& dm, const TLinhaHistorico& linha);

// The history row of a closing confirmed by consultation: DESCRICAO := "Fechamento realizado com
// sucesso." on the row whose COD_REG is codReg. False, changing nothing, when no row has it.
bool ConfirmarFechamentoHistorico(TsDM& dm, int64_t codReg);

inline constexpr std::string_view TextoFechamentoRealizado = "Fechamento realizado com sucesso.";

}  // namespace app
