// The SOAP reception of layouts 1.x: the batch checked as a whole, each event's document checked on
// its own (schema, signature, certificate), the reception rules applied (SimRules.cpp) and the answer
// written (SimAnswers.cpp).
#include "SimService.h"

#include <cstdio>
#include <map>
#include <regex>
#include <set>

#include "SimCert.h"
#include "SimMessages.h"
#include "SimParallel.h"
#include "SimServiceItem.h"
#include "SimServiceUtil.h"
#include "SimUtil.h"

namespace sim {

namespace {

// The layouts 1.x whose batches are judged; a batch of any other version is refused as a whole
// with MS0092.
const std::set<std::string> kSupported = {"v1_02_00", "v1_03_00", "v1_03_02",
                                          "v1_04_00", "v1_05_00", "v1_05_01"};

}  // namespace

// Looks the local name up in a fixed table; an unknown name gives an empty kind, which CheckEvent
// turns into MS0030 only after the schema has passed.
std::string EventKind(const std::string& local) {
  static const std::map<std::string, std::string> kinds = {
      {"evtInfoContri", "1000"},  {"evtTabProcesso", "1070"},  {"evtServTom", "2010"},
      {"evtServPrest", "2020"},   {"evtAssocDespRec", "2030"}, {"evtAssocDespRep", "2040"},
      {"evtComProd", "2050"},     {"evtAqProd", "2055"},       {"evtCPRB", "2060"},
      {"evtReabreEvPer", "2098"}, {"evtFechaEvPer", "2099"},   {"evtEspDesportivo", "3010"},
      {"evtExclusao", "9000"},    {"evtTabLig", "1050"},       {"evtRetPF", "4010"},
      {"evtRetPJ", "4020"},       {"evtBenefNId", "4040"},     {"evtRetRec", "4080"},
      {"evtFech", "4099"}};
  auto it = kinds.find(local);
  return it == kinds.end() ? "" : it->second;
}

// The namespace must start with kSchemaRoot, and the rest is split at its first slash. For
// example, kSchemaRoot + "envioLoteEventos/v1_05_01" gives name "envioLoteEventos" and version
// "v1_05_01". A missing slash, or anything after the version, gives "". The name is written even
// when the version then fails.
std::string VersionOf(const std::string& ns, std::string* name) {
  if (ns.rfind(kSchemaRoot, 0) != 0) return "";
  std::string rest = ns.substr(kSchemaRoot.size());
  auto slash = rest.find('/');
  if (slash == std::string::npos) return "";
  if (name) *name = rest.substr(0, slash);
  std::string v = rest.substr(slash + 1);
  // The major digit is only 1 or 2, and each later group is "0" plus one digit, so "v1_10_00" is
  // not a version here.
  static const std::regex re("v[12]_0[0-9]_0[0-9]");
  return std::regex_match(v, re) ? v : "";
}

Service::Service(SchemaRegistry& schemas, State& state, const AnswerSigner& signer, X509_STORE* trust,
                 ServiceConfig cfg)
    : schemas_(schemas), state_(state), signer_(signer), trust_(trust), cfg_(cfg) {}

// One counter gives both ends of the receipt, so the receipt starts and ends with the same number
// around "-04-", the kind and the year-month.
std::string Service::NewReceipt(const std::string& tp) {
  std::string n = std::to_string(state_.Next("recibo", 10001));
  return n + "-04-" + tp + "-" + YyMm(Clock::now()) + "-" + n;
}

// %038lld zero-pads the counter to 38 digits, which fits the 48-byte buffer with its terminator.
std::string Service::NewProtocol() {
  long long n = state_.Next("protocolo", 1);
  char digits[48];
  std::snprintf(digits, sizeof digits, "%038lld", n);
  return "2." + YyyyMmDd(Clock::now()) + "." + digits;  // 49 characters
}

// Stops at the first failure, so an event carries at most one occurrence from here. evt, tp,
// tpInsc, nrInsc and root are filled before schema validation, so later code can read them even
// for a refused event.
void Service::CheckEvent(Item& item, const std::string& versao, const ClientInfo& client, std::size_t) {
  xmlNode* root = xmlDocGetRootElement(item.doc.get());
  std::string name;
  std::string v = VersionOf(NsHref(root), &name);
  if (Local(root) != "Reinf" || v.empty() || !schemas_.Knows(NsHref(root))) {
    item.errors.push_back({"MS0030", Msg::Ms0030, "Reinf: namespace do evento desconhecido"});
    return;
  }
  // Every event must use the same layout as its batch.
  if (v != versao) {
    item.errors.push_back({"MS0036", Msg::Ms0036, "Reinf"});
    return;
  }
  item.evt = FirstElement(root);
  item.tp = EventKind(Local(item.evt));
  item.tpInsc = Text(item.evt, "ideContri/tpInsc");
  item.nrInsc = Text(item.evt, "ideContri/nrInsc");
  item.root = RootOf(item.tpInsc, item.nrInsc);
  std::string error;
  if (!schemas_.Validate(item.doc.get(), &error)) {
    item.errors.push_back({"MS0030", Cut(Msg::Ms0030 + " " + error, 999), "Reinf"});
    return;
  }
  if (item.tp.empty()) {
    item.errors.push_back({"MS0030", Msg::Ms0030, Local(item.evt)});
    return;
  }
  // eventoId is the batch's evento/@id; the event's own id must repeat it.
  if (Attr(item.evt, "id") != item.eventoId) {
    item.errors.push_back(
        {"MS0030", Cut(Msg::Ms0030 + " O id do evento difere do id informado no lote.", 999), "evento/@id"});
    return;
  }
  SignatureCheck sig = VerifyEventSignature(item.doc.get());
  // A signature failure caused by the certificate answers MS0003; any other signature failure
  // answers MS0007.
  if (!sig.ok) {
    if (sig.certificate)
      item.errors.push_back({"MS0003", Msg::Ms0003, Cut(sig.problem, 200)});
    else
      item.errors.push_back({"MS0007", Msg::Ms0007Assinatura, Cut(sig.problem, 200)});
    return;
  }
  CertTrust trust = CheckCert(sig.signer.get(), trust_);
  if (trust == CertTrust::Expired) {
    item.errors.push_back({"MS0006", Msg::Ms0006, "Signature/KeyInfo"});
    return;
  }
  if (trust == CertTrust::Untrusted) {
    item.errors.push_back({"MS0004", Msg::Ms0004, "Signature/KeyInfo"});
    return;
  }
  std::string signerCnpj = CertCnpj(sig.signer.get());
  // Only a CNPJ contributor passes, and the first eight digits of the transmission certificate,
  // the signing certificate and the event must all agree. client.cnpj is never empty here, because
  // ReceberLoteEventos refuses that case first.
  if (item.tpInsc != "1" || client.cnpj.substr(0, 8) != item.root || signerCnpj.substr(0, 8) != item.root) {
    item.errors.push_back({"MS0015", Msg::Ms0015, "ideContri/nrInsc"});
    return;
  }
  // Only tpAmb 2 is accepted.
  if (Text(item.evt, "ideEvento/tpAmb") != "2") {
    item.errors.push_back({"MS0038", Msg::Ms0038, "ideEvento/tpAmb"});
    return;
  }
}

void Service::Judge(std::vector<Item>& items, const std::string& versao, const ClientInfo& client) {
  // Validation and signatures need no state: done before taking the lock, each event on its own
  // (the schema registry, the signature check and the trust store are safe to share).
  ForEachParallel(items.size(), [&](std::size_t i) {
    Item& item = items[i];
    // An evento with no element inside it has no document and is refused without further checks.
    if (!item.doc) {
      item.errors.push_back({"MS0030", Msg::Ms0030, "evento"});
      return;
    }
    // The hash is taken before any check, so a refused event still carries one.
    item.hash = Sha256Base64(Serialize(item.doc.get(), false));
    CheckEvent(item, versao, client, items.size());
  });
  // The rules in batch order, all or nothing in the state.
  std::lock_guard<std::mutex> lock(mu_);
  // mu_ serializes batches. If a rule throws, every change the batch made is rolled back before
  // the exception goes on, so no batch is ever half recorded.
  state_.Begin();
  try {
    // The rules run in batch order, so an event can depend on one accepted earlier in the same
    // batch.
    for (Item& item : items)
      if (item.errors.empty()) ApplyRules(item, versao, items.size());
    state_.Commit();
  } catch (...) {
    state_.Rollback();
    throw;
  }
}

std::string Service::ReceberLoteEventos(xmlNode* loteEventos, const ClientInfo& client) {
  xmlNode* reinf = FirstElement(loteEventos);
  std::string versao = reinf ? VersionOf(NsHref(reinf)) : "";
  // An unsupported or missing version is answered in v1_05_01, so even a batch error has a layout
  // to be written in.
  std::string answerVersion = kSupported.count(versao) ? versao : "v1_05_01";
  // The batch-level checks run in order: shape, version, expired certificate, then a certificate
  // without a CNPJ. Each one answers through BatchError before any event is read or any state is
  // touched.
  if (!reinf || Local(reinf) != "Reinf" || NsHref(reinf).find("/envioLoteEventos/") == std::string::npos)
    return BatchError(
        answerVersion, client,
        {{"MS0030", Msg::Ms0030 + " Lote sem o elemento Reinf de envioLoteEventos.", "loteEventos"}});
  if (!kSupported.count(versao)) return BatchError(answerVersion, client, {{"MS0092", Msg::Ms0092, "Reinf"}});
  if (client.expired)
    return BatchError(answerVersion, client, {{"MS0006", Msg::Ms0006, "certificado de transmissão"}});
  if (client.cnpj.empty())
    return BatchError(answerVersion, client, {{"MS0015", Msg::Ms0015, "certificado de transmissão"}});

  // The Reinf element is copied into a document of its own so that it can be validated against the
  // batch schema; a failed copy counts as invalid.
  Doc batch = CopyAsDocument(reinf);
  std::string error;
  if (!batch || !schemas_.Validate(batch.get(), &error))
    return BatchError(answerVersion, client,
                      {{"MS0030", Cut(Msg::Ms0030 + " " + error, 255), "loteEventos"}});

  std::vector<Item> items;
  // Items keep the batch's order; an evento without an inner element keeps a null doc, which Judge
  // refuses.
  for (xmlNode* ev : Children(Child(xmlDocGetRootElement(batch.get()), "loteEventos"), "evento")) {
    Item item;
    item.eventoId = Attr(ev, "id");
    xmlNode* inner = FirstElement(ev);
    if (inner) item.doc = CopyAsDocument(inner);
    items.push_back(std::move(item));
  }
  Judge(items, versao, client);

  std::string body =
      "<Reinf xmlns=\"" + kSchemaRoot + "retornoLoteEventos/" + versao + "\"><retornoLoteEventos id=\"ID" +
      RandomHex(16) + "\"><ideTransmissor>" + Tag("IdTransmissor", client.cnpj) +
      "</ideTransmissor><status><cdStatus>0</cdStatus><descRetorno>SUCESSO</descRetorno></status>";
  // A batch with no events gets no retornoEventos element at all.
  if (!items.empty()) {
    // Each event's answer is written and signed on its own (the rules were applied above; writing an
    // answer reads only its item), then joined in the batch's order.
    std::vector<std::string> answers(items.size());
    ForEachParallel(items.size(), [&](std::size_t i) { answers[i] = EventAnswer(items[i], versao, client); });
    body += "<retornoEventos>";
    for (std::size_t i = 0; i < items.size(); ++i)
      body += "<evento id=\"" + Esc(items[i].eventoId) + "\">" + answers[i] + "</evento>";
    body += "</retornoEventos>";
  }
  body += "</retornoLoteEventos></Reinf>";
  // The signature covers the retornoLoteEventos element, which carries the random id.
  return SignDocument(body, "retornoLoteEventos");
}

}  // namespace sim
