#include "HistoricoConsulta.h"

#include "Utilitarios.h"
#include "sourcing/RegistroTabela.h"

namespace app {

std::optional<TEventoDoRecibo> EventoDoRecibo(TsDM& dm, const std::string& recibo) {
  const std::string procurado = Aparar(recibo);
  if (procurado.empty()) return std::nullopt;
  auto& q = dm.ibqAuxiliar;
  AbrirConsulta(q, " select * from RF_HIST where nr_recibo = ? ", procurado);
  std::optional<TEventoDoRecibo> achado;
  // A receipt is written once per send; should it repeat, the latest row is the one that holds.
  for (q.First(); !q.Eof(); q.Next()) {
    TEventoDoRecibo e;
    e.Evento = Aparar(q.FieldByName("EVENTO").AsString());
    if (!PeriodoAnoMes(q.FieldByName("PERAPUR").AsString(), e.Periodo) &&
        !PeriodoAnoMes(q.FieldByName("MES_REF").AsString(), e.Periodo))
      e.Periodo.clear();
    achado = e;
  }
  q.Close();
  return achado;
}

}  // namespace app
