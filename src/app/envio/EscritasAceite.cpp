/*
 * Works out which acceptance writes a send still owes and applies them to the company tables.
 * EscritasDevidas pairs each write not marked Feita with an accepted event of its type and that
 * event's receipt, keeping the write's index in the record. AplicarEscrita runs one write through
 * the MarcasEnvio functions and returns the rows it reached. DescreverEscrita and
 * SemLinhaParaEscrita word the report lines for a write that was done or that found no row.
 */
#include "EscritasAceite.h"

#include "MarcasEnvio.h"
#include "Utilitarios.h"

namespace app {

// Writes are matched to events by type only; the first accepted event of that type supplies the
// receipt. Writes whose event was not accepted are left out.
std::vector<TEscritaDevida> EscritasDevidas(const TEnvioRegistrado& envio) {
  std::vector<TEscritaDevida> r;
  for (size_t i = 0; i < envio.Escritas.size(); ++i) {
    const TEscritaAceite& w = envio.Escritas[i];
    if (w.Feita) continue;
    for (const auto& e : envio.Eventos)
      if (e.Tipo == w.Evento && e.Estado == TEstadoEvento::Aceito) {
        r.push_back({i, w, e.Recibo});
        break;
      }
  }
  return r;
}

int AplicarEscrita(TsDM& dm, const TEscritaAceite& w, const std::string& recibo) {
  switch (w.Acao) {
    case TAcaoEscrita::MarcaR1000:
      return MarcarR1000Enviado(dm) ? 1 : 0;
    case TAcaoEscrita::MarcaR1070:
      // A key that is not an integer yields 0 without touching the tables; after TextoInteiro has
      // succeeded, std::stoll cannot fail on it.
      return TextoInteiro(w.Chave) && MarcarR1070Enviado(dm, std::stoll(w.Chave)) ? 1 : 0;
    case TAcaoEscrita::Recibo:
      return TextoInteiro(w.Chave) && GravarRecibo(dm, w.Tabela, std::stoll(w.Chave), recibo) ? 1 : 0;
    case TAcaoEscrita::ReciboPeriodo:
      // Returns the row count given by GravarReciboPeriodo directly, so a period with no rows
      // yields 0.
      return GravarReciboPeriodo(dm, w.Tabela, w.Chave, w.Chave2, recibo);
    case TAcaoEscrita::ExcluirRecibo:
      ExcluirRecibo(dm, w.Tabela, w.Chave);
      return 1;  // rows already cleared by an earlier run count as done
    case TAcaoEscrita::ReciboRetificado:
      GravarReciboRetificado(dm, w.Tabela, w.Chave, recibo);
      return 1;  // rows an earlier run already moved to the new receipt count as done
    case TAcaoEscrita::LimparBase:
      LimparBase(dm);
      return 1;
  }
  // Reached only for a value outside the listed cases.
  return 0;
}

std::string DescreverEscrita(const TEscritaAceite& w, const std::string& recibo) {
  switch (w.Acao) {
    case TAcaoEscrita::MarcaR1000:
      return "ES_1000: CDRF_REG = 1";
    case TAcaoEscrita::MarcaR1070:
      return "RF_PROCJ: CDRF_REG = 1 (COD_REG " + w.Chave + ")";
    case TAcaoEscrita::Recibo:
      return w.Tabela + ": NR_RECIBO = " + recibo + " (NO_REG " + w.Chave + ")";
    case TAcaoEscrita::ReciboPeriodo:
      return w.Tabela + ": NR_RECIBO = " + recibo + " (período " + w.Chave + ", prestador " + w.Chave2 + ")";
    case TAcaoEscrita::ExcluirRecibo:
      return w.Tabela + ": recibo " + w.Chave + " excluído";
    case TAcaoEscrita::ReciboRetificado:
      return w.Tabela + ": NR_RECIBO = " + recibo + " (linhas do recibo retificado " + w.Chave + ")";
    case TAcaoEscrita::LimparBase:
      return "recibos, marcas e histórico apagados";
  }
  return "";
}

std::string SemLinhaParaEscrita(const TEscritaAceite& w, const std::string& recibo) {
  switch (w.Acao) {
    case TAcaoEscrita::MarcaR1000:
      return "ES_1000 não tem registro";
    case TAcaoEscrita::MarcaR1070:
      return "RF_PROCJ não tem o processo cod_reg " + w.Chave;
    case TAcaoEscrita::Recibo:
      return w.Tabela + " não tem registro com NO_REG " + w.Chave + "; recibo " + recibo;
    case TAcaoEscrita::ReciboPeriodo:
      return w.Tabela + " não tem registros do período " + w.Chave + " e prestador " + w.Chave2 +
             "; recibo " + recibo;
    // Covers ExcluirRecibo, ReciboRetificado and LimparBase, which AplicarEscrita always counts as
    // reaching rows.
    default:
      return w.Tabela + ": nenhum registro alterado";
  }
}

}  // namespace app
