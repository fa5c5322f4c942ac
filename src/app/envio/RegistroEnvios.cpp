/*
 * Keeps the send record in an SQLite file of three tables: envio for each send, evento for its
 * events in send order, and escrita for its acceptance writes in order. Events and writes are
 * keyed by send number plus position. Every statement runs through TComando, which binds
 * parameters in call order and throws std::runtime_error on any SQLite error. Calls that write
 * several rows wrap them in TTransacao, so a failure rolls the whole call back. Ler rebuilds one
 * send, while Abertos and EnviosComTipo first collect send numbers and then call Ler for each.
 */
#include "RegistroEnvios.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <stdexcept>

#include "Utilitarios.h"

namespace app {

namespace {

// IF NOT EXISTS lets every open run the schema against an existing file. Outcome columns default
// to '' until the service answers, and concluido stays 0 until Concluir.
constexpr const char* kEsquema = R"(
CREATE TABLE IF NOT EXISTS envio(
  numero INTEGER PRIMARY KEY,
  criado TEXT NOT NULL,
  modo TEXT NOT NULL,
  chave5 TEXT NOT NULL,
  chave6 TEXT NOT NULL,
  versao TEXT NOT NULL,
  contribuinte TEXT NOT NULL,
  hist_tipo_reg INTEGER NOT NULL,
  hist_no_reg INTEGER NOT NULL,
  hist_opcao TEXT NOT NULL,
  hist_mes_ref TEXT NOT NULL,
  hist_tipo_modo INTEGER NOT NULL,
  hist_gravado TEXT NOT NULL DEFAULT '',
  concluido INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS evento(
  envio INTEGER NOT NULL REFERENCES envio(numero),
  ordem INTEGER NOT NULL,
  id TEXT NOT NULL,
  tipo INTEGER NOT NULL,
  xml BLOB NOT NULL,
  protocolo TEXT NOT NULL DEFAULT '',
  estado INTEGER NOT NULL,
  cod_retorno TEXT NOT NULL DEFAULT '',
  desc_retorno TEXT NOT NULL DEFAULT '',
  recibo TEXT NOT NULL DEFAULT '',
  protocolo_entrega TEXT NOT NULL DEFAULT '',
  PRIMARY KEY(envio, ordem));
CREATE TABLE IF NOT EXISTS escrita(
  envio INTEGER NOT NULL REFERENCES envio(numero),
  ordem INTEGER NOT NULL,
  evento INTEGER NOT NULL,
  acao INTEGER NOT NULL,
  tabela TEXT NOT NULL,
  chave TEXT NOT NULL,
  chave2 TEXT NOT NULL,
  feita INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY(envio, ordem));
)";

// One prepared statement with its parameters bound in order; finalized on scope exit.
class TComando {
 public:
  // A length of -1 reads the SQL up to its terminating NUL; a prepare failure throws with the
  // connection's message.
  TComando(sqlite3* db, const char* sql) : db_(db) {
    if (sqlite3_prepare_v2(db, sql, -1, &st_, nullptr) != SQLITE_OK) Falha();
  }
  ~TComando() { sqlite3_finalize(st_); }
  TComando& Texto(const std::string& v) {
    // ++n_ numbers the parameters from 1 in the order of the calls. SQLITE_TRANSIENT makes SQLite
    // copy the value, so a temporary such as the result of IdSemPrefixo is fine.
    Verificar(sqlite3_bind_text(st_, ++n_, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT));
    return *this;
  }
  TComando& Blob(const std::string& v) {
    Verificar(sqlite3_bind_blob(st_, ++n_, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT));
    return *this;
  }
  TComando& Inteiro(int64_t v) {
    Verificar(sqlite3_bind_int64(st_, ++n_, v));
    return *this;
  }
  // Steps once; true while a row is there.
  bool Passo() {
    // For INSERT and UPDATE one step runs the statement and returns SQLITE_DONE, so Passo returns
    // false. Any other code throws.
    const int rc = sqlite3_step(st_);
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) Falha();
    return false;
  }
  std::string ColTexto(int i) const {
    // The column is read as bytes with their count, so both text and the XML blob come back whole
    // even when they hold zero bytes; NULL gives "".
    const auto* p = static_cast<const char*>(sqlite3_column_blob(st_, i));
    return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(st_, i))) : std::string();
  }
  int64_t ColInteiro(int i) const { return sqlite3_column_int64(st_, i); }

 private:
  void Verificar(int rc) {
    if (rc != SQLITE_OK) Falha();
  }
  [[noreturn]] void Falha() {
    throw std::runtime_error(std::string("Registro de envios: ") + sqlite3_errmsg(db_));
  }
  sqlite3* db_;
  sqlite3_stmt* st_ = nullptr;
  int n_ = 0;
};

// BEGIN IMMEDIATE ... COMMIT, rolled back when the scope ends without Confirmar.
class TTransacao {
 public:
  // IMMEDIATE takes the write lock at once, so a second writer waits here for the busy timeout
  // instead of failing halfway through the call.
  TTransacao(sqlite3* db) : db_(db) { Exec("BEGIN IMMEDIATE"); }
  ~TTransacao() {
    // The result of the rollback is ignored because the destructor must not throw.
    if (!ok_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  void Confirmar() {
    Exec("COMMIT");
    // ok_ is set only after COMMIT succeeds; if COMMIT throws, the destructor still rolls back.
    ok_ = true;
  }

 private:
  void Exec(const char* sql) {
    char* erro = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &erro) != SQLITE_OK) {
      const std::string t = erro ? erro : "erro";
      sqlite3_free(erro);
      throw std::runtime_error("Registro de envios: " + t);
    }
  }
  sqlite3* db_;
  bool ok_ = false;
};

}  // namespace

const char* TextoEstado(TEstadoEvento e) {
  switch (e) {
    case TEstadoEvento::Aguardando:
      return "resultado desconhecido";
    case TEstadoEvento::Processando:
      return "em processamento";
    case TEstadoEvento::Aceito:
      return "aceito";
    case TEstadoEvento::Recusado:
      return "recusado";
    case TEstadoEvento::NaoEnviado:
      return "não enviado";
  }
  // Reached for an integer outside the enum, which can happen because estado is read back from the
  // database with a cast.
  return "";
}

bool TEnvioRegistrado::Decidido() const {
  // A send with no events counts as decided.
  return std::none_of(Eventos.begin(), Eventos.end(), [](const TEventoRegistrado& e) {
    return e.Estado == TEstadoEvento::Aguardando || e.Estado == TEstadoEvento::Processando;
  });
}

// An undone write blocks completion only when an event of its kind was accepted. A write for a
// refused kind never keeps the send open, while one for an accepted kind keeps it open until it is
// marked done.
bool TEnvioRegistrado::Completo() const {
  if (!Decidido()) return false;
  for (const auto& w : Escritas) {
    if (w.Feita) continue;
    for (const auto& e : Eventos)
      if (e.Tipo == w.Evento && e.Estado == TEstadoEvento::Aceito) return false;
  }
  return true;
}

const TEventoRegistrado* TEnvioRegistrado::Evento(const std::string& id) const {
  // Both sides are stripped, so an Id with or without its prefix finds the stored one. The pointer
  // stays valid while this object lives.
  const std::string procurado = IdSemPrefixo(id);
  for (const auto& e : Eventos)
    if (IdSemPrefixo(e.Id) == procurado) return &e;
  return nullptr;
}

std::string TRegistroEnvios::Caminho(const std::string& pastaEmpresa) {
  return (std::filesystem::path(pastaEmpresa) / "DocREINF" / "envios-reinf.sqlite").string();
}

bool TRegistroEnvios::Existe(const std::string& pastaEmpresa) {
  std::error_code ec;
  // The error_code form returns false instead of throwing when the path cannot be examined.
  return std::filesystem::is_regular_file(Caminho(pastaEmpresa), ec);
}

TRegistroEnvios::TRegistroEnvios(const std::string& arquivo) {
  std::error_code ec;
  // A failure to create the folder is ignored here; it shows up when the open fails.
  std::filesystem::create_directories(std::filesystem::path(arquivo).parent_path(), ec);
  if (sqlite3_open_v2(arquivo.c_str(), &db_,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                      nullptr) != SQLITE_OK) {
    // db_ can stay null when SQLite could not allocate the handle; sqlite3_close accepts null.
    const std::string erro = db_ ? sqlite3_errmsg(db_) : "sem memória";
    sqlite3_close(db_);
    db_ = nullptr;
    throw std::runtime_error("Registro de envios " + arquivo + ": " + erro);
  }
  // Waits up to 10000 ms on a locked database before a statement fails with busy.
  sqlite3_busy_timeout(db_, 10000);
  try {
    // A rollback journal rather than WAL: company folders often live on a file server, where WAL's
    // shared memory does not work.
    Executar("PRAGMA journal_mode=DELETE");
    // FULL syncs at every commit, so each call is on disk when it returns.
    Executar("PRAGMA synchronous=FULL");
    Executar(kEsquema);
  } catch (...) {
    // A constructor that throws never runs the destructor, so the handle is closed here.
    sqlite3_close(db_);
    db_ = nullptr;
    throw;
  }
}

TRegistroEnvios::~TRegistroEnvios() {
  sqlite3_close(db_);
}

void TRegistroEnvios::Executar(const std::string& sql) {
  char* erro = nullptr;
  if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &erro) != SQLITE_OK) {
    const std::string t = erro ? erro : "erro";
    sqlite3_free(erro);
    throw std::runtime_error("Registro de envios: " + t);
  }
}

int64_t TRegistroEnvios::Registrar(const TEnvioRegistrado& e) {
  // A single transaction covers all three tables, so either the send exists with all its events
  // and writes, or none of it does.
  TTransacao t(db_);
  TComando(db_,
           "INSERT INTO envio(criado, modo, chave5, chave6, versao, contribuinte, hist_tipo_reg, "
           "hist_no_reg, hist_opcao, "
           "hist_mes_ref, hist_tipo_modo) VALUES(?,?,?,?,?,?,?,?,?,?,?)")
      .Texto(e.Criado)
      .Texto(e.Modo)
      .Texto(e.Chave5)
      .Texto(e.Chave6)
      .Texto(e.Versao)
      .Texto(e.Contribuinte)
      .Inteiro(e.Historico.TIPO_REG)
      .Inteiro(e.Historico.NO_REG)
      .Texto(e.Historico.OPCAO)
      .Texto(e.Historico.MES_REF)
      .Inteiro(static_cast<int64_t>(e.Historico.TipoModo))
      .Passo();
  // numero is INTEGER PRIMARY KEY and so aliases the rowid. Reading it right after the envio
  // insert gives the new send's number.
  const int64_t numero = sqlite3_last_insert_rowid(db_);
  for (size_t i = 0; i < e.Eventos.size(); ++i) {
    const auto& ev = e.Eventos[i];
    // ordem = i is what Ler's ORDER BY relies on to return the events in send order.
    TComando(db_, "INSERT INTO evento(envio, ordem, id, tipo, xml, estado) VALUES(?,?,?,?,?,?)")
        .Inteiro(numero)
        .Inteiro(static_cast<int64_t>(i))
        .Texto(IdSemPrefixo(ev.Id))
        .Inteiro(static_cast<int64_t>(ev.Tipo))
        .Blob(ev.XML)
        .Inteiro(static_cast<int64_t>(ev.Estado))
        .Passo();
  }
  for (size_t i = 0; i < e.Escritas.size(); ++i) {
    const auto& w = e.Escritas[i];
    // The write's ordem is its index in Escritas, the same index MarcarEscritaFeita receives.
    TComando(db_,
             "INSERT INTO escrita(envio, ordem, evento, acao, tabela, chave, chave2) VALUES(?,?,?,?,?,?,?)")
        .Inteiro(numero)
        .Inteiro(static_cast<int64_t>(i))
        .Inteiro(static_cast<int64_t>(w.Evento))
        .Inteiro(static_cast<int64_t>(w.Acao))
        .Texto(w.Tabela)
        .Texto(w.Chave)
        .Texto(w.Chave2)
        .Passo();
  }
  t.Confirmar();
  return numero;
}

void TRegistroEnvios::RegistrarProtocolo(int64_t envio, const std::vector<std::string>& ids,
                                         const std::string& protocolo) {
  TTransacao t(db_);
  // Only events still Aguardando move to Processando. A decided event, or an Id the send lacks,
  // updates no row and raises no error.
  for (const auto& id : ids)
    TComando(db_, "UPDATE evento SET protocolo = ?, estado = ? WHERE envio = ? AND id = ? AND estado = ?")
        .Texto(protocolo)
        .Inteiro(static_cast<int64_t>(TEstadoEvento::Processando))
        .Inteiro(envio)
        .Texto(IdSemPrefixo(id))
        .Inteiro(static_cast<int64_t>(TEstadoEvento::Aguardando))
        .Passo();
  t.Confirmar();
}

void TRegistroEnvios::RegistrarEvento(int64_t envio, const TEventoRegistrado& ev) {
  TTransacao t(db_);
  // The protocol is bound twice for the CASE, so an empty Protocolo keeps the stored one. Every
  // other column is overwritten, "" included.
  TComando(db_,
           "UPDATE evento SET estado = ?, protocolo = CASE WHEN ? = '' THEN protocolo ELSE ? END, "
           "cod_retorno = ?, desc_retorno = ?, recibo = ?, protocolo_entrega = ? WHERE envio = ? AND id = ?")
      .Inteiro(static_cast<int64_t>(ev.Estado))
      .Texto(ev.Protocolo)
      .Texto(ev.Protocolo)
      .Texto(ev.CodRetorno)
      .Texto(ev.DescRetorno)
      .Texto(ev.Recibo)
      .Texto(ev.ProtocoloEntrega)
      .Inteiro(envio)
      .Texto(IdSemPrefixo(ev.Id))
      .Passo();
  t.Confirmar();
}

void TRegistroEnvios::MarcarEscritaFeita(int64_t envio, size_t indice) {
  // Runs as a single statement outside any explicit transaction; an index past the send's writes
  // changes nothing.
  TComando(db_, "UPDATE escrita SET feita = 1 WHERE envio = ? AND ordem = ?")
      .Inteiro(envio)
      .Inteiro(static_cast<int64_t>(indice))
      .Passo();
}

void TRegistroEnvios::MarcarHistorico(int64_t envio, const std::string& gravado) {
  TComando(db_, "UPDATE envio SET hist_gravado = ? WHERE numero = ?").Texto(gravado).Inteiro(envio).Passo();
}

void TRegistroEnvios::Concluir(int64_t envio) {
  // Does not check Completo itself; it only removes the send from Abertos.
  TComando(db_, "UPDATE envio SET concluido = 1 WHERE numero = ?").Inteiro(envio).Passo();
}

std::optional<TEnvioRegistrado> TRegistroEnvios::Ler(int64_t numero) {
  TEnvioRegistrado e;
  {
    TComando c(
        db_,
        "SELECT criado, modo, versao, contribuinte, hist_tipo_reg, hist_no_reg, hist_opcao, hist_mes_ref, "
        "hist_tipo_modo, hist_gravado, chave5, chave6 FROM envio WHERE numero = ?");
    c.Inteiro(numero);
    if (!c.Passo()) return std::nullopt;
    e.Numero = numero;
    e.Criado = c.ColTexto(0);
    e.Modo = c.ColTexto(1);
    e.Versao = c.ColTexto(2);
    e.Contribuinte = c.ColTexto(3);
    // Enums and ints come back by cast from the numbers they were stored as.
    e.Historico.TIPO_REG = static_cast<int>(c.ColInteiro(4));
    e.Historico.NO_REG = static_cast<int>(c.ColInteiro(5));
    e.Historico.OPCAO = c.ColTexto(6);
    e.Historico.MES_REF = c.ColTexto(7);
    e.Historico.TipoModo = static_cast<TTipoEvento>(c.ColInteiro(8));
    e.HistoricoGravado = c.ColTexto(9);
    e.Chave5 = c.ColTexto(10);
    e.Chave6 = c.ColTexto(11);
  }
  {
    TComando c(
        db_,
        "SELECT id, tipo, xml, protocolo, estado, cod_retorno, desc_retorno, recibo, protocolo_entrega "
        "FROM evento WHERE envio = ? ORDER BY ordem");
    c.Inteiro(numero);
    while (c.Passo()) {
      TEventoRegistrado ev;
      ev.Id = c.ColTexto(0);
      ev.Tipo = static_cast<TTipoEvento>(c.ColInteiro(1));
      ev.XML = c.ColTexto(2);
      ev.Protocolo = c.ColTexto(3);
      ev.Estado = static_cast<TEstadoEvento>(c.ColInteiro(4));
      ev.CodRetorno = c.ColTexto(5);
      ev.DescRetorno = c.ColTexto(6);
      ev.Recibo = c.ColTexto(7);
      ev.ProtocoloEntrega = c.ColTexto(8);
      e.Eventos.push_back(std::move(ev));
    }
  }
  {
    TComando c(
        db_, "SELECT evento, acao, tabela, chave, chave2, feita FROM escrita WHERE envio = ? ORDER BY ordem");
    c.Inteiro(numero);
    while (c.Passo()) {
      TEscritaAceite w;
      w.Evento = static_cast<TTipoEvento>(c.ColInteiro(0));
      w.Acao = static_cast<TAcaoEscrita>(c.ColInteiro(1));
      w.Tabela = c.ColTexto(2);
      w.Chave = c.ColTexto(3);
      w.Chave2 = c.ColTexto(4);
      w.Feita = c.ColInteiro(5) != 0;
      e.Escritas.push_back(std::move(w));
    }
  }
  return e;
}

std::vector<TEnvioRegistrado> TRegistroEnvios::Abertos() {
  std::vector<int64_t> numeros;
  {
    // The numbers are gathered and the statement finalized before any call to Ler, which prepares
    // its own statements.
    TComando c(db_, "SELECT numero FROM envio WHERE concluido = 0 ORDER BY numero");
    while (c.Passo()) numeros.push_back(c.ColInteiro(0));
  }
  std::vector<TEnvioRegistrado> r;
  for (int64_t n : numeros)
    if (auto e = Ler(n)) r.push_back(std::move(*e));
  return r;
}

std::vector<TEnvioRegistrado> TRegistroEnvios::EnviosComTipo(TTipoEvento tipo) {
  std::vector<int64_t> numeros;
  {
    // DISTINCT because a send may hold several events of the kind; DESC returns the newest send
    // first.
    TComando c(db_, "SELECT DISTINCT envio FROM evento WHERE tipo = ? ORDER BY envio DESC");
    c.Inteiro(static_cast<int64_t>(tipo));
    while (c.Passo()) numeros.push_back(c.ColInteiro(0));
  }
  std::vector<TEnvioRegistrado> r;
  for (int64_t n : numeros)
    if (auto e = Ler(n)) r.push_back(std::move(*e));
  return r;
}

}  // namespace app
