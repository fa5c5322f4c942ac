// The transmission history RF_HIST, which the suite reads: one row per transmission, with the
// event code of the mode, the answer's protocol, return code, receipt, event Id and description.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "sDM1.h"

namespace app {

// What a row's MES_REF holds.
enum TMesReferencia {
  mrNenhum,         // the table events: none
  mrPeriodoEvento,  // the period of the periodic event sent
  mrFechamento      // the period typed in the closing tab (reopening and closing)
};

struct TEventoHistorico {
  int Codigo;               // TIPO_REG
  std::string_view Evento;  // EVENTO
  std::string_view Tipo;    // TIPO
  TMesReferencia MesRef;
  bool ComRegistro;  // NO_REG holds the key of the event's row
};

inline constexpr int HistoricoFechamento = 160;

inline constexpr std::array<TEventoHistorico, 10> EventosHistorico{{
    {150, "R-1000", "Empresa", mrNenhum, false},
    {151, "R-1070", "Processos", mrNenhum, false},
    {152, "R-2010", "Serviços Tomados", mrPeriodoEvento, false},
    {153, "R-2020", "Serviços Prestados", mrPeriodoEvento, false},
    {154, "R-2060", "Contribuição Previdenciária", mrPeriodoEvento, false},
    {155, "R-2040", "Recursos Repassados Assoc. Desportiva", mrPeriodoEvento, false},
    {156, "R-2050", "Comercialização Produtor Rural/Agroindústria", mrPeriodoEvento, false},
    {157, "R-2055", "Aquisição de produção rural", mrPeriodoEvento, true},
    {159, "R-2098", "Reabertura", mrFechamento, false},
    {HistoricoFechamento, "R-2099", "Fechamento", mrFechamento, false},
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
