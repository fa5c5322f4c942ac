// The data module: the connection to the company folder and the two shared queries every step
// reuses (close, set the statement, bind its `?` parameters, open or execute, read, close), plus
// the tables the window writes by name. Values from outside are always bound, never spliced.
#pragma once

#include <cstdint>
#include <string>

#include "DbfQuery.h"

namespace app {

class TsDM {
 public:
  TsDM();
  // Disconnects, then connects to the folder; throws data::EDbfError when it cannot.
  void Conectar(const std::string& pasta);
  bool Conectado() const { return AdsConnection1.Connected(); }
  const std::string& Caminho() const { return AdsConnection1.Path(); }

  // A table of the company folder by name (opened once while connected).
  data::TDbfTable& Tabela(const std::string& nome);
  // Whether the connected folder has the table (whatever the case of its file name).
  bool TemTabela(const std::string& nome) const;

  data::TDbfConnection AdsConnection1;
  data::TDbfQuery ibqAuxiliar;  // the shared query
  data::TDbfQuery ibqFilhos;    // child rows while ibqAuxiliar is positioned
};

// Closes q, sets the statement and binds the parameters in order, then opens it (a select).
template <class... P>
void AbrirConsulta(data::TDbfQuery& q, const std::string& sql, const P&... parametros) {
  q.Close();
  q.SQL(sql);
  (q.AddParam(parametros), ...);
  q.Open();
}

// Executes an update or delete with bound parameters; returns the rows changed.
template <class... P>
int ExecutarComando(data::TDbfQuery& q, const std::string& sql, const P&... parametros) {
  q.Close();
  q.SQL(sql);
  (q.AddParam(parametros), ...);
  const int n = q.ExecSQL();
  q.Close();
  return n;
}

// Why files cannot be created in the folder (the reason the system gives), or "" when they can.
// Tried with a file of its own, created and removed: permission bits do not stop every user (root
// writes a folder without the write bit), an immutable folder or a read-only mount stops them all.
std::string ErroGravacaoPasta(const std::string& pasta);

// First live row whose field holds the integer key: numeric columns compare as numbers, text
// columns as trimmed digits ("7", " 7" and "0007" all match 7). 0 when none.
uint32_t LocalizarChaveInteira(const data::TDbfTable& tabela, const std::string& campo, int64_t chave);
// First live row of the table; 0 when the table has none.
uint32_t PrimeiroRegistro(const data::TDbfTable& tabela);

}  // namespace app
