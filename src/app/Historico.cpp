/*
 * Appends and updates rows of the history table RF_HIST and maps a history code to its row of
 * EventosHistorico. GravarHistorico computes the new COD_REG inside the append callback, so the
 * scan for the largest key and the write happen together. ConfirmarFechamentoHistorico finds a row
 * by COD_REG and rewrites only its DESCRICAO.
 */
#include "Historico.h"

#include <algorithm>

#include "DbfError.h"

namespace app {

const TEventoHistorico* EventoHistorico(int codigo) {
  // Linear search of the fixed table; the first row with the code wins.
  for (const auto& e : EventosHistorico)
    if (e.Codigo == codigo) return &e;
  return nullptr;
}

namespace {

// Scans every record from 1 to RecordCount and skips deleted or empty keys. An empty table gives
// 0, so its first row gets 1. For live keys 3 and 5 plus a deleted 9, it gives 5 and the next row
// gets 6.
int64_t MaiorCodReg(const data::TDbfTable& t, int campo) {
  int64_t maior = 0;
  const uint32_t n = t.RecordCount();
  for (uint32_t r = 1; r <= n; ++r) {
    const data::TDbfRecord reg = t.Read(r);
    if (!reg.Deleted() && !reg.IsEmpty(campo)) maior = std::max(maior, reg.AsInteger(campo));
  }
  return maior;
}

}  // namespace

int GravarHistorico(TsDM& dm, const TLinhaHistorico& l) {
  data::TDbfTable& t = dm.Tabela("RF_HIST");
  const int codReg = t.FieldIndexOrThrow("COD_REG");
  int gravado = 0;
  t.Append([&](data::TDbfRecord& r) {
    // Runs under the table's append lock: no other writer can take the same number meanwhile.
    gravado = static_cast<int>(MaiorCodReg(t, codReg) + 1);
    auto texto = [&](const char* campo, const std::string& valor) {
      r.SetString(t.FieldIndexOrThrow(campo), valor);
    };
    r.SetInteger(t.FieldIndexOrThrow("NO_REG"), l.NO_REG);
    r.SetInteger(codReg, gravado);
    r.SetInteger(t.FieldIndexOrThrow("TIPO_REG"), l.TIPO_REG);
    texto("EVENTO", l.EVENTO);
    texto("TIPO", l.TIPO);
    texto("REGISTRO", l.REGISTRO);
    texto("OPCAO", l.OPCAO);
    texto("DATA", l.DATA);
    texto("HORA", l.HORA);
    texto("MES_REF", l.MES_REF);
    // PERAPUR repeats MES_REF, so readers of either column see the same period.
    texto("PERAPUR", l.MES_REF);
    texto("PROTOCOLO", l.PROTOCOLO);
    texto("COD_RET", l.COD_RET);
    // A send without a receipt keeps its protocol in NR_RECIBO.
    texto("NR_RECIBO", l.NR_RECIBO.empty() ? l.PROTOCOLO : l.NR_RECIBO);
    texto("NR_ID", l.NR_ID);
    texto("VERS_LOTE", l.VERS_LOTE);
    // The service's description may exceed the suite's column; the history keeps what fits.
    r.SetStringTruncated(t.FieldIndexOrThrow("DESCRICAO"),
                         l.DESCRICAO == "SUCESSO" ? std::string("Enviado com sucesso") : l.DESCRICAO);
    // ST_WEB is always written blank.
    texto("ST_WEB", "");
  });
  return gravado;
}

bool ConfirmarFechamentoHistorico(TsDM& dm, int64_t codReg) {
  data::TDbfTable& t = dm.Tabela("RF_HIST");
  const uint32_t rec = LocalizarChaveInteira(t, "COD_REG", codReg);
  // A record number of 0 means no row has the key.
  if (rec == 0) return false;
  const int desc = t.FieldIndexOrThrow("DESCRICAO");
  t.Update(rec, [&](data::TDbfRecord& r) { r.SetString(desc, std::string(TextoFechamentoRealizado)); });
  return true;
}

}  // namespace app
