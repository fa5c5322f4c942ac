// The simulated EFD-Reinf service itself: reception of a batch (validation, signature, certificate and
// business rules against the persistent state) and the consultations, producing the answer documents in the
// shape of each layout version, signed by the service certificate.
#pragma once

#include <libxml/tree.h>
#include <openssl/x509.h>

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "SimDsig.h"
#include "SimState.h"
#include "SimXml.h"

namespace sim {

struct ServiceConfig {
  // Answer the R-5001 of table events as the real service does: empty perApur and a bare ideEstab/tpInsc 0.
  bool offSchemaTableAnswers = true;
  // How long an asynchronous closing (R-2099 from layout 1.05.00) stays "em processamento".
  int closingDelayMs = 3000;
  // Layout 2.x: how long a batch of the asynchronous service stays "em processamento" (cdResposta 1)
  // before it is processed.
  int batchDelayMs = 2000;
};

// The answer to a request of the REST API (layout 2.x): the HTTP status and the XML body (empty for
// a status the manual gives no body).
struct RestAnswer {
  int status = 200;
  std::string body;
};

// What the TLS layer learnt about the client.
struct ClientInfo {
  std::string cnpj;  // 14 digits from the client certificate, empty when it has none
  bool expired = false;
};

// One occurrence of an answer (MS code and text).
struct Ocorrencia {
  std::string codigo, descricao, local;
};

// Totals an event implies, in the R-5001 form; merged per period into the R-5011.
struct CrValor {
  std::string cr;
  std::int64_t valor = 0, susp = 0;
};
struct Totals {
  std::string estabTp, estabNr;
  bool hasRTom = false;
  std::string cnpjPrestador, cno;
  std::int64_t tomBase = 0;
  std::vector<CrValor> tomCr;
  bool hasRPrest = false;
  std::string tpInscTomador, nrInscTomador;
  std::int64_t prBase = 0, prRetPrinc = 0, prRetAdic = 0, prNRetPrinc = 0, prNRetAdic = 0;
  struct RepAD {
    std::string cnpj;
    std::int64_t rep = 0;
    CrValor cr;
  };
  std::vector<RepAD> repAD;
  std::vector<CrValor> coml, aquis, cprb;
  bool hasEsp = false;
  std::int64_t espReceita = 0;
  CrValor esp;
  bool AnyValue() const;
};

struct PeriodTotals;

// What an R-5011 is written from (in layout 1.02.00, which has none, the R-5001 of the closing).
// Written with designated initializers; what is left out is empty.
struct R5011Params {
  std::string versao{};
  std::string perApur{};
  std::string root{};
  std::string cdRetorno{};  // "0" SUCESSO, "1" ERRO, "2" EM PROCESSAMENTO
  std::string descRetorno{};
  std::vector<Ocorrencia> ocorrs{};
  std::string protocolo{};
  std::string dhProcess{};
  std::string idEv{};
  std::string hash{};
  std::string recibo{};     // the closing's receipt, once it has one
  bool withTotals = false;  // the period's totals (infoTotalContrib)
};

class Service {
 public:
  // One event of a batch being judged (SimServiceItem.h).
  struct Item;

  Service(SchemaRegistry& schemas, State& state, const AnswerSigner& signer, X509_STORE* trust,
          ServiceConfig cfg);

  // The content of ReceberLoteEventosResult for the loteEventos element of the request.
  std::string ReceberLoteEventos(xmlNode* loteEventos, const ClientInfo& client);
  // Consultations (SimConsultations.cpp).
  // ConsultaInformacoesConsolidadas / ConsultaResultadoFechamento2099: the R-5011 of a closing.
  std::string ConsultaFechamento(xmlNode* operation, bool resultadoFechamento2099, const ClientInfo& client);
  // ConsultaReciboEvento{N}: the receipt list.
  std::string ConsultaReciboEvento(xmlNode* operation, const std::string& n, const ClientInfo& client);

  // The totals an event implies (SimTotals.cpp).
  static Totals ComputeTotals(xmlNode* evt, const std::string& tp, const std::string& versao);

  // Layout 2.x, the asynchronous batch (SimAsync.cpp).
  // POST /recepcao/lotes: the batch is checked (batch schema with at most 50 events, transmission
  // certificate against the contributor) and kept under a new protocol: 201 with cdResposta 1, or
  // 422 with cdResposta 7 and the occurrences.
  RestAnswer ReceberLoteAssincrono(const std::string& body, const ClientInfo& client);
  // GET /consulta/lotes/{protocolo}: 200 with cdResposta 1 while the batch waits, then with its
  // processed answer (cdResposta 2 or 3, one R-9001/R-9005/R-9011/R-9015 per event); 404
  // (cdResposta 9) for a protocol unknown to this contributor; 422 (cdResposta 8) for a text that is
  // no protocol.
  RestAnswer ConsultarLoteAssincrono(const std::string& protocolo, const ClientInfo& client);
  // GET /consulta/reciboevento/{RNNNN}/{tpInsc}/{nrInsc}/{key...} (SimRecibos.cpp): the events of a
  // kind the contributor holds under that key, in this simulator's own answer document: 200 with
  // cdResposta 1 (found) or 0 (none); 422 (cdResposta 8) for a malformed value or another
  // contributor; 404 for a kind or a path shape the service does not have.
  RestAnswer ConsultarRecibosAssincrono(const std::string& caminho, const ClientInfo& client);
  // Processes, in reception order, every batch whose time has come. A worker calls it; so does each
  // consultation, before it answers.
  void ProcessarLotesAssincronos();
  // The answer of an internal error (HTTP 500, cdResposta 99).
  static RestAnswer ErroInternoAssincrono(const std::string& detalhe);
  // The answer to a REST path the service does not have: 404 with the batch answer document
  // (cdResposta 9, occurrence MS0010 naming the path).
  static RestAnswer RecursoNaoEncontrado(const std::string& caminho);

  // Administration for tests (SimAdmin.cpp).
  // The events the service holds, one line each: "ID R-TTTT PERAPUR RECIBO SITUACAO" (a dash for an
  // empty field; SITUACAO ativo, retificado or excluido), in the order received.
  std::string EventosGuardados();
  // Every batch of layout 2.x still waiting is processed now, and every closing of layout 1.x still
  // processing is done now; answers how many of each ("lotes N\nfechamentos M\n") once they are.
  std::string ProcessarAgora();

 private:
  void CheckEvent(Item& item, const std::string& versao, const ClientInfo& client, std::size_t batchSize);
  // Every event of a batch checked (CheckEvent) and, when its document passed, put to the rules.
  void Judge(std::vector<Item>& items, const std::string& versao, const ClientInfo& client);

  // Reception rules (SimRules.cpp): the rules of the event's family against the state; an event
  // they accept is recorded with its receipt.
  void ApplyRules(Item& item, const std::string& versao, std::size_t batchSize);
  struct Reception;  // one event under the rules
  enum class Verdict {
    Refused,   // the occurrences are in the item
    Accepted,  // to be recorded with a new receipt
    Recorded,  // the rules recorded it themselves (closings)
  };
  void ResendRules(Reception& r, const EventRow& held);
  Verdict TableRules(Reception& r);
  // The R-1000 that removes a contributor from restricted production (verProc "RemoverContribuinte",
  // classTrib "00"): everything the service holds of its root is forgotten.
  Verdict RemovalRules(Reception& r);
  Verdict PeriodicRules(Reception& r);
  Verdict Periodic4000Rules(Reception& r);
  Verdict Closing4099Rules(Reception& r);
  Verdict Reopening2098Rules(Reception& r);
  Verdict Closing2099Rules(Reception& r);
  Verdict ExclusionRules(Reception& r);
  // The active event an event with indRetif 2 rectifies, by the receipt it names.
  Verdict FindRectified(Reception& r, std::string& rectifiedId);
  // The occurrences of an R-2099 against what its period holds (the flags of infoFech and a first
  // period without movement).
  std::vector<Ocorrencia> ClosingErrors(const Item& item);
  void RecordClosing2099(Reception& r, bool async, const std::vector<Ocorrencia>& closingErrors);
  void RecordAccepted(Reception& r);
  bool InForce(const std::string& root, const std::string& period);
  // An R-1070 of that process (any kind when tpProc is empty) in force in the period (AAAA-MM).
  bool ProcessInForce(const std::string& root, const std::string& tpProc, const std::string& nrProc,
                      const std::string& period);
  std::string NewReceipt(const std::string& tp);
  std::string NewProtocol();

  // Answer building (SimAnswers.cpp).
  // The answer of one event of a batch, signed: its R-5001 (or, for closings of the early layouts, the
  // closing's totals).
  std::string EventAnswer(const Item& item, const std::string& versao, const ClientInfo& client);
  std::string R5001Xml(const Item& item, const std::string& versao, const ClientInfo& client);
  std::string StatusXml(const std::string& versao, const std::string& cdRetorno,
                        const std::string& descRetorno, const std::vector<Ocorrencia>& ocorrs);
  PeriodTotals SumPeriod(const std::string& root, const std::string& perApur);
  void ContribFlags(Item& item);
  static const char* R5011Local(const std::string& versao);
  std::string BuildR5011(const R5011Params& p);
  std::string ClosingR5001(const R5011Params& p);
  std::string BatchError(const std::string& versao, const ClientInfo& client,
                         const std::vector<Ocorrencia>& o);
  // Parses an unsigned answer document, signs it over the element carrying the id, returns it without
  // the XML declaration.
  std::string SignDocument(const std::string& xml, const char* signedLocal);

  // Layout 2.x (SimAsync.cpp, SimRetornos2x.cpp).
  std::string NewAsyncProtocol();
  std::string ProcessarLoteAssincrono(const AsyncBatch& lote);
  // The answer document of one event of a processed batch, signed: R-9001, R-9005, R-9011 or R-9015.
  std::string RetornoEventoAssincrono(const Item& item, const AsyncBatch& lote);
  std::string R9001Xml(const Item& item, const AsyncBatch& lote, const std::string& tpEv);
  std::string R9005Xml(const Item& item, const AsyncBatch& lote, const std::string& tpEv);
  std::string R9011Xml(const Item& item, const AsyncBatch& lote);
  std::string R9015Xml(const Item& item, const AsyncBatch& lote);
  std::mutex asyncMu_;  // one processing of the batches at a time

  SchemaRegistry& schemas_;
  State& state_;
  const AnswerSigner& signer_;
  X509_STORE* trust_;
  ServiceConfig cfg_;
  std::mutex mu_;
};

// The event kind ("2010") of an event element's local name ("evtServTom"); empty when unknown.
std::string EventKind(const std::string& local);
// "v1_05_01" from a Reinf namespace; empty when the namespace is not one.
std::string VersionOf(const std::string& ns, std::string* name = nullptr);
// A layout of the asynchronous service ("v2_01_02").
inline bool EhLeiauteAssincrono(const std::string& versao) {
  return versao.rfind("v2_", 0) == 0;
}

}  // namespace sim
