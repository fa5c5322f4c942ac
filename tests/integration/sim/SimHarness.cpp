/*
 * Provides test helpers around the reinf-sim simulator. Commands run through a shell (curl over
 * mutual TLS with the test CA, xmlsec1), and request and response bodies pass through numbered
 * files in one shared temporary folder. Events are assembled as XML strings in a Reinf wrapper
 * with an unsigned signature template that Sign fills in with xmlsec1, then placed in SOAP batches
 * or asynchronous REST batches. Answers are parsed with libxml2 into Doc, searched by local name,
 * checked against schemas that are compiled once and cached behind a mutex, and have their
 * signatures checked again with xmlsec1. Problems are recorded with ADD_FAILURE or EXPECT rather
 * than thrown, so helpers return empty or null values and the test carries on.
 */
#include "SimHarness.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/xmlschemas.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

#include "ArquivosTeste.h"
#include "PastaTemporaria.h"

namespace fs = std::filesystem;

namespace simtest {

namespace {
using teste::GravarArquivo;
using teste::LerArquivo;
// The atomic counter makes each name unique within the process, and every file sits in the one
// TempDir folder. Nothing is created here.
std::string NewTempFile(const std::string& suffix) {
  static std::atomic<int> n{0};
  return TempDir() + "/f" + std::to_string(n++) + suffix;
}
}  // namespace

CmdResult Run(const std::vector<std::string>& argv) {
  std::string linha;
  // Each argument is quoted by teste::Citar, and the arguments are joined with single spaces into
  // one shell line.
  for (const auto& a : argv) linha += (linha.empty() ? "" : " ") + teste::Citar(a);
  // Standard error joins standard output inside the subshell, before the runner's own redirection.
  const teste::SaidaComando s = teste::RodarComando("(" + linha + " 2>&1)");
  return {s.codigo, s.out};
}

// The static makes one folder for the whole test program, created on first use.
std::string TempDir() {
  static const teste::PastaTemporaria dir("sim");
  return dir.Caminho().string();
}

// A missing folder is recorded as a failure, but the path is still returned, so the later schema
// load fails with that path in its message.
std::string SchemasDir() {
  std::string d = std::string(TAVO_SHARED_DIR) + "/reinf/schemas";
  if (!fs::exists(d + "/comunicacao")) ADD_FAILURE() << "official schemas not found in " << d;
  return d;
}

// A failed start is recorded while the object is still built; the destructor then calls Parar only
// if the process is running.
SimProcess::SimProcess(std::vector<std::string> extraArgs) {
  std::string error;
  if (!process_.Iniciar(extraArgs, &error)) ADD_FAILURE() << error;
}

SimProcess::~SimProcess() {
  // A clean shutdown is part of every test: a crash or a leak report makes the exit status non-zero.
  if (process_.Rodando()) {
    EXPECT_EQ(process_.Parar(), 0) << "reinf-sim did not end cleanly";
  }
}

// The SOAPAction value for consultation operations, e.g. op "ConsultaX" gives
// ".../ConsultasReinf/ConsultaX".
std::string ConsultAction(const std::string& op) {
  return "http://sped.fazenda.gov.br/ConsultasReinf/" + op;
}

namespace {
// One exchange with the curl command over mutual TLS (client "" presents no certificate), trusting the
// test CA; the status is 0 when no answer came.
HttpResult Curl(const SimProcess& sim, const std::string& path, const std::string& client,
                const std::vector<std::string>& request) {
  std::string out = NewTempFile(".out");
  std::vector<std::string> argv = {"curl",         "-sS", "--max-time", "60", "--cacert",
                                   Cert("ca.crt"), "-o",  out,          "-w", "\nHTTP_CODE=%{http_code}\n"};
  if (!client.empty())
    argv.insert(argv.end(), {"--cert", Cert(client + ".crt"), "--key", Cert(client + ".key")});
  argv.insert(argv.end(), request.begin(), request.end());
  // The URL goes last, after every option, including the caller's.
  argv.push_back(sim.Url(path));
  CmdResult r = Run(argv);
  HttpResult h;
  h.curlExit = r.exitCode;
  auto at = r.out.find("HTTP_CODE=");
  // 10 is the length of "HTTP_CODE=". When no response arrives, curl prints 000, which also gives
  // 0.
  h.status = at == std::string::npos ? 0 : std::atoi(r.out.c_str() + at + 10);
  h.body = LerArquivo(out);
  fs::remove(out);
  return h;
}
}  // namespace

// A SOAP POST with an XML content type and the action in a quoted SOAPAction header. The body goes
// through a file with --data-binary, so curl sends its bytes unchanged.
HttpResult Post(const SimProcess& sim, const std::string& path, const std::string& action,
                const std::string& body, const std::string& client,
                const std::vector<std::string>& extraCurl) {
  std::string in = NewTempFile(".xml");
  GravarArquivo(in, body);
  std::vector<std::string> request = {"-H",
                                      "Content-Type: text/xml;charset=UTF-8",
                                      "-H",
                                      "SOAPAction: \"" + action + "\"",
                                      "--data-binary",
                                      "@" + in};
  // Extra curl options are appended after these defaults.
  request.insert(request.end(), extraCurl.begin(), extraCurl.end());
  HttpResult h = Curl(sim, path, client, request);
  fs::remove(in);
  return h;
}

// Posts the fault text to the simulator's /admin/fault endpoint with an empty SOAPAction.
HttpResult Admin(const SimProcess& sim, const std::string& fault) {
  return Post(sim, "/admin/fault", "", fault);
}

// The REST variant always posts to kRecepcaoLotes with the caller's content type and no SOAPAction
// header.
HttpResult PostRest(const SimProcess& sim, const std::string& body, const std::string& client,
                    const std::string& contentType, const std::vector<std::string>& extraCurl) {
  std::string in = NewTempFile(".xml");
  GravarArquivo(in, body);
  std::vector<std::string> request = {"-H", "Content-Type: " + contentType, "--data-binary", "@" + in};
  request.insert(request.end(), extraCurl.begin(), extraCurl.end());
  HttpResult h = Curl(sim, kRecepcaoLotes, client, request);
  fs::remove(in);
  return h;
}

HttpResult GetRest(const SimProcess& sim, const std::string& path, const std::string& client,
                   const std::vector<std::string>& extraCurl) {
  return Curl(sim, path, client, extraCurl);
}

// Looks the schema up by file name directly under TAVO_SCHEMAS_DIR, unlike SchemaErrors, which
// uses the official folder for each version.
std::string FlatSchemaErrors(xmlDoc* doc, const std::string& file) {
  return SchemaErrorsAt(doc, std::string(TAVO_SCHEMAS_DIR) + "/" + file);
}

// Asks the simulator to process the batches it holds right away. rfind at position 0 is a prefix
// test for "lotes ".
void ProcessNow(const SimProcess& sim) {
  HttpResult h = Post(sim, "/admin/processar", "", "");
  EXPECT_EQ(h.status, 200) << h.body;
  EXPECT_EQ(h.body.rfind("lotes ", 0), 0u) << h.body;
}

// The admin listing holds one held event per line.
std::vector<std::string> HeldEvents(const SimProcess& sim) {
  HttpResult h = GetRest(sim, "/admin/eventos");
  EXPECT_EQ(h.status, 200) << h.body;
  std::vector<std::string> lines;
  std::istringstream in(h.body);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

// Matching the id followed by a space keeps "ID1" from also picking up lines for "ID10".
std::vector<std::string> HeldWithId(const SimProcess& sim, const std::string& id) {
  std::vector<std::string> r;
  for (const std::string& l : HeldEvents(sim))
    if (l.rfind(id + " ", 0) == 0) r.push_back(l);
  return r;
}

// A document that fails the schema is still returned, so callers can read its fields; the result
// is null only when the body is not XML.
Doc ValidAsyncAnswer(const HttpResult& h) {
  Doc d = Parse(h.body);
  if (!d) ADD_FAILURE() << "answer is not XML: " << h.body.substr(0, 300);
  if (d) {
    EXPECT_EQ(FlatSchemaErrors(d.get(), "retornoLoteEventosAssincrono-v1_00_00.xsd"), "") << h.body;
  }
  return d;
}

// Expects 201 Created and returns protocoloEnvio, or "" when the answer cannot be parsed.
std::string Protocol(const SimProcess& sim, const std::vector<Ev>& events) {
  HttpResult h = PostRest(sim, BatchAsync(events));
  EXPECT_EQ(h.status, 201) << h.body;
  Doc d = ValidAsyncAnswer(h);
  return d ? TextOf(xmlDocGetRootElement(d.get()), "protocoloEnvio") : "";
}

// Processing comes first so that the consultation finds the batch settled. A cdResposta of "1" is
// treated as not yet processed and yields null.
Doc Processed(const SimProcess& sim, const std::string& protocol) {
  ProcessNow(sim);
  HttpResult h = GetRest(sim, kConsultaLotes + protocol);
  EXPECT_EQ(h.status, 200) << h.body;
  Doc d = ValidAsyncAnswer(h);
  if (d && TextOf(xmlDocGetRootElement(d.get()), "cdResposta") == "1") {
    ADD_FAILURE() << "batch " << protocol << " not processed";
    return nullptr;
  }
  return d;
}

// Finds the event by its capital-I Id attribute and, if asked, reports whether evtDupl is "true".
// It copies the first element under retornoEvento into a document of its own, validates it and
// checks its signature. The namespace is built from the schema's file name up to "-v":
// "name-v….xsd" gives ".../schemas/name/" + kV2.
Doc EventAnswerDoc(xmlDoc* batch, const std::string& id, const std::string& schema,
                   const std::string& element, bool* dupl) {
  for (xmlNode* ev : FindAll(xmlDocGetRootElement(batch), "evento")) {
    // xmlGetProp returns an allocated copy or null, and both are passed to xmlFree.
    xmlChar* v = xmlGetProp(ev, reinterpret_cast<const xmlChar*>("Id"));
    const std::string evId = v ? reinterpret_cast<const char*>(v) : "";
    xmlFree(v);
    if (evId != id) continue;
    if (dupl) {
      xmlChar* d = xmlGetProp(ev, reinterpret_cast<const xmlChar*>("evtDupl"));
      *dupl = d && std::string(reinterpret_cast<const char*>(d)) == "true";
      xmlFree(d);
    }
    xmlNode* ret = FindEl(ev, "retornoEvento");
    xmlNode* reinf = ret ? ret->children : nullptr;
    while (reinf && reinf->type != XML_ELEMENT_NODE) reinf = reinf->next;
    Doc d = NodeDoc(reinf);
    if (!d) {
      ADD_FAILURE() << "no answer document for " << id;
      return nullptr;
    }
    EXPECT_EQ(FlatSchemaErrors(d.get(), schema), "") << ToXml(d.get());
    const std::string ns =
        "http://www.reinf.esocial.gov.br/schemas/" + schema.substr(0, schema.find("-v")) + "/" + kV2;
    EXPECT_TRUE(VerifiedByXmlsec(d.get(), ns, element));
    return d;
  }
  ADD_FAILURE() << "event " << id << " not in the answer";
  return nullptr;
}

// ---- events -------------------------------------------------------------------------------------------

namespace {
// Each event's namespace is this root, then its schema name, a slash and the version.
const std::string kRoot = "http://www.reinf.esocial.gov.br/schemas/";
// An enveloped-signature skeleton: RSA-SHA256 with inclusive C14N and a reference to "#@ID@".
// DigestValue, SignatureValue and the certificate are left empty for xmlsec1 to fill.
const std::string kSigTemplate =
    "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo><CanonicalizationMethod "
    "Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/><SignatureMethod "
    "Algorithm=\"http://www.w3.org/2001/04/xmldsig-more#rsa-sha256\"/><Reference "
    "URI=\"#@ID@\"><Transforms><Transform "
    "Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\"/><Transform "
    "Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/></Transforms><DigestMethod "
    "Algorithm=\"http://www.w3.org/2001/04/xmlenc#sha256\"/><DigestValue/></Reference></"
    "SignedInfo><SignatureValue/>"
    "<KeyInfo><X509Data><X509Certificate/></X509Data></KeyInfo></Signature>";

// Gives <Reinf xmlns=root+ns/v><evt id=…>content</evt><Signature/></Reinf>. The signature is a
// sibling after the event, and only the first "@ID@" is replaced.
std::string Wrap(const std::string& ns, const std::string& v, const std::string& evt, const std::string& id,
                 const std::string& content) {
  std::string sig = kSigTemplate;
  sig.replace(sig.find("@ID@"), 4, id);
  return "<Reinf xmlns=\"" + kRoot + ns + "/" + v + "\"><" + evt + " id=\"" + id + "\">" + content + "</" +
         evt + ">" + sig + "</Reinf>";
}
// tpAmb defaults to "2"; R1000 passes a value through so that a test can send another one.
std::string Ide(const std::string& tpAmb = "2") {
  return "<tpAmb>" + tpAmb + "</tpAmb><procEmi>1</procEmi><verProc>sim-test</verProc>";
}
// The fixed contributor block shared by every event; BatchAsync repeats the same number in
// ideContribuinte.
const std::string kContri = "<ideContri><tpInsc>1</tpInsc><nrInsc>12345678</nrInsc></ideContri>";
}  // namespace

std::string WrapEvent(const std::string& ns, const std::string& v, const std::string& evt,
                      const std::string& id, const std::string& content) {
  return Wrap(ns, v, evt, id, content);
}

// A fixed prefix followed by two zero-padded fields taken from seq: 123456 gives "0001" and
// "23456", so the id ends in "000123456". Ids stay distinct for seq from 0 to 999999999.
std::string EventId(int seq) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "ID1123456780000002026121310%04d%05d", seq / 100000 % 10000, seq % 100000);
  return buf;
}

std::string R1000(const std::string& id, const std::string& iniValid, const std::string& v,
                  const std::string& tpAmb) {
  return Wrap(
      "evtInfoContribuinte", v, "evtInfoContri", id,
      "<ideEvento>" + Ide(tpAmb) + "</ideEvento>" + kContri + "<infoContri><inclusao><idePeriodo><iniValid>" +
          iniValid +
          "</iniValid></idePeriodo><infoCadastro><classTrib>99</classTrib><indEscrituracao>1</"
          "indEscrituracao>"
          "<indDesoneracao>0</indDesoneracao><indAcordoIsenMulta>0</"
          "indAcordoIsenMulta><contato><nmCtt>FULANO "
          "DE TAL</nmCtt><cpfCtt>12345678909</cpfCtt></contato></infoCadastro></inclusao></infoContri>");
}

// With no numDocto, "2026-03" gives invoice "202603". An empty nrRecibo gives indRetif 1;
// otherwise indRetif 2 with the receipt. base fills the gross, base and invoice amounts, and when
// a process is given, the whole retention goes into valorPrinc.
std::string R2010(const std::string& id, const std::string& perApur, const std::string& prestador,
                  const std::string& base, const std::string& ret, const std::string& nrRecibo,
                  const std::string& v, const std::string& numDocto, const std::string& procRetPrinc) {
  // One invoice, numbered after the period unless told otherwise; optionally a judicial process (tpProc 2)
  // suspending part of the retention.
  std::string nf = numDocto.empty() ? perApur.substr(0, 4) + perApur.substr(5, 2) : numDocto;
  std::string proc = procRetPrinc.empty()
                         ? ""
                         : "<infoProcRetPr><tpProcRetPrinc>2</tpProcRetPrinc><nrProcRetPrinc>" +
                               procRetPrinc + "</nrProcRetPrinc><valorPrinc>" + ret +
                               "</valorPrinc></infoProcRetPr>";
  std::string retif = nrRecibo.empty() ? "<indRetif>1</indRetif>"
                                       : "<indRetif>2</indRetif><nrRecibo>" + nrRecibo + "</nrRecibo>";
  return Wrap(
      "evtTomadorServicos", v, "evtServTom", id,
      "<ideEvento>" + retif + "<perApur>" + perApur + "</perApur>" + Ide() + "</ideEvento>" + kContri +
          "<infoServTom><ideEstabObra><tpInscEstab>1</tpInscEstab><nrInscEstab>12345678000195</nrInscEstab>"
          "<indObra>0</indObra><idePrestServ><cnpjPrestador>" +
          prestador + "</cnpjPrestador><vlrTotalBruto>" + base + "</vlrTotalBruto><vlrTotalBaseRet>" + base +
          "</vlrTotalBaseRet><vlrTotalRetPrinc>" + ret +
          "</vlrTotalRetPrinc><indCPRB>0</indCPRB><nfs><serie>1</serie><numDocto>" + nf +
          "</numDocto>"
          "<dtEmissaoNF>" +
          perApur + "-05</dtEmissaoNF><vlrBruto>" + base +
          "</vlrBruto><infoTpServ><tpServico>100000001</tpServico><vlrBaseRet>" + base +
          "</vlrBaseRet><vlrRetencao>" + ret + "</vlrRetencao></infoTpServ></nfs>" + proc +
          "</idePrestServ></ideEstabObra></infoServTom>");
}

// Revenue figures are fixed at 1000,00; cprb fills both the establishment total and the activity
// amount.
std::string R2060(const std::string& id, const std::string& perApur, const std::string& cprb,
                  const std::string& v) {
  return Wrap("evtInfoCPRB", v, "evtCPRB", id,
              "<ideEvento><indRetif>1</indRetif><perApur>" + perApur + "</perApur>" + Ide() + "</ideEvento>" +
                  kContri +
                  "<infoCPRB><ideEstab><tpInscEstab>1</tpInscEstab><nrInscEstab>12345678000195</nrInscEstab>"
                  "<vlrRecBrutaTotal>1000,00</vlrRecBrutaTotal><vlrCPApurTotal>" +
                  cprb +
                  "</vlrCPApurTotal><tipoCod><codAtivEcon>12345678</codAtivEcon><vlrRecBrutaAtiv>1000,00"
                  "</vlrRecBrutaAtiv><vlrExcRecBruta>0,00</vlrExcRecBruta><vlrAdicRecBruta>0,00"
                  "</vlrAdicRecBruta><vlrBcCPRB>1000,00</vlrBcCPRB><vlrCPRBapur>" +
                  cprb + "</vlrCPRBapur></tipoCod></ideEstab></infoCPRB>");
}

// A judicial process (tpProc 2) with one suspension entry, code 1.
std::string R1070(const std::string& id, const std::string& nrProc, const std::string& iniValid,
                  const std::string& v) {
  return Wrap("evtTabProcesso", v, "evtTabProcesso", id,
              "<ideEvento>" + Ide() + "</ideEvento>" + kContri +
                  "<infoProcesso><inclusao><ideProcesso><tpProc>2</tpProc><nrProc>" + nrProc +
                  "</nrProc><iniValid>" + iniValid +
                  "</iniValid><indAutoria>1</indAutoria><infoSusp><codSusp>1</codSusp><indSusp>01</indSusp>"
                  "<dtDecisao>2025-12-01</dtDecisao><indDeposito>N</indDeposito></infoSusp><dadosProcJud>"
                  "<ufVara>SP</ufVara><codMunic>3550308</codMunic><idVara>1</idVara></dadosProcJud>"
                  "</ideProcesso></inclusao></infoProcesso>");
}

// Version checks compare "v1_XX_YY" strings, which order correctly because the fields have fixed
// width: "v1_03_02" still gets evtPgtos, and "v1_05_01" gets evtAquis. servTm and servPr are
// placed as single characters.
std::string R2099(const std::string& id, const std::string& perApur, char servTm, char servPr,
                  const std::string& v, const std::string& compSemMovto) {
  std::string flags =
      std::string("<evtServTm>") + servTm + "</evtServTm><evtServPr>" + servPr +
      "</evtServPr><evtAssDespRec>N</evtAssDespRec><evtAssDespRep>N</evtAssDespRep><evtComProd>N</"
      "evtComProd><evtCPRB>N</evtCPRB>";
  if (v < "v1_04_00") flags += "<evtPgtos>N</evtPgtos>";  // payments (R-2070) still mandatory
  if (!compSemMovto.empty()) flags += "<compSemMovto>" + compSemMovto + "</compSemMovto>";
  if (v >= "v1_05_00") flags += "<evtAquis>N</evtAquis>";
  return Wrap("evtFechamento", v, "evtFechaEvPer", id,
              "<ideEvento><perApur>" + perApur + "</perApur>" + Ide() + "</ideEvento>" + kContri +
                  "<ideRespInf><nmResp>FULANO</nmResp><cpfResp>12345678909</cpfResp></ideRespInf><infoFech>" +
                  flags + "</infoFech>");
}

// A reopening event carries only the period and the contributor.
std::string R2098(const std::string& id, const std::string& perApur, const std::string& v) {
  return Wrap("evtReabreEvPer", v, "evtReabreEvPer", id,
              "<ideEvento><perApur>" + perApur + "</perApur>" + Ide() + "</ideEvento>" + kContri);
}

// The excluded event is named by its type and its receipt number.
std::string R9000(const std::string& id, const std::string& tpEvento, const std::string& nrRecEvt,
                  const std::string& perApur, const std::string& v) {
  return Wrap("evtExclusao", v, "evtExclusao", id,
              "<ideEvento>" + Ide() + "</ideEvento>" + kContri + "<infoExclusao><tpEvento>" + tpEvento +
                  "</tpEvento><nrRecEvt>" + nrRecEvt + "</nrRecEvt><perApur>" + perApur +
                  "</perApur></infoExclusao>");
}

// Always built at version kV2; cpfBenef and nmBenef are left out when their argument is empty.
std::string R4010(const std::string& id, const std::string& perApur, const std::string& cpf,
                  const std::string& nome) {
  return Wrap(
      "evt4010PagtoBeneficiarioPF", kV2, "evtRetPF", id,
      "<ideEvento><indRetif>1</indRetif><perApur>" + perApur + "</perApur>" + Ide() + "</ideEvento>" +
          kContri +
          "<ideEstab><tpInscEstab>1</tpInscEstab><nrInscEstab>12345678000195</nrInscEstab><ideBenef>" +
          (cpf.empty() ? "" : "<cpfBenef>" + cpf + "</cpfBenef>") +
          (nome.empty() ? "" : "<nmBenef>" + nome + "</nmBenef>") +
          "<idePgto><natRend>10001</natRend><infoPgto><dtFG>" + perApur +
          "-05</dtFG><vlrRendBruto>5000,00</vlrRendBruto><vlrRendTrib>4000,00</vlrRendTrib><vlrIR>"
          "350,25</vlrIR></infoPgto></idePgto></ideBenef></ideEstab>");
}

// Always built at version kV2; cnpjBenef and nmBenef are left out when their argument is empty.
std::string R4020(const std::string& id, const std::string& perApur, const std::string& cnpj,
                  const std::string& nome) {
  return Wrap(
      "evt4020PagtoBeneficiarioPJ", kV2, "evtRetPJ", id,
      "<ideEvento><indRetif>1</indRetif><perApur>" + perApur + "</perApur>" + Ide() + "</ideEvento>" +
          kContri +
          "<ideEstab><tpInscEstab>1</tpInscEstab><nrInscEstab>12345678000195</nrInscEstab><ideBenef>" +
          (cnpj.empty() ? "" : "<cnpjBenef>" + cnpj + "</cnpjBenef>") +
          (nome.empty() ? "" : "<nmBenef>" + nome + "</nmBenef>") +
          "<idePgto><natRend>17001</natRend><infoPgto><dtFG>" + perApur +
          "-05</dtFG><vlrBruto>1000,00</vlrBruto><retencoes><vlrBaseIR>1000,00</vlrBaseIR><vlrIR>15,00"
          "</vlrIR></retencoes></infoPgto></idePgto></ideBenef></ideEstab>");
}

// Relies on the shape Wrap produces, with no XML declaration: the first xmlns is the event
// namespace, and the element after the first '>' is the event. For "<Reinf …><evtInfoContri id=…"
// the name is "evtInfoContri". The key and the certificate are passed as one comma-joined
// argument.
std::string Sign(const std::string& unsignedXml, const std::string& key) {
  // The id attribute of the event element (first child of Reinf) is declared to xmlsec1 by name.
  auto ns0 = unsignedXml.find("xmlns=\"") + 7;
  std::string ns = unsignedXml.substr(ns0, unsignedXml.find('"', ns0) - ns0);
  auto e0 = unsignedXml.find('<', unsignedXml.find('>') + 1) + 1;
  std::string evt = unsignedXml.substr(e0, unsignedXml.find(' ', e0) - e0);
  std::string in = NewTempFile(".xml"), out = NewTempFile(".xml");
  GravarArquivo(in, unsignedXml);
  CmdResult r = Run({"xmlsec1", "--sign", "--privkey-pem", Cert(key + ".key") + "," + Cert(key + ".crt"),
                     "--id-attr:id", ns + ":" + evt, "--output", out, in});
  std::string signedXml = LerArquivo(out);
  fs::remove(in);
  fs::remove(out);
  // The output is read before the check, so a failed signing yields an empty or partial string
  // along with the failure.
  if (r.exitCode != 0) ADD_FAILURE() << "xmlsec1 --sign failed: " << r.out;
  // xmlsec1 writes an XML declaration, which is removed together with surrounding line breaks so
  // the event can be embedded inside a batch.
  if (signedXml.rfind("<?xml", 0) == 0) signedXml = signedXml.substr(signedXml.find("?>") + 2);
  while (!signedXml.empty() && (signedXml.front() == '\n' || signedXml.front() == '\r'))
    signedXml.erase(0, 1);
  while (!signedXml.empty() && (signedXml.back() == '\n' || signedXml.back() == '\r')) signedXml.pop_back();
  return signedXml;
}

// Each event goes in an <evento> with a lower-case id attribute; v selects the envioLoteEventos
// namespace.
std::string Batch(const std::vector<Ev>& events, const std::string& v) {
  std::string s =
      "<soap:Envelope  xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\" "
      "xmlns:v1=\"http://sped.fazenda.gov.br/\"><soap:Body><v1:ReceberLoteEventos><v1:loteEventos><Reinf "
      "xmlns=\"" +
      kRoot + "envioLoteEventos/" + v + "\"><loteEventos>";
  for (auto& e : events) s += "<evento id=\"" + e.id + "\">" + e.xml + "</evento>";
  return s + "</loteEventos></Reinf></v1:loteEventos></v1:ReceberLoteEventos></soap:Body></soap:Envelope>";
}

// Unlike Batch, this has an XML declaration, a capital-I Id attribute and a fixed version,
// v1_00_00.
std::string BatchAsync(const std::vector<Ev>& events) {
  std::string s =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Reinf xmlns=\"" + kRoot +
      "envioLoteEventosAssincrono/v1_00_00\"><envioLoteEventos><ideContribuinte><tpInsc>1</tpInsc>"
      "<nrInsc>12345678</nrInsc></ideContribuinte><eventos>";
  for (auto& e : events) s += "<evento Id=\"" + e.id + "\">" + e.xml + "</evento>";
  return s + "</eventos></envioLoteEventos></Reinf>";
}

// Fields appear in the given order, each value inserted verbatim as element text.
std::string ConsultBody(const std::string& op,
                        const std::vector<std::pair<std::string, std::string>>& fields) {
  std::string s =
      "<soap:Envelope  xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\" "
      "xmlns:v1=\"http://sped.fazenda.gov.br/\"><soap:Body><v1:" +
      op + ">";
  for (auto& [k, v] : fields) s += "<v1:" + k + ">" + v + "</v1:" + k + ">";
  return s + "</v1:" + op + "></soap:Body></soap:Envelope>";
}

// ---- answers ------------------------------------------------------------------------------------------

Doc Parse(const std::string& xml) {
  // XML_PARSE_NONET forbids network fetches, and the other flags silence libxml2's messages. A
  // parse failure gives a null Doc.
  return Doc(xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "answer.xml", "UTF-8",
                           XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
}

// A depth-first preorder search by local name alone, ignoring namespaces. Only descendants are
// tested, not node itself, and a null node gives null.
xmlNode* FindEl(xmlNode* node, const std::string& local) {
  for (xmlNode* c = node ? node->children : nullptr; c; c = c->next) {
    if (c->type != XML_ELEMENT_NODE) continue;
    if (local == reinterpret_cast<const char*>(c->name)) return c;
    if (xmlNode* f = FindEl(c, local)) return f;
  }
  return nullptr;
}

// Returns matches in document order, including matches nested inside other matches.
std::vector<xmlNode*> FindAll(xmlNode* node, const std::string& local) {
  std::vector<xmlNode*> r;
  for (xmlNode* c = node ? node->children : nullptr; c; c = c->next) {
    if (c->type != XML_ELEMENT_NODE) continue;
    if (local == reinterpret_cast<const char*>(c->name)) r.push_back(c);
    auto sub = FindAll(c, local);
    r.insert(r.end(), sub.begin(), sub.end());
  }
  return r;
}

// A missing element and an empty one both give "".
std::string TextOf(xmlNode* node, const std::string& local) {
  xmlNode* n = FindEl(node, local);
  if (!n) return "";
  xmlChar* c = xmlNodeGetContent(n);
  std::string r = c ? reinterpret_cast<const char*>(c) : "";
  xmlFree(c);
  return r;
}

// Deep-copies (1 = recursive) into a new document, so the result outlives the source document.
Doc NodeDoc(xmlNode* node) {
  if (!node) return nullptr;
  Doc d(xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0")));
  xmlDocSetRootElement(d.get(), xmlDocCopyNode(node, d.get(), 1));
  return d;
}

// The first element inside <op>Result (e.g. ReceberLoteEventosResult) becomes its own document;
// the result is null when the envelope does not parse or the element is missing.
Doc ResultDoc(const std::string& soap, const std::string& op) {
  Doc env = Parse(soap);
  if (!env) return nullptr;
  xmlNode* result = FindEl(xmlDocGetRootElement(env.get()), op + "Result");
  xmlNode* first = nullptr;
  for (xmlNode* c = result ? result->children : nullptr; c && !first; c = c->next)
    if (c->type == XML_ELEMENT_NODE) first = c;
  return NodeDoc(first);
}

// xmlDocDumpMemory writes the XML declaration as well.
std::string ToXml(xmlDoc* doc) {
  xmlChar* mem = nullptr;
  int size = 0;
  xmlDocDumpMemory(doc, &mem, &size);
  std::string r(reinterpret_cast<char*>(mem), static_cast<std::size_t>(size));
  xmlFree(mem);
  return r;
}

namespace {
// Compiled schemas, freed at exit.
struct SchemaCache {
  // Guards the map and each validation: SchemaErrorsAt holds the lock until it returns.
  std::mutex mu;
  std::map<std::string, xmlSchemaPtr> schemas;
  // Runs at static destruction, freeing every schema that compiled.
  ~SchemaCache() {
    for (auto& [k, s] : schemas)
      if (s) xmlSchemaFree(s);
  }
};
// Appends each structured error message to the string passed as context.
void Collect(void* ctx, xmlError* err) {
  auto* s = static_cast<std::string*>(ctx);
  if (err && err->message) *s += err->message;
}
}  // namespace

// Official answer schemas live under SchemasDir()/comunicacao/<version>/.
std::string SchemaErrors(xmlDoc* doc, const std::string& version, const std::string& file) {
  return SchemaErrorsAt(doc, SchemasDir() + "/comunicacao/" + version + "/" + file);
}

// Chooses the schema by the first element under the root. For evtTotal, v1_05_01 gives
// "retorno5001TotalizadorEvento-v1_05_01.xsd" and v1_04_00 gives
// "retornoTotalizadorEvento-v1_04_00.xsd"; evtTotalContrib follows the same pattern. Any other
// element is reported as unexpected.
std::string AnswerSchemaErrors(xmlDoc* doc, const std::string& v) {
  xmlNode* evt = doc ? xmlDocGetRootElement(doc) : nullptr;
  evt = evt ? evt->children : nullptr;
  while (evt && evt->type != XML_ELEMENT_NODE) evt = evt->next;
  if (!evt) return "no answer element";
  std::string local = reinterpret_cast<const char*>(evt->name);
  if (local == "evtTotal") {
    // 1.02.00 keeps its R-5001 schema with the events'.
    if (v == "v1_02_00") return SchemaErrorsAt(doc, SchemasDir() + "/v1_02_00/evtTotal-v1_02_00.xsd");
    return SchemaErrors(doc, v,
                        v == "v1_05_01" ? "retorno5001TotalizadorEvento-v1_05_01.xsd"
                                        : "retornoTotalizadorEvento-" + v + ".xsd");
  }
  if (local == "evtTotalContrib")
    return SchemaErrors(doc, v,
                        v == "v1_05_01" ? "retorno5011TotalizadorContribuinte-v1_05_01.xsd"
                                        : "retornoTotalizadorContribuinte-" + v + ".xsd");
  return "unexpected answer element " + local;
}

// Returns "" when the document is valid, otherwise the collected messages, or "invalid" when none
// were collected.
std::string SchemaErrorsAt(xmlDoc* doc, const std::string& path) {
  static SchemaCache cache;
  std::lock_guard<std::mutex> lock(cache.mu);
  // operator[] inserts a null entry on first use; a schema that fails to load stays null and is
  // parsed again on the next call.
  xmlSchemaPtr& schema = cache.schemas[path];
  if (!schema) {
    xmlSchemaParserCtxtPtr p = xmlSchemaNewParserCtxt(path.c_str());
    schema = xmlSchemaParse(p);
    xmlSchemaFreeParserCtxt(p);
    if (!schema) return "schema not loadable: " + path;
  }
  std::string errors;
  xmlSchemaValidCtxtPtr v = xmlSchemaNewValidCtxt(schema);
  xmlSchemaSetValidStructuredErrors(v, Collect, &errors);
  int rc = xmlSchemaValidateDoc(v, doc);
  xmlSchemaFreeValidCtxt(v);
  return rc == 0 ? "" : (errors.empty() ? "invalid" : errors);
}

// Writes the document to a file and declares the id attribute as namespace:element so that xmlsec1
// resolves the reference, trusting only the test CA.
bool VerifiedByXmlsec(xmlDoc* doc, const std::string& idElementNs, const std::string& idElement) {
  std::string f = NewTempFile(".xml");
  GravarArquivo(f, ToXml(doc));
  // The signature checked is the root's own (answers nest signed R-5001 documents).
  CmdResult r = Run({"xmlsec1", "--verify", "--trusted-pem", Cert("ca.crt"), "--id-attr:id",
                     idElementNs + ":" + idElement, "--node-xpath", "/*/*[local-name()='Signature']", f});
  fs::remove(f);
  if (r.exitCode != 0) ADD_FAILURE() << r.out;
  return r.exitCode == 0;
}

// Posts a SOAP batch, checks the 200 status and the batch answer schema, and collects the status,
// the batch codes and, for each event, its R-5001 and fields.
BatchAnswer SendBatch(const SimProcess& sim, const std::vector<Ev>& events, const std::string& v,
                      const std::string& client) {
  BatchAnswer a;
  HttpResult h = Post(sim, kRecepcao, kActionLote, Batch(events, v), client);
  a.status = h.status;
  EXPECT_EQ(h.status, 200) << h.body;
  a.doc = ResultDoc(h.body, "ReceberLoteEventos");
  if (!a.doc) {
    ADD_FAILURE() << "no answer document in: " << h.body.substr(0, 500);
    return a;
  }
  xmlNode* root = xmlDocGetRootElement(a.doc.get());
  EXPECT_EQ(SchemaErrors(a.doc.get(), v, "retornoLoteEventos-" + v + ".xsd"), "");
  // cdStatus is looked up inside the status element.
  a.cdStatus = TextOf(FindEl(root, "status"), "cdStatus");
  for (xmlNode* o : FindAll(root, "ocorrencias")) a.batchCodes.push_back(TextOf(o, "codigo"));
  xmlNode* ret = FindEl(root, "retornoEventos");
  for (xmlNode* ev = ret ? ret->children : nullptr; ev; ev = ev->next) {
    if (ev->type != XML_ELEMENT_NODE) continue;
    EventAnswer e;
    xmlChar* id = xmlGetProp(ev, reinterpret_cast<const xmlChar*>("id"));
    e.id = id ? reinterpret_cast<const char*>(id) : "";
    xmlFree(id);
    xmlNode* r5001 = nullptr;
    // The first element child of each answer event is its R-5001.
    for (xmlNode* c = ev->children; c && !r5001; c = c->next)
      if (c->type == XML_ELEMENT_NODE) r5001 = c;
    e.r5001 = NodeDoc(r5001);
    // TextOf on a null node gives "", so an event with no R-5001 ends up with empty fields.
    e.cdRetorno = TextOf(r5001, "cdRetorno");
    e.recibo = TextOf(r5001, "nrRecArqBase");
    e.protocolo = TextOf(r5001, "nrProtEntr");
    e.perApur = TextOf(r5001, "perApur");
    xmlNode* estab = FindEl(r5001, "ideEstab");
    e.estabTpInsc = TextOf(estab, "tpInsc");
    // Every R-5001 is valid against its official schema, except the deliberate real-service shape of
    // table events (empty perApur, bare ideEstab/tpInsc 0).
    if (!e.perApur.empty()) {
      EXPECT_EQ(AnswerSchemaErrors(e.r5001.get(), v), "") << e.id;
    }
    // Each occurrence adds its code, plus a line "code (location): description" to detail.
    for (xmlNode* o : FindAll(r5001, "regOcorrs")) {
      e.codes.push_back(TextOf(o, "codResp"));
      e.detail +=
          TextOf(o, "codResp") + " (" + TextOf(o, "localErroAviso") + "): " + TextOf(o, "dscResp") + "\n";
    }
    a.events.push_back(std::move(e));
  }
  return a;
}

}  // namespace simtest
