// The send record: every send is written here, in the company folder, before its batch leaves,
// with the signed events exactly as sent and what their acceptance must write into the company
// tables. The service's outcome of each event is recorded here before any table is touched; the
// tables are then written from the record, and writing them again is harmless. A send whose
// outcome is not known yet (the program was killed, the answer was lost, a batch is still being
// processed) stays open, and the next start finishes it (RecuperacaoEnvios.h).
//
// The store is an SQLite database (rollback journal, synchronous FULL): each call below is one
// transaction, durable when it returns, and a crash leaves the previous state whole.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pcnConversaoReinf.h"

struct sqlite3;

namespace app {

// What the service's acceptance of one event writes into the company tables (stored by number:
// new kinds go at the end).
enum class TAcaoEscrita {
  MarcaR1000,       // ES_1000: CDRF_REG "1" on its first row
  MarcaR1070,       // RF_PROCJ: CDRF_REG "1" on the row whose COD_REG is Chave
  Recibo,           // Tabela: NR_RECIBO := receipt on the row whose NO_REG is Chave
  ReciboPeriodo,    // Tabela: NR_RECIBO := receipt on every row of period Chave and provider Chave2
  ExcluirRecibo,    // Tabela: NR_RECIBO := "" on every row holding the excluded receipt Chave
  LimparBase,       // every receipt, mark and history row of the company
  ReciboRetificado  // Tabela: NR_RECIBO := receipt on every row holding the rectified receipt Chave
};

struct TEscritaAceite {
  TTipoEvento Evento{};  // the event whose acceptance asks for it
  TAcaoEscrita Acao{};
  std::string Tabela, Chave, Chave2;
  bool Feita = false;
};

// Where one event stands with the service.
enum class TEstadoEvento {
  Aguardando,   // posted (or about to be), outcome unknown: resent identically to learn it
  Processando,  // received in a batch (layout 2.x) not processed yet: consulted by its protocol
  Aceito,       // the service holds it: Recibo is its receipt
  Recusado,     // the service refused it (its answer says why)
  NaoEnviado    // it never reached the service
};

struct TEventoRegistrado {
  std::string Id;  // without the "ID" letters
  TTipoEvento Tipo{};
  std::string XML;        // the signed event as sent
  std::string Protocolo;  // the batch's protocol, once the service received it (layout 2.x)
  TEstadoEvento Estado = TEstadoEvento::Aguardando;
  std::string CodRetorno, DescRetorno, Recibo, ProtocoloEntrega;
};

// The history row the send writes (the mode's event); its outcome comes from that event.
struct THistoricoPlanejado {
  int TIPO_REG = 0;  // 0: the mode writes no history
  int NO_REG = 0;
  std::string OPCAO, MES_REF;
  TTipoEvento TipoModo{};
};

struct TEnvioRegistrado {
  int64_t Numero = 0;                // given by the record
  std::string Criado;                // "yyyy-mm-dd hh:nn:ss"
  std::string Modo, Chave5, Chave6;  // the launch that made the send
  std::string Versao, Contribuinte;
  THistoricoPlanejado Historico;
  // The outcome of the last history row written, "COD_RET|NR_RECIBO" ("" before one).
  std::string HistoricoGravado;
  std::vector<TEventoRegistrado> Eventos;
  std::vector<TEscritaAceite> Escritas;

  // Every event's outcome is known or it never left.
  bool Decidido() const;
  // Decided, and every write of an accepted event done.
  bool Completo() const;
  const TEventoRegistrado* Evento(const std::string& id) const;
};

class TRegistroEnvios {
 public:
  // The record of a company folder: DocREINF/envios-reinf.sqlite.
  static std::string Caminho(const std::string& pastaEmpresa);
  // Whether the company has a record at all (a company that never sent has none).
  static bool Existe(const std::string& pastaEmpresa);

  // Opens (creating it and its folder when needed); throws std::runtime_error with the reason.
  explicit TRegistroEnvios(const std::string& arquivo);
  ~TRegistroEnvios();
  TRegistroEnvios(const TRegistroEnvios&) = delete;
  TRegistroEnvios& operator=(const TRegistroEnvios&) = delete;

  // Records a send about to leave; returns its number.
  int64_t Registrar(const TEnvioRegistrado& envio);
  // The protocol of the batch that carried these events (layout 2.x): they are now in processing.
  void RegistrarProtocolo(int64_t envio, const std::vector<std::string>& ids, const std::string& protocolo);
  // What the service said of one event (only events whose state changes need be given).
  void RegistrarEvento(int64_t envio, const TEventoRegistrado& evento);
  void MarcarEscritaFeita(int64_t envio, size_t indice);
  void MarcarHistorico(int64_t envio, const std::string& gravado);
  // A completed send leaves the list of open ones.
  void Concluir(int64_t envio);

  std::optional<TEnvioRegistrado> Ler(int64_t envio);
  // The sends not completed, oldest first.
  std::vector<TEnvioRegistrado> Abertos();
  // Every send (completed or not) holding an event of the kind, newest first.
  std::vector<TEnvioRegistrado> EnviosComTipo(TTipoEvento tipo);

 private:
  void Executar(const std::string& sql);
  sqlite3* db_ = nullptr;
};

const char* TextoEstado(TEstadoEvento e);

}  // namespace app
