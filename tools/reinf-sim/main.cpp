// reinf-sim: a simulated EFD-Reinf web service on loopback, with mutual TLS: the SOAP service of layouts
// 1.02.00 to 1.05.01 and the asynchronous REST batch of layout 2.1.2.
#include <libxml/parser.h>
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "SimDsig.h"
#include "SimFaults.h"
#include "SimServer.h"
#include "SimService.h"
#include "SimState.h"
#include "SimXml.h"

namespace {

// Set by the signal handler and read by the accept loop and the batch thread; atomic so the store
// made in the handler is seen by the other threads.
std::atomic<bool> g_stop{false};
// The handler only stores the flag, keeping within what a signal handler may do; all shutdown work
// follows once Run returns.
void OnSignal(int) {
  g_stop.store(true);
}

// Raw string literal so the multi-line text keeps its layout; printed verbatim by --help and -h.
const char* kHelp = R"(usage: reinf-sim --cert FILE --key FILE --client-ca FILE --schemas DIR [options]

A simulated EFD-Reinf web service for tests and the demo: SOAP 1.1 for layouts 1.02.00, 1.03.00, 1.03.02,
1.04.00, 1.05.00 and 1.05.01, and the asynchronous REST batch of layout 2.1.2.
It listens on loopback with mutual TLS; the first line on standard output is always
"listening on https://127.0.0.1:PORT". SIGTERM or SIGINT stop it cleanly.

Paths and operations (as the real service):
  /WsREINF/RecepcaoLoteReinf.svc            ReceberLoteEventos
  /WsREINFConsultas/ConsultasReinf.svc      ConsultaInformacoesConsolidadas, ConsultaResultadoFechamento2099,
                                            ConsultaReciboEvento{1000,1070,2010,2020,2030,2040,2050,2055,2060,
                                            2098,2099,3010}
  SOAPAction "http://sped.fazenda.gov.br/<service>/<operation>"; a wrong action or path gives an HTTP 500
  SOAP fault (ActionNotSupported).
  POST /recepcao/lotes                      layout 2.1.2: an envioLoteEventosAssincrono batch (application/xml,
                                            at most 50 events); 201 with the protocol (cdResposta 1), 422 with
                                            occurrences (cdResposta 7), 415 for another media type or a body that
                                            is not XML, 495 for an expired client certificate
  GET /consulta/lotes/{protocolo}           the batch: cdResposta 1 until it is processed (--batch-delay), then 2
                                            or 3 with one R-9001/R-9005/R-9011/R-9015 per event (evtDupl="true"
                                            for an identical event received before); 404 unknown protocol, 422
                                            not a protocol
  GET /consulta/reciboevento/R{NNNN}/{tpInsc}/{nrInsc}/{key...}
                                            the receipts of a kind under a key (the README lists the
                                            paths): HTTP 200 with this simulator's own document
                                            retornoRecibosEvento (urn:reinf-sim:retornoRecibosEvento:v1):
                                            cdResposta 1 and per event id, nrRecibo, situacao (ativo,
                                            retificado, excluido), dhRecepcao and canal, or cdResposta 0
                                            when none; 422 (cdResposta 8) for a malformed value or another
                                            contributor (nrInsc is the 8-digit CNPJ root); 404 for a kind
                                            or path shape it does not have
  Any other path without a SOAPAction that is no .svc: HTTP 404 with the batch answer document
  (retornoLoteEventosAssincrono, cdResposta 9, occurrence MS0010 naming the path).

Administration (same port and client certificate; plain text answers):
  /admin/fault           POST a fault text (see --fault; default *1) to queue it, POST "clear" to drop all, GET
                         to list what is pending
  GET /admin/eventos     the events the service holds, one line each, in the order received:
                           ID R-TTTT PERAPUR RECIBO SITUACAO
                         (PERAPUR the period, or the start of a table event's validity; a dash for an empty
                         field; SITUACAO ativo, retificado or excluido). Batches of layout 2.1.2 not processed
                         yet hold no events: POST /admin/processar first
  POST /admin/processar  processes now every batch of layout 2.1.2 still waiting and finishes every closing
                         (R-2099 of 1.05.00 or later) still "em processamento"; answers "lotes N" and
                         "fechamentos M" (how many) once they are done, so that a test waits on it

Options:
  --listen HOST:PORT     address to listen on (default 127.0.0.1:0; port 0 picks a free one; loopback only)
  --cert FILE            server certificate (PEM, chain allowed); also signs the answers
  --key FILE             its private key (PEM, unencrypted)
  --client-ca FILE       CA certificates (PEM) a client certificate and an event signer must chain to
  --schemas DIR          official schemas: one folder per layout version plus comunicacao/ (or a flat folder)
  --state FILE           SQLite file with received events, validities and closings (default: in memory);
                         kept across restarts
  --closing-delay MS     how long an R-2099 of layout 1.05.00 or later stays "em processamento" before its
                         R-5011 is available by consultation (default 3000)
  --batch-delay MS       how long a batch of layout 2.1.2 stays "em processamento" before it is processed
                         (default 2000)
  --strict-answers       answer the R-5001 of table events (R-1000, R-1070) valid against the schema; by
                         default they come as the real service sends them from 1.04.00: empty perApur and a
                         bare ideEstab/tpInsc 0
  --fault SPEC           inject a fault (repeatable). SPEC is KIND[:ARG][@PATH][*N]; without *N every request,
                         with @PATH only the requests whose path starts with PATH (/consulta/lotes: the
                         consultations of a batch, not its post):
                           delay:MS      wait MS milliseconds before answering
                           reset-before  reset the connection before any answer byte
                           reset-middle  send half of the answer, then reset the connection
                           http500       HTTP 500 with a SOAP fault (InternalServiceFault); in REST, with
                                         the batch answer document (cdResposta 99)
                           http429:S     (REST) HTTP 429 Too Many Requests with Retry-After: S seconds
                           malformed     HTTP 200 whose body stops being XML half-way
                           truncated     HTTP 200 announcing the full length, half sent, clean close
                           empty         HTTP 200 with an empty body
                           bad-value     HTTP 200, the whole answer, but its first dhProcess is no date
                           wrong-cert    present the --wrong-cert certificate in the TLS handshake (per
                                         connection)
                         delay, reset-middle, malformed, truncated and bad-value act AFTER the request was
                         processed and its outcome stored (the 1.x batch judged and its events held, the
                         2.x batch kept under its protocol, a 2.x consultation answered): the service
                         accepted, only the answer is late or lost. reset-before, http500, http429 and empty act
                         before: nothing is processed.
  --wrong-cert FILE      server certificate for the wrong-cert fault (e.g. one from an untrusted CA)
  --wrong-key FILE       its key
  --verbose              one line per request and TLS refusals on standard error
  --help                 this text

Answers: retornoLoteEventos with one R-5001 (evtTotal) per event, R-5011 (evtTotalContrib) and
retornoRecibosChaveEvento, in the namespace version of the request and the shape of that layout, signed
(RSA-SHA256, enveloped) by --cert. Before 1.05.00 a closing (R-2099) is processed at once; before 1.04.00 its
totals ride in the batch answer in place of its R-5001 (an R-5011, or in 1.02.00 an R-5001 with the period's
totals); early consultations may name the closing by its receipt (numeroReciboFechamento).
Checks made on reception: batch and events against the official schemas; each event's signature (libxmlsec1:
C14N, RSA-SHA256, one reference to the event id, X509Certificate: MS0007 when it does not verify) and its
certificate chain (MS0003, MS0004, MS0006); the client and signer certificates' CNPJ root against the
contributor (MS0015); tpAmb 2 (MS0038); an Id the service holds (below); R-1000 in force (MS1009); duplicates per period and key (MS1089/MS1091/MS1182); rectification and exclusion by
receipt (MS1022/MS1024/MS0033/MS0034/MS0035/MS0039); every process named by an event with an R-1070 in force
in its period (MS1037); one invoice in one active R-2010/R-2020 only (MS1023/MS1055); closed period
(MS1078/MS1138/MS1092); reopening (MS1060); R-2099 flags against the period (MS1061-MS1072, MS1075) and its
first period without movement, compSemMovto (MS1216/MS1217); R-2099 alone in its batch from 1.05.00.
Layout 2.1.2 applies the same rules when the batch is processed, plus: R-1050 validities (as R-1070); the
R-4000 events (R-4010, R-4020, R-4040, R-4080) per period, establishment and beneficiary, with rectification
by receipt; R-4099 closing (alone in its batch) and reopening of the R-4000 series, apart from the R-2099
closing; the beneficiary of an R-4010 (R-4020) named by cpfBenef (cnpjBenef) or, only without it, by
nmBenef (MS1270).
A resend of an event whose Id the service holds: the identical event (the same canonical XML of the event
element, C14N 1.0, the signature aside) is not held again and gets its first acceptance back: in 1.x its
R-5001 with cdRetorno 1, occurrence MS0022 and infoTotal/nrRecArqBase the first receipt (nrProtEntr the
first protocol of a closing); in 2.1.2 evento evtDupl="true" with its R-9001/R-9005/R-9011/R-9015 holding
cdRetorno 1, occurrence MS0022 and infoRecEv/nrRecArqBase the first receipt (batch cdResposta 3). The same
Id with other content is refused with MS0037 and no receipt. A new Id for an event the period already holds
meets the duplicate rules above (MS1089 and the like).
)";

// Consumes the value after the option at args[i], moving i onto it so the loop's ++i then skips
// it. An option given last with no value prints a message and returns false, which callers turn
// into exit code 2.
bool Take(std::vector<std::string>& args, std::size_t& i, std::string* out) {
  if (i + 1 >= args.size()) {
    std::cerr << "reinf-sim: " << args[i] << " precisa de um valor\n";
    return false;
  }
  *out = args[++i];
  return true;
}

// Runs the service until SIGTERM or SIGINT; every object it makes is destroyed before it returns.
int Serve(const sim::ServerConfig& server, const sim::ServiceConfig& service, const std::string& schemasDir,
          const std::string& statePath, sim::FaultQueue& faults) {
  std::string error;
  // The schemas are indexed first: a missing folder, or one without any .xsd carrying a
  // targetNamespace, gives Count 0 and exit 1 before state or keys are opened.
  sim::SchemaRegistry schemas(schemasDir);
  if (schemas.Count() == 0) {
    std::cerr << "reinf-sim: nenhum esquema encontrado em " << schemasDir << "\n";
    return 1;
  }
  sim::State state;
  // statePath is ":memory:" unless --state was given.
  if (!state.Open(statePath, &error)) {
    std::cerr << "reinf-sim: " << error << "\n";
    return 1;
  }
  sim::AnswerSigner signer;
  // The same key and certificate that serve TLS sign the answers.
  if (!signer.Load(server.key, server.cert, &error)) {
    std::cerr << "reinf-sim: " << error << "\n";
    return 1;
  }
  // Owned with X509_STORE_free so the store is freed on every early return; being declared before
  // svc, which gets only the raw pointer, it is destroyed after svc.
  std::unique_ptr<X509_STORE, decltype(&X509_STORE_free)> trust(X509_STORE_new(), X509_STORE_free);
  // X509_STORE_load_file returns 1 on success; anything else, such as an unreadable file, stops
  // with exit 1.
  if (X509_STORE_load_file(trust.get(), server.clientCa.c_str()) != 1) {
    std::cerr << "reinf-sim: AC de clientes ilegível: " << server.clientCa << "\n";
    return 1;
  }
  // Objects are declared in dependency order: svc takes schemas, state, signer and the trust
  // store, srv takes svc and faults; reverse destruction tears srv down first and the trust store
  // last.
  sim::Service svc(schemas, state, signer, trust.get(), service);
  sim::Server srv(server, svc, faults);
  if (!srv.Start(&error)) {
    std::cerr << "reinf-sim: " << error << "\n";
    return 1;
  }
  // Layout 2.x: the batches are processed apart from the requests, once their time has come.
  std::thread processamento([&svc] {
    while (!g_stop.load()) {
      // Polls every 100 ms, so a stop is noticed within about that time plus one processing pass;
      // the lambda captures svc by reference, and the join below keeps svc alive for the whole
      // loop.
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      try {
        svc.ProcessarLotesAssincronos();
      } catch (const std::exception& e) {
        std::cerr << "reinf-sim: processamento de lotes: " << e.what() << "\n";
      }
    }
  });
  // SIGTERM and SIGINT stay blocked in every thread; the accept loop alone takes them, while it waits
  // (Server::Run), so no connection thread is ever interrupted by them.
  struct sigaction sa {};
  // sa is zero-initialized, so its mask and flags are empty; the same handler serves both stop
  // signals.
  sa.sa_handler = OnSignal;
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGINT, &sa, nullptr);
  // With SIGPIPE ignored, writing to a connection the client already closed fails on that write
  // instead of ending the process.
  signal(SIGPIPE, SIG_IGN);
  // std::endl flushes, so a parent reading standard output through a pipe gets the line at once;
  // port() is the bound port, the free one picked when 0 was asked.
  std::cout << "listening on https://127.0.0.1:" << srv.port() << std::endl;
  // Run returns once g_stop is set; the batch thread reads the same flag and leaves its loop, so
  // the join below ends within about one poll.
  srv.Run(g_stop);
  processamento.join();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Blocked before any thread exists, so that every thread inherits the mask.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGINT);
  // pthread_sigmask sets this thread's mask; every thread made later, in Serve or the server,
  // inherits it.
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  // The program name is left out, so args[0] is the first option.
  std::vector<std::string> args(argv + 1, argv + argc);
  sim::ServerConfig server;
  sim::ServiceConfig service;
  // ":memory:" is SQLite's name for a database held only in memory, so nothing persists without
  // --state.
  std::string schemasDir, statePath = ":memory:";
  sim::FaultQueue faults;
  // Options may come in any order; a repeated option overrides the earlier value, except --fault,
  // which adds one more each time.
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    std::string v;
    // Help is printed and exit 0 before the required options are checked, so --help works alone.
    if (a == "--help" || a == "-h") {
      std::cout << kHelp;
      return 0;
    } else if (a == "--listen") {
      if (!Take(args, i, &v)) return 2;
      auto colon = v.rfind(':');
      if (colon == std::string::npos) {
        std::cerr << "reinf-sim: --listen espera HOST:PORT\n";
        return 2;
      }
      server.host = v.substr(0, colon);
      // "localhost" becomes the numeric loopback address.
      if (server.host == "localhost") server.host = "127.0.0.1";
      try {
        // std::stoi throws on a value with no leading digits or outside int range; the catch below
        // turns both into exit 2.
        server.port = std::stoi(v.substr(colon + 1));
      } catch (...) {
        std::cerr << "reinf-sim: porta inválida em --listen\n";
        return 2;
      }
      // Port 0 is kept on purpose: it asks for a free port.
      if (server.port < 0 || server.port > 65535) {
        std::cerr << "reinf-sim: porta inválida em --listen\n";
        return 2;
      }
    } else if (a == "--cert") {
      if (!Take(args, i, &server.cert)) return 2;
    } else if (a == "--key") {
      if (!Take(args, i, &server.key)) return 2;
    } else if (a == "--client-ca") {
      if (!Take(args, i, &server.clientCa)) return 2;
    } else if (a == "--wrong-cert") {
      if (!Take(args, i, &server.wrongCert)) return 2;
    } else if (a == "--wrong-key") {
      if (!Take(args, i, &server.wrongKey)) return 2;
    } else if (a == "--schemas") {
      if (!Take(args, i, &schemasDir)) return 2;
    } else if (a == "--state") {
      if (!Take(args, i, &statePath)) return 2;
    } else if (a == "--closing-delay") {
      if (!Take(args, i, &v)) return 2;
      try {
        // A parse failure becomes -1, so the single check below refuses both unparsable and
        // negative values; 0 is accepted.
        service.closingDelayMs = std::stoi(v);
      } catch (...) {
        service.closingDelayMs = -1;
      }
      if (service.closingDelayMs < 0) {
        std::cerr << "reinf-sim: --closing-delay inválido\n";
        return 2;
      }
    } else if (a == "--batch-delay") {
      if (!Take(args, i, &v)) return 2;
      try {
        // Same handling as --closing-delay: unparsable or negative gives exit 2, 0 is accepted.
        service.batchDelayMs = std::stoi(v);
      } catch (...) {
        service.batchDelayMs = -1;
      }
      if (service.batchDelayMs < 0) {
        std::cerr << "reinf-sim: --batch-delay inválido\n";
        return 2;
      }
    } else if (a == "--strict-answers") {
      // By default the R-5001 of table events comes in the off-schema shape; this option turns
      // that off.
      service.offSchemaTableAnswers = false;
    } else if (a == "--fault") {
      if (!Take(args, i, &v)) return 2;
      std::string err;
      // On a bad SPEC ParseFault returns nothing and puts the reason in err; valid faults are
      // queued in the order given.
      auto f = sim::ParseFault(v, -1, &err);
      if (!f) {
        std::cerr << "reinf-sim: " << err << "\n";
        return 2;
      }
      faults.Add(*f);
    } else if (a == "--verbose") {
      server.verbose = true;
    } else {
      std::cerr << "reinf-sim: opção desconhecida: " << a << " (veja --help)\n";
      return 2;
    }
  }
  // Checked after the loop, so the required options may appear anywhere on the line.
  if (server.cert.empty() || server.key.empty() || server.clientCa.empty() || schemasDir.empty()) {
    std::cerr << "reinf-sim: --cert, --key, --client-ca e --schemas são obrigatórios (veja --help)\n";
    return 2;
  }
  // Exactly one of the pair is refused; both or neither pass.
  if (server.wrongCert.empty() != server.wrongKey.empty()) {
    std::cerr << "reinf-sim: --wrong-cert e --wrong-key vão juntos\n";
    return 2;
  }

  // libxml2 is set up once on the main thread, before Serve starts any worker.
  xmlInitParser();
  std::string error;
  // The signature library is set up before Serve builds the signer and the service that verify and
  // sign; a failure exits 1.
  if (!sim::DsigInit(&error)) {
    std::cerr << "reinf-sim: " << error << "\n";
    return 1;
  }
  // Serve returns 0 after a clean stop and 1 on a startup failure; usage errors have already
  // exited with 2.
  int rc = Serve(server, service, schemasDir, statePath, faults);
  // Only now that every object using libxml2 and libxmlsec1 is gone (and every connection thread joined) are
  // the libraries shut down; nothing may touch them afterwards.
  sim::DsigShutdown();
  xmlCleanupParser();
  return rc;
}
