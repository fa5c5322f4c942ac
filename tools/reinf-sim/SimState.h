// The simulator's persistent state (SQLite): received events, validities of table events, period closings
// and counters for receipts and protocols. Survives a restart of the service. Every call is made with the
// caller holding the service's lock; statements take their values as bound parameters only.
#pragma once

#include <sqlite3.h>

#include <optional>
#include <string>
#include <vector>

namespace sim {

// What became of a received event. Kept as its number, which is also the situacaoEvento the
// receipt consultation gives.
enum class Situacao { Ativo = 1, Retificado = 2, Excluido = 3 };

// Where the closing of a period stands. Kept as its word ("processando", "fechado", "reaberto",
// "falhou"); a closing that is processing or closed closes its period.
enum class EstadoFechamento { Processando, Fechado, Reaberto, Falhou };

struct EventRow {
  std::string id, nrInsc, tp, perApur, chave, recibo, protocolo;
  Situacao situacao = Situacao::Ativo;
  std::string recebido, iniValid, fimValid, tpProc, nrProc, xml, versao;
};

struct Validity {
  std::string tp, nrInsc, chave, iniValid, fimValid;
};

struct Closing {
  std::string protocolo, nrInsc, perApur, recibo, eventId;
  EstadoFechamento estado = EstadoFechamento::Processando;
  std::string versao, r5011, dhProcess, hash;
  long long readyAt = 0;  // milliseconds since the epoch when a closing in processing completes
};

// A batch of the asynchronous service (layout 2.x): received with its protocol, processed once its
// time has come; resposta holds the answer of the processed batch (empty before).
struct AsyncBatch {
  std::string protocolo, nrInsc, dhRecepcao, xml, resposta;
  long long readyAt = 0;  // milliseconds since the epoch
  std::string cliente;    // CNPJ of the transmission certificate
};

using Row = std::vector<std::string>;

class State {
 public:
  // ":memory:" keeps nothing across restarts.
  bool Open(const std::string& path, std::string* error);
  ~State();

  bool Begin();
  bool Commit();
  void Rollback();

  long long Next(const std::string& counter, long long first);

  std::optional<EventRow> EventById(const std::string& id);
  // Every event held, in the order received.
  std::vector<EventRow> AllEvents();
  std::optional<EventRow> EventByReceipt(const std::string& recibo);
  std::optional<EventRow> ActiveByKey(const std::string& nrInsc, const std::string& tp,
                                      const std::string& chave);
  std::vector<EventRow> Events(const std::string& nrInsc, const std::string& tp);
  std::vector<EventRow> ActiveInPeriod(const std::string& nrInsc, const std::string& perApurPrefix);
  // Active events whose period (AAAA-MM) lies from `from` to `to`, both included.
  std::vector<EventRow> ActiveBetween(const std::string& nrInsc, const std::string& from,
                                      const std::string& to);
  void InsertEvent(const EventRow& e);
  void SetSituacao(const std::string& id, Situacao situacao);

  // Invoices (issuer|serie|numDocto) named by an event, to find one sent again in another active event.
  void InsertNotas(const std::string& eventId, const std::string& nrInsc, const std::string& tp,
                   const std::vector<std::string>& chaves);
  bool ActiveNota(const std::string& nrInsc, const std::string& tp, const std::string& chave,
                  const std::string& exceptEventId);

  // chave "*" lists every key.
  std::vector<Validity> Validities(const std::string& tp, const std::string& nrInsc,
                                   const std::string& chave);
  void InsertValidity(const Validity& v);
  void UpdateValidity(const Validity& old, const std::string& ini, const std::string& fim);
  void DeleteValidity(const Validity& v);
  // Forgets a contributor: its events, invoices, validities and closings. Returns the events it had.
  int RemoveContributor(const std::string& nrInsc);

  std::optional<Closing> ClosingOf(const std::string& nrInsc, const std::string& perApur);
  std::optional<Closing> ClosingByProtocol(const std::string& protocolo);
  void InsertClosing(const Closing& c);
  void SetClosingEstado(const std::string& protocolo, EstadoFechamento estado);
  // Closings still processing at `now` are done now (one in processing is closed, one that failed
  // stays failed); returns how many.
  int FinishClosings(long long now);

  std::string LastVersion(const std::string& nrInsc);

  void InsertAsyncBatch(const AsyncBatch& b);
  std::optional<AsyncBatch> AsyncBatchByProtocol(const std::string& protocolo);
  // Batches not processed yet whose time has come (readyAt <= now), in the order they were received.
  std::vector<AsyncBatch> DueAsyncBatches(long long now);
  void SetAsyncBatchAnswer(const std::string& protocolo, const std::string& resposta);
  // Every batch not processed yet is due at `now`; returns how many.
  int MakeAsyncBatchesDue(long long now);

 private:
  std::vector<Row> Query(const char* sql, const std::vector<std::string>& params);
  void Exec(const char* sql, const std::vector<std::string>& params);
  // Exec, returning the number of rows it changed.
  int Change(const char* sql, const std::vector<std::string>& params);
  static EventRow ToEvent(const Row& r);
  sqlite3* db_ = nullptr;
};

}  // namespace sim
