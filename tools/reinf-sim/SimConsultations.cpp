// The consultations of the SOAP service (layouts 1.x): the R-5011 of a closing, by its protocol (or,
// in the early layouts, by its receipt), and the receipts of the events of a kind by their key.
#include <map>
#include <mutex>

#include "SimMessages.h"
#include "SimService.h"
#include "SimServiceUtil.h"
#include "SimUtil.h"

namespace sim {

namespace {

// The fields of a consultation request, by local name, trimmed.
using Fields = std::map<std::string, std::string>;

// Missing names read as empty, so an absent field and one sent empty fail the same checks.
std::string Field(const Fields& f, const std::string& name) {
  auto it = f.find(name);
  return it == f.end() ? "" : it->second;
}

// What is wrong with a receipt consultation for events of kind n, as "location|text".
std::vector<std::string> RequestProblems(const Fields& f, const std::string& n, const std::string& root,
                                         const ClientInfo& client) {
  // Lists the fields each kind needs beyond tipoEvento, tpInsc and nrInsc; a kind not listed is
  // checked for those three only.
  static const std::map<std::string, std::vector<std::string>> required = {
      {"2010", {"perApur", "tpInscEstab"}},
      {"2020", {"perApur", "tpInscTomador"}},
      {"2030", {"perApur"}},
      {"2040", {"perApur"}},
      {"2050", {"perApur"}},
      {"2055", {"perApur", "tpInscAdq", "tpInscProd"}},
      {"2060", {"perApur", "tpInscEstab"}},
      {"2098", {"perApur"}},
      {"2099", {"perApur"}},
      {"3010", {"dtApur"}}};
  std::vector<std::string> problems;
  if (Field(f, "tipoEvento") != n)
    problems.push_back("tipoEvento|O tipo de evento informado difere da operação consultada.");
  if (Field(f, "tpInsc").empty()) problems.push_back("tpInsc|O campo tpInsc é obrigatório.");
  if (Field(f, "nrInsc").empty()) problems.push_back("nrInsc|O campo nrInsc é obrigatório.");
  if (auto it = required.find(n); it != required.end())
    for (const std::string& field : it->second)
      if (Field(f, field).empty()) problems.push_back(field + "|O campo " + field + " é obrigatório.");
  // The certificate's root is compared only when the request itself is sound, so a malformed
  // request reports its fields and not MS0015. The root here is the first 8 characters of the
  // client's CNPJ, e.g. 12345678000190 gives 12345678.
  if (problems.empty() && client.cnpj.substr(0, 8) != root) problems.push_back("nrInsc|" + Msg::Ms0015);
  return problems;
}

// The parts of the key (SimRules.cpp) the consulted events must have; an empty part matches any.
std::vector<std::string> WantedKey(const Fields& f, const std::string& n) {
  // Each list follows the order of the key parts for that kind; a kind with no branch gets an
  // empty list.
  if (n == "2010") return {Field(f, "perApur"), Field(f, "nrInscEstab"), Field(f, "cnpjPrestador")};
  if (n == "2020") return {Field(f, "perApur"), Field(f, "nrInscEstabPrest"), Field(f, "nrInscTomador")};
  if (n == "2055") return {Field(f, "perApur"), Field(f, "nrInscAdq"), Field(f, "nrInscProd")};
  // For R-3010 the field nrInscEstabelecimento wins whenever it is present, even empty;
  // nrInscEstab is read only when it is absent.
  if (n == "3010")
    return {Field(f, "dtApur"),
            f.count("nrInscEstabelecimento") ? Field(f, "nrInscEstabelecimento") : Field(f, "nrInscEstab")};
  if (n == "2030" || n == "2040" || n == "2050" || n == "2060")
    return {Field(f, "perApur"), Field(f, "nrInscEstab")};
  if (n == "2098" || n == "2099") return {Field(f, "perApur")};
  return {};
}

// The answer of a receipt consultation (retornoRecibosChaveEvento).
std::string RecibosXml(const std::string& versao, const std::vector<std::string>& problems,
                       const std::vector<EventRow>& found) {
  std::string x = "<Reinf xmlns=\"" + kSchemaRoot + "retornoRecibosChaveEvento/" + versao + "\"><ideStatus>";
  // Problems give cdRetorno 3 with one regOcorrs per entry, split at the first '|' into location
  // and text, and no events are listed.
  if (!problems.empty()) {
    x += Tag("cdRetorno", "3") + Tag("descRetorno", "Erro na consulta.");
    for (auto& p : problems) {
      auto bar = p.find('|');
      x += "<regOcorrs><tpOcorr>1</tpOcorr>" + Tag("localErroAviso", p.substr(0, bar)) +
           Tag("dscResp", p.substr(bar + 1)) + "</regOcorrs>";
    }
    return x + "</ideStatus></Reinf>";
  }
  // A sound request with no match gives cdRetorno 0; one or more matches give 1.
  if (found.empty())
    return x + Tag("cdRetorno", "0") + Tag("descRetorno", "Nenhum evento encontrado.") +
           "</ideStatus></Reinf>";
  x += Tag("cdRetorno", "1") + Tag("descRetorno", "Um ou mais eventos encontrados.") +
       "</ideStatus><retornoEventos>";
  for (auto& e : found) {
    x += "<evento id=\"" + Esc(e.id) + "\">" + Tag("dtHoraRecebimento", e.recebido);
    if (!e.protocolo.empty()) x += Tag("nrProtocolo", e.protocolo);
    if (!e.recibo.empty()) x += Tag("nrRecibo", e.recibo);
    x += Tag("situacaoEvento", std::to_string(static_cast<int>(e.situacao))) + Tag("aplicacaoRecepcao", "1");
    // Only R-1070 rows carry the process type and number, and only table events carry their
    // validity, with fimValid left out while it is open.
    if (e.tp == "1070") x += Tag("tpProc", e.tpProc) + Tag("nrProc", e.nrProc);
    if (IsTable(e.tp)) {
      x += Tag("iniValid", e.iniValid);
      if (!e.fimValid.empty()) x += Tag("fimValid", e.fimValid);
    }
    x += "</evento>";
  }
  return x + "</retornoEventos></Reinf>";
}

}  // namespace

std::string Service::ConsultaFechamento(xmlNode* op, bool resultado2099, const ClientInfo& client) {
  // The R-2099 result names the contributor as tpInsc/nrInsc, while the other operation uses the
  // long names. The closing is sought by protocol, then by receipt.
  std::string tpInsc = Text(op, resultado2099 ? "tpInsc" : "tipoInscricaoContribuinte");
  std::string nrInsc = Text(op, resultado2099 ? "nrInsc" : "numeroInscricaoContribuinte");
  std::string protocolo = Trim(Text(op, "numeroProtocoloFechamento"));
  if (protocolo.empty()) protocolo = Trim(Text(op, "numeroReciboFechamento"));
  std::string root = RootOf(tpInsc, nrInsc);
  std::optional<Closing> c;
  {
    std::lock_guard<std::mutex> lock(mu_);
    c = state_.ClosingByProtocol(protocolo);
    if (!c) {
      // Consultations of the early layouts named the closing by its receipt.
      auto ev = state_.EventByReceipt(protocolo);
      // A receipt that names an R-2099 event leads to its closing through the protocol stored with
      // that event; a receipt of any other event kind finds nothing.
      if (ev && ev->tp == "2099" && !ev->protocolo.empty()) c = state_.ClosingByProtocol(ev->protocolo);
    }
    // A closing whose readyAt has passed is moved to Fechado here, in both the state and the local
    // copy, so the first consultation after that instant finishes it.
    if (c && c->estado == EstadoFechamento::Processando && c->readyAt <= NowMs()) {
      state_.SetClosingEstado(c->protocolo, EstadoFechamento::Fechado);
      c->estado = EstadoFechamento::Fechado;
    }
  }
  std::string versao = resultado2099 ? "v1_05_01" : "v1_05_00";
  if (c) versao = c->versao;
  // An unknown closing, or one of another contributor, answers MS0010 with placeholders: a root of
  // eight zeros when none was given, the given protocol only if it has 49 characters, an id of ID
  // plus 34 zeros, and a hash of the given protocol.
  if (!c || c->nrInsc != root) {
    std::lock_guard<std::mutex> lock(mu_);
    return SignDocument(BuildR5011({.versao = versao,
                                    .root = root.empty() ? "00000000" : root,
                                    .cdRetorno = "1",
                                    .descRetorno = "ERRO",
                                    .ocorrs = {{"MS0010", Msg::Ms0010, "numeroProtocoloFechamento"}},
                                    .protocolo = protocolo.size() == 49 ? protocolo : std::string(49, '0'),
                                    .dhProcess = DhProcess(Clock::now()),
                                    .idEv = "ID" + std::string(34, '0'),
                                    .hash = Sha256Base64(protocolo)}),
                        R5011Local(versao));
  }
  // An answer without totals about the closing found.
  auto semTotais = [&](std::string cdRetorno, std::string descRetorno, std::vector<Ocorrencia> ocorrs,
                       const char* signedLocal) {
    std::lock_guard<std::mutex> lock(mu_);
    return SignDocument(BuildR5011({.versao = versao,
                                    .perApur = c->perApur,
                                    .root = root,
                                    .cdRetorno = std::move(cdRetorno),
                                    .descRetorno = std::move(descRetorno),
                                    .ocorrs = std::move(ocorrs),
                                    .protocolo = c->protocolo,
                                    .dhProcess = c->dhProcess,
                                    .idEv = c->eventId,
                                    .hash = c->hash}),
                        signedLocal);
  };
  // The client's certificate root is checked before readiness, so a mismatch answers MS0015 even
  // while the closing is still processing.
  if (client.cnpj.substr(0, 8) != root)
    return semTotais("1", "ERRO", {{"MS0015", Msg::Ms0015, "nrInsc"}}, R5011Local(versao));
  // A closing still processing answers cdRetorno 2 without totals. A ready closing returns its
  // stored R-5011, signed again on each call.
  if (c->readyAt > NowMs()) return semTotais("2", "EM PROCESSAMENTO", {}, "evtTotalContrib");
  return SignDocument(c->r5011, R5011Local(versao));
}

std::string Service::ConsultaReciboEvento(xmlNode* op, const std::string& n, const ClientInfo& client) {
  Fields f;
  // Only element children are gathered, by local name with trimmed content; a repeated name keeps
  // its last value.
  for (xmlNode* c = op ? op->children : nullptr; c; c = c->next)
    if (c->type == XML_ELEMENT_NODE) f[Local(c)] = Trim(Content(c));
  const std::string root = RootOf(Field(f, "tpInsc"), Field(f, "nrInsc"));
  const std::vector<std::string> problems = RequestProblems(f, n, root, client);
  std::string versao;
  std::vector<EventRow> found;
  {
    std::lock_guard<std::mutex> lock(mu_);
    // The version is read from the root's last event even when the request has problems, so error
    // answers also use the contributor's layout.
    versao = state_.LastVersion(root);
    if (problems.empty()) {
      const std::vector<std::string> want = WantedKey(f, n);
      for (auto& e : state_.Events(root, n))
        if (KeyMatches(e.chave, want)) found.push_back(e);
    }
  }
  // Versions compare as strings. With no events the answer uses v1_05_01, an earlier stored
  // version such as v1_04_00 is raised to v1_05_00, and v1_05_00 or later stays as it is.
  if (versao < "v1_05_00") versao = versao.empty() ? "v1_05_01" : "v1_05_00";
  return RecibosXml(versao, problems, found);
}

}  // namespace sim
