/*
 * Reads the company's identification row, the data version and whether R-1000 was already sent.
 * Each function runs one query on the data module's shared ibqAuxiliar and closes it before
 * returning or throwing, so one call's result never leaves the query open for the next.
 */
#include "DadosEmpresa.h"

#include "DbfError.h"
#include "Utilitarios.h"

namespace app {

TIdentificacaoEmpresa IdentificarEmpresa(TsDM& dm, bool sistemaDados) {
  auto& q = dm.ibqAuxiliar;
  AbrirConsulta(q, sistemaDados ? " select * from DADOS " : " select * from DADOSSIS ");
  if (q.Eof()) {
    q.Close();
    throw data::EDbfError(std::string("A tabela ") + (sistemaDados ? "DADOS" : "DADOSSIS") +
                          " não tem os dados da empresa.");
  }
  TIdentificacaoEmpresa e;
  if (sistemaDados) {
    e.tipoInsc = Aparar(q.FieldByName("TP_CGC").AsString());
    // TP_CGC "1" reads the CGC field; any other value reads CPF.
    e.nroInsc = q.FieldByName(e.tipoInsc == "1" ? "CGC" : "CPF").AsString();
  } else {
    // DADOSSIS always gives a CNPJ, read from CGC.
    e.tipoInsc = "1";
    e.nroInsc = q.FieldByName("CGC").AsString();
  }
  e.UF = q.FieldByName("UF").AsString();
  e.Empresa = q.FieldByName("EMPRESA").AsString();
  bool temReinf = false;
  // The field is looked up by name, ignoring case, before FieldByName is used. A missing REINF
  // then throws ESemCampoReinf, which callers can tell apart from a table error.
  for (const auto& n : q.FieldNames())
    if (MaiusculoAscii(n) == "REINF") temReinf = true;
  if (!temReinf) {
    q.Close();
    throw ESemCampoReinf("campo REINF ausente");
  }
  e.tipoAmbiente = Aparar(q.FieldByName("REINF").AsString());
  q.Close();
  return e;
}

int LerVersaoDados(TsDM& dm) {
  auto& q = dm.ibqAuxiliar;
  AbrirConsulta(q, " select MARLO_VER from DADOS ");
  // A DADOS without rows gives version 0.
  const int v = q.Eof() ? 0 : static_cast<int>(q.FieldByName("MARLO_VER").AsInteger());
  q.Close();
  return v;
}

bool R1000JaEnviado(TsDM& dm) {
  auto& q = dm.ibqAuxiliar;
  // Only rows whose CDRF_REG is "1" count as sent.
  AbrirConsulta(q, " select * from ES_1000 where CDRF_REG = ? ", std::string("1"));
  const bool r = q.RecordCount() > 0;
  q.Close();
  return r;
}

}  // namespace app
