// Test harness for reinf-sim: starts the simulator as a process, makes events from templates signed by the
// xmlsec1 command, posts SOAP requests with the curl command over mutual TLS and reads the answers with
// libxml2, validating them against the official answer schemas. Nothing of the program's own libraries is
// used, so the simulator is judged independently.
#pragma once

#include <libxml/tree.h>

#include <memory>
#include <string>
#include <vector>

#include "CertificadosTeste.h"
#include "ProcessoSimulador.h"

namespace simtest {

struct CmdResult {
  int exitCode = -1;
  std::string out;
};
// Runs argv (each argument quoted for the shell), capturing standard output and error together.
CmdResult Run(const std::vector<std::string>& argv);

// A file of the test PKI (scripts/make-test-certs).
using teste::Cert;
std::string SchemasDir();
// A folder of this test program, removed when it ends.
std::string TempDir();

// reinf-sim of this build (teste::ProcessoSimulador) with the extra arguments; a start that fails and a
// stop that is not clean fail the test.
class SimProcess {
 public:
  explicit SimProcess(std::vector<std::string> extraArgs = {});
  ~SimProcess();
  SimProcess(const SimProcess&) = delete;
  SimProcess& operator=(const SimProcess&) = delete;
  int port() const { return process_.Porta(); }
  std::string Url(const std::string& path) const { return process_.URL(path); }
  // SIGTERM and wait; returns the exit status (-1 when it had to be killed).
  int Stop() { return process_.Parar(); }

 private:
  teste::ProcessoSimulador process_;
};

struct HttpResult {
  int curlExit = -1;
  int status = 0;
  std::string body;
};

const std::string kRecepcao = "/WsREINF/RecepcaoLoteReinf.svc";
const std::string kConsultas = "/WsREINFConsultas/ConsultasReinf.svc";
const std::string kActionLote = "http://sped.fazenda.gov.br/RecepcaoLoteReinf/ReceberLoteEventos";
std::string ConsultAction(const std::string& op);

// POST over mutual TLS with the named client certificate ("empresa", "outra-empresa", "empresa-expirada",
// "" for none), trusting the test CA.
HttpResult Post(const SimProcess& sim, const std::string& path, const std::string& action,
                const std::string& body, const std::string& client = "empresa",
                const std::vector<std::string>& extraCurl = {});
HttpResult Admin(const SimProcess& sim, const std::string& fault);

// ---- layout 2.x: the asynchronous REST batch ------------------------------------------------------------
const std::string kRecepcaoLotes = "/recepcao/lotes";
const std::string kConsultaLotes = "/consulta/lotes/";
// POST of a batch document with the given content type (mutual TLS as Post), and GET of a path.
HttpResult PostRest(const SimProcess& sim, const std::string& body, const std::string& client = "empresa",
                    const std::string& contentType = "application/xml",
                    const std::vector<std::string>& extraCurl = {});
HttpResult GetRest(const SimProcess& sim, const std::string& path, const std::string& client = "empresa",
                   const std::vector<std::string>& extraCurl = {});
// Validates against a schema of the build's flat folder (which holds the mended R-9005/R-9015).
std::string FlatSchemaErrors(xmlDoc* doc, const std::string& file);

// ---- administration -------------------------------------------------------------------------------------
// POST /admin/processar: every batch and closing kept waiting is processed now (asserting it answered).
void ProcessNow(const SimProcess& sim);
// GET /admin/eventos: the lines "ID R-TTTT PERAPUR RECIBO SITUACAO" of the events the service holds.
std::vector<std::string> HeldEvents(const SimProcess& sim);
// The held events with that Id.
std::vector<std::string> HeldWithId(const SimProcess& sim, const std::string& id);

// ---- events -------------------------------------------------------------------------------------------
std::string EventId(int seq);
std::string R1000(const std::string& id, const std::string& iniValid, const std::string& v = "v1_05_01",
                  const std::string& tpAmb = "2");
std::string R2010(const std::string& id, const std::string& perApur, const std::string& prestador,
                  const std::string& base, const std::string& ret, const std::string& nrRecibo = "",
                  const std::string& v = "v1_05_01", const std::string& numDocto = "",
                  const std::string& procRetPrinc = "");
// R-2060 (CPRB) of the establishment 12345678000195 with one activity code.
std::string R2060(const std::string& id, const std::string& perApur, const std::string& cprb,
                  const std::string& v = "v1_05_01");
// R-1070 inclusion of a judicial process (tpProc 2) valid from iniValid.
std::string R1070(const std::string& id, const std::string& nrProc, const std::string& iniValid,
                  const std::string& v = "v1_05_01");
std::string R2099(const std::string& id, const std::string& perApur, char servTm, char servPr,
                  const std::string& v = "v1_05_01", const std::string& compSemMovto = "");
std::string R2098(const std::string& id, const std::string& perApur, const std::string& v = "v1_05_01");
std::string R9000(const std::string& id, const std::string& tpEvento, const std::string& nrRecEvt,
                  const std::string& perApur, const std::string& v = "v1_05_01");
// An unsigned event document with its signature template: Reinf in the namespace ns/v holding the event
// element evt (id) with the content given.
std::string WrapEvent(const std::string& ns, const std::string& v, const std::string& evt,
                      const std::string& id, const std::string& content);
// Layout 2.1.2: R-4010 of the establishment 12345678000195 for one payment with income tax withheld, the
// beneficiary named by its CPF and/or its name (each left out when empty); R-4020 likewise by CNPJ.
const std::string kV2 = "v2_01_02";
std::string R4010(const std::string& id, const std::string& perApur, const std::string& cpf,
                  const std::string& nome = "");
std::string R4020(const std::string& id, const std::string& perApur, const std::string& cnpj,
                  const std::string& nome = "");
// Signs an event template with the xmlsec1 command using the named key ("empresa", "outra-empresa").
std::string Sign(const std::string& unsignedXml, const std::string& key = "empresa");
struct Ev {
  std::string id, xml;
};
std::string Batch(const std::vector<Ev>& events, const std::string& v = "v1_05_01");
// envioLoteEventosAssincrono (layout 2.x) of the company 12345678 with the events (evento/@Id = each id).
std::string BatchAsync(const std::vector<Ev>& events);
std::string ConsultBody(const std::string& op,
                        const std::vector<std::pair<std::string, std::string>>& fields);

// ---- answers ------------------------------------------------------------------------------------------
struct DocFree {
  void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};
using Doc = std::unique_ptr<xmlDoc, DocFree>;
Doc Parse(const std::string& xml);
// The element `local` anywhere below node (depth first).
xmlNode* FindEl(xmlNode* node, const std::string& local);
std::vector<xmlNode*> FindAll(xmlNode* node, const std::string& local);
std::string TextOf(xmlNode* node, const std::string& local);
// The answer document inside <op>Result of a SOAP answer, as its own document.
Doc ResultDoc(const std::string& soap, const std::string& op);
Doc NodeDoc(xmlNode* node);
std::string ToXml(xmlDoc* doc);
// Validates against an official schema file under comunicacao/<version>/; "" when valid, else the errors.
std::string SchemaErrors(xmlDoc* doc, const std::string& version, const std::string& file);
std::string SchemaErrorsAt(xmlDoc* doc, const std::string& path);
// Validates an R-5001 or R-5011 answer document against the official schema of its kind and version.
std::string AnswerSchemaErrors(xmlDoc* doc, const std::string& version);
// Verifies the enveloped signature of an answer document with the xmlsec1 command and the test CA.
bool VerifiedByXmlsec(xmlDoc* doc, const std::string& idElementNs, const std::string& idElement);

struct EventAnswer {
  std::string id, cdRetorno, recibo, protocolo, perApur, estabTpInsc;
  std::vector<std::string> codes;
  std::string detail;  // "code (location): text" of every occurrence, for failure messages
  Doc r5001;
};
struct BatchAnswer {
  int status = 0;
  Doc doc;
  std::string cdStatus;
  std::vector<std::string> batchCodes;
  std::vector<EventAnswer> events;
};
// Layout 2.x answers.
// The batch answer document, valid against its schema (failing the test otherwise).
Doc ValidAsyncAnswer(const HttpResult& h);
// Posts the batch (asserting 201) and returns its protocol.
std::string Protocol(const SimProcess& sim, const std::vector<Ev>& events);
// Has the batches processed now and returns the processed answer of the protocol.
Doc Processed(const SimProcess& sim, const std::string& protocol);
// The answer document of event `id` in a processed batch, checked against its official schema (the
// mended copy for R-9005/R-9015) and its signature against the test CA; *dupl tells evtDupl="true".
Doc EventAnswerDoc(xmlDoc* batch, const std::string& id, const std::string& schema,
                   const std::string& element, bool* dupl = nullptr);

// Posts the events as one batch and reads the answer (asserting HTTP 200 and a readable answer).
BatchAnswer SendBatch(const SimProcess& sim, const std::vector<Ev>& events, const std::string& v = "v1_05_01",
                      const std::string& client = "empresa");

}  // namespace simtest
