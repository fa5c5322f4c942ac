/*
 * Builds RF_HIST rows for a send and reads or updates that table through dm.Tabela("RF_HIST").
 * LinhaHistorico fills a row from the planned history and the outcome, without touching the table.
 * HistoricoJaGravado looks for the same outcome among the rows already there.
 * ConfirmarFechamentoPorProtocolo rewrites the description of closing rows that hold a given
 * protocol.
 */
#include "HistoricoEnvio.h"

#include "Utilitarios.h"

namespace app {

TLinhaHistorico LinhaHistorico(const THistoricoPlanejado& h, const TResultadoEvento& r, TDateTime quando) {
  TLinhaHistorico l;
  // An unknown TIPO_REG leaves EVENTO and TIPO empty.
  const TEventoHistorico* ev = EventoHistorico(h.TIPO_REG);
  l.TIPO_REG = h.TIPO_REG;
  l.NO_REG = h.NO_REG;
  if (ev) {
    l.EVENTO = std::string(ev->Evento);
    l.TIPO = std::string(ev->Tipo);
  }
  l.REGISTRO = "1";
  l.OPCAO = h.OPCAO;
  l.DATA = FormatDateTime("dd/mm/yyyy", quando);
  l.HORA = FormatDateTime("hh:nn:ss", quando);
  l.MES_REF = h.MES_REF;
  l.PROTOCOLO = r.Protocolo;
  l.COD_RET = r.CodRetorno;
  l.NR_RECIBO = r.Recibo;
  l.NR_ID = r.IdEvento;
  l.DESCRICAO = r.DescRetorno;
  return l;
}

std::string ChaveHistorico(const TResultadoEvento& r) {
  return r.CodRetorno + "|" + r.Recibo;
}

bool HistoricoJaGravado(TsDM& dm, const TLinhaHistorico& l) {
  // Without an event Id no match is attempted, so the row counts as not written.
  if (l.NR_ID.empty()) return false;
  data::TDbfTable& t = dm.Tabela("RF_HIST");
  const int fId = t.FieldIndexOrThrow("NR_ID"), fRecibo = t.FieldIndexOrThrow("NR_RECIBO"),
            fCod = t.FieldIndexOrThrow("COD_RET");
  // Mirrors the receipt fallback of ResultadoSemResposta: with no receipt, the protocol stands in.
  const std::string recibo = l.NR_RECIBO.empty() ? l.PROTOCOLO : l.NR_RECIBO;
  const uint32_t n = t.RecordCount();
  // Scans from the last record backwards; with zero records the loop never runs. Fields are
  // compared trimmed on both sides.
  for (uint32_t i = n; i >= 1; --i) {
    const data::TDbfRecord reg = t.Read(i);
    if (!reg.Deleted() && Aparar(reg.AsString(fId)) == Aparar(l.NR_ID) &&
        Aparar(reg.AsString(fRecibo)) == Aparar(recibo) && Aparar(reg.AsString(fCod)) == Aparar(l.COD_RET))
      return true;
  }
  return false;
}

int ConfirmarFechamentoPorProtocolo(TsDM& dm, const std::string& protocolo) {
  if (Aparar(protocolo).empty()) return 0;
  data::TDbfTable& t = dm.Tabela("RF_HIST");
  const int fTipo = t.FieldIndexOrThrow("TIPO_REG"), fProt = t.FieldIndexOrThrow("PROTOCOLO"),
            fDesc = t.FieldIndexOrThrow("DESCRICAO");
  int n = 0;
  const uint32_t total = t.RecordCount();
  for (uint32_t i = 1; i <= total; ++i) {
    const data::TDbfRecord reg = t.Read(i);
    // IsEmpty is checked before AsInteger so a blank TIPO_REG is skipped. Rows that already hold
    // the text are rewritten and counted again.
    if (reg.Deleted() || reg.IsEmpty(fTipo) || reg.AsInteger(fTipo) != HistoricoFechamento ||
        Aparar(reg.AsString(fProt)) != Aparar(protocolo))
      continue;
    t.Update(i, [&](data::TDbfRecord& r) { r.SetString(fDesc, std::string(TextoFechamentoRealizado)); });
    ++n;
  }
  return n;
}

}  // namespace app
