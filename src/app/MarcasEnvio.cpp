/*
 * Writes send results back into the company's event tables and resets them. Single-row writes find
 * their row with PrimeiroRegistro or LocalizarChaveInteira, where 0 means no row, and then change
 * it with one Update. Period writes collect record numbers through the shared ibqAuxiliar query,
 * close it, and write them all with one UpdateMany. Exclusions and rectifications run one SQL
 * update over every row holding the receipt. LimparBase clears the mark or receipt column of each
 * table in TabelasEmpresa and then deletes every RF_HIST row.
 */
#include "MarcasEnvio.h"

#include <vector>

#include "TabelasEmpresa.h"
#include "Utilitarios.h"
#include "sourcing/RegistroTabela.h"

namespace app {

namespace {

void GravarTexto(data::TDbfTable& t, uint32_t rec, std::string_view campo, const std::string& valor) {
  // The field index is resolved before Update, so a missing field throws before anything is
  // written.
  const int f = t.FieldIndexOrThrow(std::string(campo));
  t.Update(rec, [&](data::TDbfRecord& r) { r.SetString(f, valor); });
}

// Clears the field on every live row that holds a value, as one write of the table.
void LimparCampoEmTodas(data::TDbfTable& t, std::string_view campo) {
  const int f = t.FieldIndexOrThrow(std::string(campo));
  const uint32_t n = t.RecordCount();
  std::vector<uint32_t> linhas;
  for (uint32_t r = 1; r <= n; ++r) {
    const data::TDbfRecord reg = t.Read(r);
    // Only live rows that hold a value are collected; an empty table gives an empty list.
    if (!reg.Deleted() && !reg.IsEmpty(f)) linhas.push_back(r);
  }
  t.UpdateMany(linhas, [&](data::TDbfRecord& x) {
    // The callback checks Deleted again and leaves alone a row that is deleted by the time it is
    // written.
    if (!x.Deleted()) x.SetString(f, "");
  });
}

const TTabelaEmpresa& Tabela(TTipoEvento t) {
  return *TabelaDoEvento(t);
}

}  // namespace

bool MarcarR1000Enviado(TsDM& dm) {
  data::TDbfTable& t = dm.Tabela(std::string(Tabela(teR1000).Nome));
  const uint32_t rec = PrimeiroRegistro(t);
  if (rec == 0) return false;
  GravarTexto(t, rec, CampoMarca, "1");
  return true;
}

bool MarcarR1070Enviado(TsDM& dm, int64_t codReg) {
  const TTabelaEmpresa& c = Tabela(teR1070);
  data::TDbfTable& t = dm.Tabela(std::string(c.Nome));
  const uint32_t rec = LocalizarChaveInteira(t, std::string(c.Chave), codReg);
  if (rec == 0) return false;
  GravarTexto(t, rec, CampoMarca, "1");
  return true;
}

bool GravarRecibo(TsDM& dm, const std::string& tabela, int64_t noReg, const std::string& recibo) {
  // The name is looked up in upper case. A table not in TabelasEmpresa is keyed by NO_REG and has
  // no ALTERADO column to clear.
  const TTabelaEmpresa* c = TabelaEmpresa(MaiusculoAscii(tabela));
  data::TDbfTable& t = dm.Tabela(tabela);
  const uint32_t rec = LocalizarChaveInteira(t, c ? std::string(c->Chave) : "NO_REG", noReg);
  if (rec == 0) return false;
  const int fRecibo = t.FieldIndexOrThrow(std::string(CampoRecibo));
  const int fAlterado =
      c && !c->AlteradoAposEnvio.empty() ? t.FieldIndexOrThrow(std::string(c->AlteradoAposEnvio)) : -1;
  t.Update(rec, [&](data::TDbfRecord& r) {
    r.SetString(fRecibo, recibo);
    if (fAlterado >= 0) r.SetString(fAlterado, "");
  });
  return true;
}

int GravarReciboPeriodo(TsDM& dm, const std::string& tabela, const std::string& perApur,
                        const std::string& cnpjPrestador, const std::string& recibo) {
  auto& q = dm.ibqAuxiliar;
  const std::string sql = " select * from " + tabela + " n where per_apur = ? and cnpj_pre = ? ";
  AbrirConsulta(q, sql, perApur, cnpjPrestador);
  // The period in the other form ("YYYY-MM" for "MM/YYYY") names the same rows, as the sourcing reads them.
  std::string anoMes, mesAno;
  // Retries only when the period as given found nothing and parses in both forms. The form equal
  // to perApur is skipped, and the loop stops at the first form that finds rows. For "2024-03",
  // the form "03/2024" is tried; "2024-03" itself is not repeated.
  if (q.Eof() && PeriodoAnoMes(perApur, anoMes) && PeriodoMesAno(perApur, mesAno))
    for (const std::string& forma : {mesAno, anoMes})
      if (q.Eof() && forma != perApur) AbrirConsulta(q, sql, forma, cnpjPrestador);
  std::vector<uint32_t> linhas;
  // Record numbers are taken before Close, because the rows are written through the table and not
  // through the query.
  for (q.First(); !q.Eof(); q.Next()) linhas.push_back(q.RecNo());
  q.Close();
  // The period's rows as one write: all of them get the receipt, or none does.
  data::TDbfTable& t = dm.Tabela(tabela);
  const int f = t.FieldIndexOrThrow(std::string(CampoRecibo));
  // With no matching rows the list is empty and the function returns 0.
  t.UpdateMany(linhas, [&](data::TDbfRecord& r) { r.SetString(f, recibo); });
  return static_cast<int>(linhas.size());
}

int ExcluirRecibo(TsDM& dm, const std::string& tabela, const std::string& recibo) {
  const std::string r = Aparar(recibo);
  if (r.empty()) return 0;  // never clear the receipts of rows that were not sent
  return ExecutarComando(dm.ibqAuxiliar, " update " + tabela + " set NR_RECIBO = '' where NR_RECIBO = ? ", r);
}

int GravarReciboRetificado(TsDM& dm, const std::string& tabela, const std::string& retificado,
                           const std::string& novo) {
  const std::string r = Aparar(retificado);
  // Both receipts must be non-blank; novo is written as passed, without trimming.
  if (r.empty() || Aparar(novo).empty()) return 0;
  return ExecutarComando(dm.ibqAuxiliar, " update " + tabela + " set NR_RECIBO = ? where NR_RECIBO = ? ",
                         novo, r);
}

void LimparBase(TsDM& dm) {
  for (const TTabelaEmpresa& c : TabelasEmpresa)
    LimparCampoEmTodas(dm.Tabela(std::string(c.Nome)), c.ComRecibo ? CampoRecibo : CampoMarca);
  // The history goes after the table marks, through the shared query.
  ExecutarComando(dm.ibqAuxiliar, " delete from rf_hist ");
}

}  // namespace app
