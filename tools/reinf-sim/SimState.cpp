/*
 * Keeps the simulator's state in one SQLite database, whose schema each Open creates if it is
 * absent. Every read and write goes through Query, which binds each parameter as text and returns
 * each column as a string. Numeric columns such as situacao and readyAt are therefore written as
 * decimal strings, and CAST is used where their order matters. The typed accessors build EventRow,
 * Closing and AsyncBatch from rows by fixed column position, so each column list must match its
 * converter index by index. Begin, Commit and Rollback bracket a caller's multi-step changes.
 */
#include "SimState.h"

#include <array>
#include <stdexcept>
#include <string_view>

namespace sim {

namespace {
// Run whole on each Open; every CREATE uses IF NOT EXISTS, so an existing database keeps its rows,
// and WAL mode lets readers proceed while a writer works.
const char* kSchema = R"SQL(
PRAGMA journal_mode=WAL;
PRAGMA synchronous=NORMAL;
CREATE TABLE IF NOT EXISTS events(
  id TEXT PRIMARY KEY, nrInsc TEXT, tp TEXT, perApur TEXT, chave TEXT, recibo TEXT, protocolo TEXT,
  situacao INTEGER, recebido TEXT, iniValid TEXT, fimValid TEXT, tpProc TEXT, nrProc TEXT, xml TEXT, versao TEXT);
CREATE INDEX IF NOT EXISTS events_recibo ON events(recibo);
CREATE INDEX IF NOT EXISTS events_key ON events(nrInsc, tp, chave);
CREATE INDEX IF NOT EXISTS events_period ON events(nrInsc, perApur);
CREATE TABLE IF NOT EXISTS notas(nrInsc TEXT, tp TEXT, chave TEXT, eventId TEXT);
CREATE INDEX IF NOT EXISTS notas_key ON notas(nrInsc, tp, chave);
CREATE TABLE IF NOT EXISTS validities(tp TEXT, nrInsc TEXT, chave TEXT, iniValid TEXT, fimValid TEXT);
CREATE TABLE IF NOT EXISTS closings(
  protocolo TEXT PRIMARY KEY, nrInsc TEXT, perApur TEXT, recibo TEXT, eventId TEXT, estado TEXT, versao TEXT,
  r5011 TEXT, dhProcess TEXT, hash TEXT, readyAt INTEGER);
CREATE TABLE IF NOT EXISTS counters(name TEXT PRIMARY KEY, value INTEGER);
CREATE TABLE IF NOT EXISTS asyncBatches(
  protocolo TEXT PRIMARY KEY, nrInsc TEXT, dhRecepcao TEXT, xml TEXT, resposta TEXT, readyAt INTEGER,
  cliente TEXT);
)SQL";
// The order here is the index order ToEvent reads (r[0] id through r[14] versao), so adding a
// column means changing both of them and the INSERT in InsertEvent.
const char* kEventCols =
    "id, nrInsc, tp, perApur, chave, recibo, protocolo, situacao, recebido, iniValid, fimValid, tpProc, "
    "nrProc, xml, "
    "versao";

// Situacao is stored as its enum number, so Ativo is written and matched as "1".
std::string Numero(Situacao s) {
  return std::to_string(static_cast<int>(s));
}
// Bound as the situacao value in every query that keeps only active events.
const std::string kAtivo = Numero(Situacao::Ativo);

// Indexed by EstadoFechamento's order (Processando 0 through Falhou 3); reordering either one
// changes the meaning of words already stored.
constexpr std::array<std::string_view, 4> kEstados = {"processando", "fechado", "reaberto", "falhou"};
std::string Palavra(EstadoFechamento e) {
  return std::string(kEstados[static_cast<std::size_t>(e)]);
}
// Linear search from the stored word back to the enum; the index found is the enumerator's number.
EstadoFechamento EstadoDe(const std::string& palavra) {
  for (std::size_t i = 0; i < kEstados.size(); ++i)
    if (kEstados[i] == palavra) return static_cast<EstadoFechamento>(i);
  return EstadoFechamento::Falhou;  // a word this service never writes: the closing closes nothing
}
}  // namespace

bool State::Open(const std::string& path, std::string* error) {
  // On failure the message is read from the handle sqlite3_open leaves in db_, and the destructor
  // closes it.
  if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK) {
    *error = "não foi possível abrir o estado " + path + ": " + sqlite3_errmsg(db_);
    return false;
  }
  // While another connection holds the lock, a statement waits up to 5000 ms before failing as
  // busy.
  sqlite3_busy_timeout(db_, 5000);
  char* msg = nullptr;
  if (sqlite3_exec(db_, kSchema, nullptr, nullptr, &msg) != SQLITE_OK) {
    *error = std::string("estado inválido: ") + (msg ? msg : "?");
    // sqlite3_exec allocates the error text, which must be released with sqlite3_free.
    sqlite3_free(msg);
    return false;
  }
  return true;
}

State::~State() {
  if (db_) sqlite3_close(db_);
}

std::vector<Row> State::Query(const char* sql, const std::vector<std::string>& params) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db_, sql, -1, &st, nullptr) != SQLITE_OK)
    throw std::runtime_error(std::string("sqlite: ") + sqlite3_errmsg(db_));
  // Parameter i binds to placeholder ?(i+1); SQLITE_TRANSIENT makes SQLite copy each value, so the
  // strings need not outlive the statement.
  for (std::size_t i = 0; i < params.size(); ++i)
    sqlite3_bind_text(st, static_cast<int>(i + 1), params[i].c_str(), static_cast<int>(params[i].size()),
                      SQLITE_TRANSIENT);
  std::vector<Row> rows;
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    Row r;
    int n = sqlite3_column_count(st);
    for (int c = 0; c < n; ++c) {
      const unsigned char* t = sqlite3_column_text(st, c);
      // A NULL column comes back as an empty string, so callers cannot tell NULL from ''.
      r.emplace_back(t ? reinterpret_cast<const char*>(t) : "");
    }
    rows.push_back(std::move(r));
  }
  // The statement is finalized before rc is checked, so a failing step still releases it.
  sqlite3_finalize(st);
  // Any result other than SQLITE_DONE, such as busy after the timeout, throws, and the rows read
  // so far are dropped.
  if (rc != SQLITE_DONE) throw std::runtime_error(std::string("sqlite: ") + sqlite3_errmsg(db_));
  return rows;
}

void State::Exec(const char* sql, const std::vector<std::string>& params) {
  Query(sql, params);
}

// sqlite3_changes counts the rows of the last INSERT, UPDATE or DELETE on this connection, which
// is the statement just run.
int State::Change(const char* sql, const std::vector<std::string>& params) {
  Query(sql, params);
  return sqlite3_changes(db_);
}

// IMMEDIATE takes the write lock at once, so a transaction that reads and then writes cannot turn
// busy partway; it returns false if the lock is not obtained within the busy timeout.
bool State::Begin() {
  return sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
}
bool State::Commit() {
  return sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
}
void State::Rollback() {
  sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

// Stores value+1, or `first` for a counter not yet seen: with first=1, successive calls give 1, 2,
// 3. The read and the write are separate statements, so uniqueness rests on the caller holding the
// service's lock.
long long State::Next(const std::string& counter, long long first) {
  auto rows = Query("SELECT value FROM counters WHERE name = ?1", {counter});
  long long v = rows.empty() ? first : std::stoll(rows[0][0]) + 1;
  Exec("INSERT OR REPLACE INTO counters(name, value) VALUES(?1, ?2)", {counter, std::to_string(v)});
  return v;
}

EventRow State::ToEvent(const Row& r) {
  EventRow e;
  e.id = r[0];
  e.nrInsc = r[1];
  e.tp = r[2];
  e.perApur = r[3];
  e.chave = r[4];
  e.recibo = r[5];
  e.protocolo = r[6];
  // An empty situacao gives 0; any other value becomes the enumerator with that number (1 Ativo, 2
  // Retificado, 3 Excluido), and stoi throws on text that is not a number.
  e.situacao = static_cast<Situacao>(r[7].empty() ? 0 : std::stoi(r[7]));
  e.recebido = r[8];
  e.iniValid = r[9];
  e.fimValid = r[10];
  e.tpProc = r[11];
  e.nrProc = r[12];
  e.xml = r[13];
  e.versao = r[14];
  return e;
}

std::optional<EventRow> State::EventById(const std::string& id) {
  auto rows = Query((std::string("SELECT ") + kEventCols + " FROM events WHERE id = ?1").c_str(), {id});
  if (rows.empty()) return std::nullopt;
  return ToEvent(rows[0]);
}

std::vector<EventRow> State::AllEvents() {
  std::vector<EventRow> r;
  for (auto& row : Query((std::string("SELECT ") + kEventCols + " FROM events ORDER BY rowid").c_str(), {}))
    r.push_back(ToEvent(row));
  return r;
}

// recibo is indexed but not unique, so the first row SQLite returns is the one used.
std::optional<EventRow> State::EventByReceipt(const std::string& recibo) {
  auto rows =
      Query((std::string("SELECT ") + kEventCols + " FROM events WHERE recibo = ?1").c_str(), {recibo});
  if (rows.empty()) return std::nullopt;
  return ToEvent(rows[0]);
}

// Matches only rows with situacao "1"; if several active rows share the key, the first one
// returned is taken.
std::optional<EventRow> State::ActiveByKey(const std::string& nrInsc, const std::string& tp,
                                           const std::string& chave) {
  auto rows = Query((std::string("SELECT ") + kEventCols +
                     " FROM events WHERE nrInsc = ?1 AND tp = ?2 AND chave = ?3 AND situacao = ?4")
                        .c_str(),
                    {nrInsc, tp, chave, kAtivo});
  if (rows.empty()) return std::nullopt;
  return ToEvent(rows[0]);
}

std::vector<EventRow> State::Events(const std::string& nrInsc, const std::string& tp) {
  std::vector<EventRow> r;
  // Ordered by recebido, then by insertion, so events with equal recebido text keep their arrival
  // order.
  for (auto& row : Query((std::string("SELECT ") + kEventCols +
                          " FROM events WHERE nrInsc = ?1 AND tp = ?2 ORDER BY recebido, rowid")
                             .c_str(),
                         {nrInsc, tp}))
    r.push_back(ToEvent(row));
  return r;
}

std::vector<EventRow> State::ActiveInPeriod(const std::string& nrInsc, const std::string& perApurPrefix) {
  std::vector<EventRow> r;
  // substr(perApur, 1, 7) cuts a day-level period to its month, so "2024-03-15" and "2024-03" both
  // match the prefix "2024-03".
  for (auto& row :
       Query((std::string("SELECT ") + kEventCols +
              " FROM events WHERE nrInsc = ?1 AND substr(perApur, 1, 7) = ?2 AND situacao = ?3 ORDER BY "
              "rowid")
                 .c_str(),
             {nrInsc, perApurPrefix, kAtivo}))
    r.push_back(ToEvent(row));
  return r;
}

void State::InsertEvent(const EventRow& e) {
  Exec(
      "INSERT INTO events(id, nrInsc, tp, perApur, chave, recibo, protocolo, situacao, recebido, iniValid, "
      "fimValid, tpProc, nrProc, xml, versao) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, "
      "?14, ?15)",
      {e.id, e.nrInsc, e.tp, e.perApur, e.chave, e.recibo, e.protocolo, Numero(e.situacao), e.recebido,
       e.iniValid, e.fimValid, e.tpProc, e.nrProc, e.xml, e.versao});
}

void State::SetSituacao(const std::string& id, Situacao situacao) {
  Exec("UPDATE events SET situacao = ?2 WHERE id = ?1", {id, Numero(situacao)});
}

std::vector<EventRow> State::ActiveBetween(const std::string& nrInsc, const std::string& from,
                                           const std::string& to) {
  std::vector<EventRow> r;
  // BETWEEN on text works because AAAA-MM strings sort as their dates do: from "2024-01" to
  // "2024-03" takes "2024-02-10", which is cut to "2024-02".
  for (auto& row : Query((std::string("SELECT ") + kEventCols +
                          " FROM events WHERE nrInsc = ?1 AND substr(perApur, 1, 7) BETWEEN ?2 AND ?3 AND "
                          "situacao = ?4 ORDER BY rowid")
                             .c_str(),
                         {nrInsc, from, to, kAtivo}))
    r.push_back(ToEvent(row));
  return r;
}

void State::InsertNotas(const std::string& eventId, const std::string& nrInsc, const std::string& tp,
                        const std::vector<std::string>& chaves) {
  // One row per key; a key repeated in chaves gives a repeated row.
  for (auto& c : chaves)
    Exec("INSERT INTO notas(nrInsc, tp, chave, eventId) VALUES(?1, ?2, ?3, ?4)", {nrInsc, tp, c, eventId});
}

bool State::ActiveNota(const std::string& nrInsc, const std::string& tp, const std::string& chave,
                       const std::string& exceptEventId) {
  // The join makes a nota count only while the event naming it is active; exceptEventId leaves out
  // the event being checked, so it never matches its own notas.
  return !Query(
              "SELECT 1 FROM notas n JOIN events e ON e.id = n.eventId WHERE n.nrInsc = ?1 AND n.tp = ?2 AND "
              "n.chave = ?3 AND e.situacao = ?5 AND e.id <> ?4 LIMIT 1",
              {nrInsc, tp, chave, exceptEventId, kAtivo})
              .empty();
}

std::vector<Validity> State::Validities(const std::string& tp, const std::string& nrInsc,
                                        const std::string& chave) {
  std::vector<Validity> r;
  // When chave is "*", the OR skips the key test, listing every key of tp and nrInsc, sorted by
  // iniValid.
  for (auto& row :
       Query("SELECT tp, nrInsc, chave, iniValid, fimValid FROM validities WHERE tp = ?1 AND nrInsc = ?2 "
             "AND (?3 = '*' OR chave = ?3) ORDER BY iniValid",
             {tp, nrInsc, chave}))
    r.push_back({row[0], row[1], row[2], row[3], row[4]});
  return r;
}

void State::InsertValidity(const Validity& v) {
  Exec("INSERT INTO validities(tp, nrInsc, chave, iniValid, fimValid) VALUES(?1, ?2, ?3, ?4, ?5)",
       {v.tp, v.nrInsc, v.chave, v.iniValid, v.fimValid});
}

// The row is found by tp, nrInsc, chave and its old iniValid, and every row matching all four is
// updated.
void State::UpdateValidity(const Validity& old, const std::string& ini, const std::string& fim) {
  Exec(
      "UPDATE validities SET iniValid = ?5, fimValid = ?6 WHERE tp = ?1 AND nrInsc = ?2 AND chave = ?3 AND "
      "iniValid = ?4",
      {old.tp, old.nrInsc, old.chave, old.iniValid, ini, fim});
}

void State::DeleteValidity(const Validity& v) {
  Exec("DELETE FROM validities WHERE tp = ?1 AND nrInsc = ?2 AND chave = ?3 AND iniValid = ?4",
       {v.tp, v.nrInsc, v.chave, v.iniValid});
}

int State::RemoveContributor(const std::string& nrInsc) {
  // The events are counted first, since Change reports only its own statement; asyncBatches and
  // counters are left as they are.
  const int events = Change("DELETE FROM events WHERE nrInsc = ?1", {nrInsc});
  Exec("DELETE FROM notas WHERE nrInsc = ?1", {nrInsc});
  Exec("DELETE FROM validities WHERE nrInsc = ?1", {nrInsc});
  Exec("DELETE FROM closings WHERE nrInsc = ?1", {nrInsc});
  return events;
}

namespace {
// Same rule as kEventCols: the order must match ToClosing's indexes.
const char* kClosingCols =
    "protocolo, nrInsc, perApur, recibo, eventId, estado, versao, r5011, dhProcess, hash, readyAt";
Closing ToClosing(const Row& r) {
  Closing c;
  c.protocolo = r[0];
  c.nrInsc = r[1];
  c.perApur = r[2];
  c.recibo = r[3];
  c.eventId = r[4];
  c.estado = EstadoDe(r[5]);
  c.versao = r[6];
  c.r5011 = r[7];
  c.dhProcess = r[8];
  c.hash = r[9];
  // An empty readyAt reads as 0.
  c.readyAt = r[10].empty() ? 0 : std::stoll(r[10]);
  return c;
}
}  // namespace

// Only closings that are processando or fechado count, the latest inserted first, so a period
// whose newest closing is reaberto or falhou finds an earlier closed one or none.
std::optional<Closing> State::ClosingOf(const std::string& nrInsc, const std::string& perApur) {
  auto rows =
      Query((std::string("SELECT ") + kClosingCols +
             " FROM closings WHERE nrInsc = ?1 AND perApur = ?2 AND estado IN (?3, ?4) "
             "ORDER BY rowid DESC LIMIT 1")
                .c_str(),
            {nrInsc, perApur, Palavra(EstadoFechamento::Processando), Palavra(EstadoFechamento::Fechado)});
  if (rows.empty()) return std::nullopt;
  return ToClosing(rows[0]);
}

std::optional<Closing> State::ClosingByProtocol(const std::string& protocolo) {
  auto rows = Query((std::string("SELECT ") + kClosingCols + " FROM closings WHERE protocolo = ?1").c_str(),
                    {protocolo});
  if (rows.empty()) return std::nullopt;
  return ToClosing(rows[0]);
}

void State::InsertClosing(const Closing& c) {
  Exec(
      "INSERT INTO closings(protocolo, nrInsc, perApur, recibo, eventId, estado, versao, r5011, dhProcess, "
      "hash, "
      "readyAt) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)",
      {c.protocolo, c.nrInsc, c.perApur, c.recibo, c.eventId, Palavra(c.estado), c.versao, c.r5011,
       c.dhProcess, c.hash, std::to_string(c.readyAt)});
}

void State::SetClosingEstado(const std::string& protocolo, EstadoFechamento estado) {
  Exec("UPDATE closings SET estado = ?2 WHERE protocolo = ?1", {protocolo, Palavra(estado)});
}

// now is bound as text and cast to an integer. Each processando closing becomes fechado, and any
// readyAt later than now is lowered to now. For example, a falhou closing with readyAt 9000 and
// now 5000 stays falhou but gets readyAt 5000; the count includes both kinds of row.
int State::FinishClosings(long long now) {
  return Change(
      "UPDATE closings SET readyAt = MIN(readyAt, CAST(?1 AS INTEGER)), estado = CASE estado WHEN ?2 THEN ?3 "
      "ELSE estado END WHERE estado = ?2 OR readyAt > CAST(?1 AS INTEGER)",
      {std::to_string(now), Palavra(EstadoFechamento::Processando), Palavra(EstadoFechamento::Fechado)});
}

void State::InsertAsyncBatch(const AsyncBatch& b) {
  Exec(
      "INSERT INTO asyncBatches(protocolo, nrInsc, dhRecepcao, xml, resposta, readyAt, cliente) "
      "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7)",
      {b.protocolo, b.nrInsc, b.dhRecepcao, b.xml, b.resposta, std::to_string(b.readyAt), b.cliente});
}

namespace {
const char* kAsyncCols = "protocolo, nrInsc, dhRecepcao, xml, resposta, readyAt, cliente";
AsyncBatch ToAsyncBatch(const Row& r) {
  // readyAt (r[5]) is set on the next line, where an empty value counts as 0.
  AsyncBatch b{r[0], r[1], r[2], r[3], r[4], 0, r[6]};
  b.readyAt = std::stoll(r[5].empty() ? "0" : r[5]);
  return b;
}
}  // namespace

std::optional<AsyncBatch> State::AsyncBatchByProtocol(const std::string& protocolo) {
  auto rows = Query((std::string("SELECT ") + kAsyncCols + " FROM asyncBatches WHERE protocolo = ?1").c_str(),
                    {protocolo});
  if (rows.empty()) return std::nullopt;
  return ToAsyncBatch(rows[0]);
}

std::vector<AsyncBatch> State::DueAsyncBatches(long long now) {
  std::vector<AsyncBatch> r;
  // An empty resposta marks a batch not yet processed; ORDER BY rowid keeps arrival order.
  for (auto& row :
       Query((std::string("SELECT ") + kAsyncCols +
              " FROM asyncBatches WHERE resposta = '' AND readyAt <= CAST(?1 AS INTEGER) ORDER BY rowid")
                 .c_str(),
             {std::to_string(now)}))
    r.push_back(ToAsyncBatch(row));
  return r;
}

void State::SetAsyncBatchAnswer(const std::string& protocolo, const std::string& resposta) {
  Exec("UPDATE asyncBatches SET resposta = ?2 WHERE protocolo = ?1", {protocolo, resposta});
}

int State::MakeAsyncBatchesDue(long long now) {
  // readyAt is lowered to now only where it was later, so a batch already due keeps its earlier
  // time; the count covers every unanswered batch.
  return Change("UPDATE asyncBatches SET readyAt = MIN(readyAt, CAST(?1 AS INTEGER)) WHERE resposta = ''",
                {std::to_string(now)});
}

std::string State::LastVersion(const std::string& nrInsc) {
  // The versao of the contributor's most recently inserted event, or "" when it has none.
  auto rows = Query("SELECT versao FROM events WHERE nrInsc = ?1 ORDER BY rowid DESC LIMIT 1", {nrInsc});
  return rows.empty() ? "" : rows[0][0];
}

}  // namespace sim
