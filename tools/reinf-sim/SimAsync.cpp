// Layout 2.x: the asynchronous batch of the REST API. A batch is checked on reception (its schema,
// at most 50 events, the transmission certificate) and kept under a protocol; when its time has
// come it is processed with the rules of the 1.x reception, event by event in batch order, and its
// answer kept for the consultations.
#include <algorithm>
#include <regex>

#include "SimMessages.h"
#include "SimParallel.h"
#include "SimService.h"
#include "SimServiceItem.h"
#include "SimServiceUtil.h"
#include "SimUtil.h"

namespace sim {

namespace {

// A batch whose root element is not Reinf in this namespace is refused with MS0030 before any
// other check.
const std::string kNsLote = kSchemaRoot + "envioLoteEventosAssincrono/v1_00_00";
const std::string kNsRetorno = kSchemaRoot + "retornoLoteEventosAssincrono/v1_00_00";
// Every event of a batch is judged with the rules of this version, whatever version the event
// itself declares.
const std::string kVersaoEventos = "v2_01_02";
const char* kVersaoAplicativo = "reinf-sim 2.1.2";

// Eleven digits is a CPF ("2"); any other length, such as a CNPJ root of 8 or a full CNPJ of 14,
// counts as "1".
std::string TpInscDe(const std::string& nrInsc) {
  return nrInsc.size() == 11 ? "2" : "1";
}

// The batch answer (retornoLoteEventosAssincrono); the answer is not signed.
std::string Resposta(const std::string& nrInsc, int cdResposta, const std::string& descResposta,
                     const std::vector<Ocorrencia>& ocorrencias, const std::string& resto = "") {
  // The occurrences group is left out when there are none, and every occurrence is written with
  // tipo 1. Whatever comes in resto, such as the reception data or the events' returns, follows
  // the status inside the same root.
  std::string x = "<Reinf xmlns=\"" + kNsRetorno + "\"><retornoLoteEventosAssincrono><ideContribuinte>" +
                  Tag("tpInsc", TpInscDe(nrInsc)) + Tag("nrInsc", nrInsc) + "</ideContribuinte><status>" +
                  Tag("cdResposta", std::to_string(cdResposta)) +
                  Tag("descResposta", Cut(descResposta, 2048));
  if (!ocorrencias.empty()) {
    x += "<ocorrencias>";
    for (const auto& o : ocorrencias) {
      x += "<ocorrencia>" + Tag("codigo", o.codigo) + Tag("descricao", Cut(o.descricao, 2048)) +
           Tag("tipo", "1");
      if (!o.local.empty()) x += Tag("localizacao", Cut(o.local, 2048));
      x += "</ocorrencia>";
    }
    x += "</ocorrencias>";
  }
  return x + "</status>" + resto + "</retornoLoteEventosAssincrono></Reinf>";
}

// The reception time and protocol come from the stored batch, so each consultation repeats those
// of the reception.
std::string DadosRecepcao(const AsyncBatch& b) {
  return "<dadosRecepcaoLote>" + Tag("dhRecepcao", b.dhRecepcao) +
         Tag("versaoAplicativoRecepcao", kVersaoAplicativo) + Tag("protocoloEnvio", b.protocolo) +
         "</dadosRecepcaoLote>";
}

// The contributor the answer names: the batch's, or the certificate's root when the batch names none.
std::string InscricaoValida(const std::string& nrInsc, const ClientInfo& client) {
  // Example: an empty nrInsc with a certificate CNPJ of 12345678000195 gives "12345678"; a
  // certificate with fewer than 8 characters gives "00000000".
  static const std::regex forma("[0-9]{8}|[0-9]{11}|[0-9]{14}");
  if (std::regex_match(nrInsc, forma)) return nrInsc;
  return client.cnpj.size() >= 8 ? client.cnpj.substr(0, 8) : "00000000";
}

}  // namespace

// Example: the 7th batch, received in August 2021, gets "2.202108.7", a form the consultation's
// pattern accepts. The caller holds mu_ because the sequence lives in state_.
std::string Service::NewAsyncProtocol() {
  // X.AAAAMM.N: environment 2 (pré-produção, where a simulator belongs), month of reception, sequence.
  return "2." + YyyyMmDd(Clock::now()).substr(0, 6) + "." +
         std::to_string(state_.Next("protocoloAssincrono", 1));
}

RestAnswer Service::ErroInternoAssincrono(const std::string& detalhe) {
  return {500, Resposta("00000000", 99, "Erro interno.",
                        {{"MS0025", Msg::Ms0025 + " [" + RandomHex(6) + "]", detalhe}})};
}

RestAnswer Service::RecursoNaoEncontrado(const std::string& caminho) {
  return {404,
          Resposta("00000000", 9, Msg::RecursoNaoEncontrado, {{"MS0010", Msg::Ms0010, Cut(caminho, 2048)}})};
}

// The checks run in this order: well-formed XML, then root and namespace, then the certificate's
// expiry, then the schema, then the contributor against the certificate. The first failure decides
// the status (415, 422 or 495).
RestAnswer Service::ReceberLoteAssincrono(const std::string& body, const ClientInfo& client) {
  std::string erro;
  Doc doc = ParseOutside(body, &erro);
  // A body that is not XML: the manual's 415, like a wrong media type.
  if (!doc) return {415, ""};
  xmlNode* raiz = xmlDocGetRootElement(doc.get());
  xmlNode* ide = Find(raiz, "ideContribuinte");
  // The contributor is worked out before any check, so that refusals also name one.
  const std::string nrInsc = InscricaoValida(Text(ide, "nrInsc"), client);
  auto recusa = [&](int status, const std::string& codigo, const std::string& texto,
                    const std::string& local) {
    return RestAnswer{status, Resposta(nrInsc, 7, Msg::LoteNaoRecebido, {{codigo, texto, local}})};
  };
  if (Local(raiz) != "Reinf" || NsHref(raiz) != kNsLote)
    return recusa(422, "MS0030",
                  Msg::Ms0030 + " O documento não é um lote envioLoteEventosAssincrono v1_00_00.", "Reinf");
  if (client.expired) return recusa(495, "MS0006", Msg::Ms0006, "certificado de transmissão");
  if (!schemas_.Validate(doc.get(), &erro))
    return recusa(422, "MS0030", Msg::Ms0030 + " " + erro, "envioLoteEventos");
  const std::string tpInsc = Text(ide, "tpInsc");
  // Only a CNPJ contributor is accepted, and its first 8 digits must match those of the
  // certificate; a batch by CPF is refused here.
  if (client.cnpj.empty() || tpInsc != "1" || client.cnpj.substr(0, 8) != nrInsc.substr(0, 8))
    return recusa(422, "MS0015", Msg::Ms0015, "certificado de transmissão");

  AsyncBatch b;
  b.nrInsc = nrInsc;
  b.dhRecepcao = DhProcess(Clock::now());
  b.xml = body;
  // The batch becomes due after cfg_.batchDelayMs, when a consultation or ProcessarAgora processes
  // it.
  b.readyAt = NowMs() + cfg_.batchDelayMs;
  b.cliente = client.cnpj;
  {
    std::lock_guard<std::mutex> lock(mu_);
    // The sequence is drawn under the same lock as the insertion, so protocol and stored batch go
    // together.
    b.protocolo = NewAsyncProtocol();
    state_.InsertAsyncBatch(b);
  }
  return {201, Resposta(nrInsc, 1, Msg::LoteEmProcessamento, {}, DadosRecepcao(b))};
}

RestAnswer Service::ConsultarLoteAssincrono(const std::string& protocolo, const ClientInfo& client) {
  // An empty number never matches the pattern, so the contributor named here always comes from the
  // certificate.
  const std::string raiz = InscricaoValida("", client);
  static const std::regex forma("[1-4]\\.[0-9]{6}\\.[0-9]{1,19}");
  if (!std::regex_match(protocolo, forma))
    return {422, Resposta(raiz, 8, Msg::ConsultaComOcorrencias,
                          {{"MS0030", Msg::ProtocoloInvalido, "protocolo"}})};
  // Due batches are processed first, so a consultation after the delay gets the result rather than
  // "in processing".
  ProcessarLotesAssincronos();
  std::optional<AsyncBatch> b;
  {
    std::lock_guard<std::mutex> lock(mu_);
    b = state_.AsyncBatchByProtocol(protocolo);
  }
  // A batch of another contributor is not found either.
  if (!b || b->cliente.substr(0, 8) != client.cnpj.substr(0, 8))
    return {404, Resposta(raiz, 9, Msg::LoteNaoEncontrado, {{"MS0010", Msg::Ms0010, "protocolo"}})};
  // An empty answer means the batch is not processed yet: code 1 again, with the reception data.
  if (b->resposta.empty())
    return {200, Resposta(b->nrInsc, 1, Msg::LoteEmProcessamento, {}, DadosRecepcao(*b))};
  return {200, b->resposta};
}

void Service::ProcessarLotesAssincronos() {
  // asyncMu_ is held for the whole run, so two runs never overlap. mu_ is taken only to read the
  // due batches and to store each answer, and is free while events are judged.
  std::lock_guard<std::mutex> processamento(asyncMu_);
  std::vector<AsyncBatch> vencidos;
  {
    std::lock_guard<std::mutex> lock(mu_);
    vencidos = state_.DueAsyncBatches(NowMs());
  }
  for (const AsyncBatch& b : vencidos) {
    std::string resposta;
    try {
      resposta = ProcessarLoteAssincrono(b);
    } catch (const std::exception& e) {
      resposta = Resposta(b.nrInsc, 99, "Erro interno.",
                          {{"MS0025", Msg::Ms0025 + " [" + RandomHex(6) + "]", "lote"}}, DadosRecepcao(b));
    }
    std::lock_guard<std::mutex> lock(mu_);
    state_.SetAsyncBatchAnswer(b.protocolo, resposta);
  }
}

std::string Service::ProcessarLoteAssincrono(const AsyncBatch& lote) {
  std::string erro;
  Doc batch = ParseOutside(lote.xml, &erro);
  if (!batch) throw std::runtime_error("lote guardado ilegível: " + erro);
  // The client rebuilt for judging carries only the CNPJ stored at reception.
  ClientInfo client;
  client.cnpj = lote.cliente;

  std::vector<Item> items;
  for (xmlNode* ev : Children(Find(xmlDocGetRootElement(batch.get()), "eventos"), "evento")) {
    Item item;
    item.eventoId = Attr(ev, "Id");
    item.loteProtocolo = lote.protocolo;
    // An evento with no child element leaves the item without a document for Judge to deal with.
    if (xmlNode* inner = FirstElement(ev)) item.doc = CopyAsDocument(inner);
    items.push_back(std::move(item));
  }
  Judge(items, kVersaoEventos, client);

  std::vector<std::string> documentos(items.size());
  // Each index writes only its own slot, so the returns keep batch order although they are built
  // in parallel.
  ForEachParallel(items.size(),
                  [&](std::size_t i) { documentos[i] = RetornoEventoAssincrono(items[i], lote); });
  // An identical event received before carries an occurrence (MS0022) beside its first receipt: the
  // batch has events with occurrences.
  const bool todosAceitos = std::all_of(items.begin(), items.end(), [](const Item& item) {
    // A duplicate carries MS0022, so a batch holding one is answered with code 3.
    return item.errors.empty() && item.cdRetorno == "0";
  });
  std::string eventos = "<dadosProcessamentoLote>" +
                        Tag("versaoAplicativoProcessamentoLote", kVersaoAplicativo) +
                        "</dadosProcessamentoLote><retornoEventos>";
  for (std::size_t i = 0; i < items.size(); ++i)
    eventos += "<evento Id=\"" + Esc(items[i].eventoId) + "\"" +
               (items[i].duplicado ? " evtDupl=\"true\"" : "") + "><retornoEvento>" + documentos[i] +
               "</retornoEvento></evento>";
  eventos += "</retornoEventos>";
  // Code 2 when every event was accepted, otherwise 3. A batch with no events gives 2, because
  // all_of over nothing is true.
  return Resposta(lote.nrInsc, todosAceitos ? 2 : 3,
                  todosAceitos ? Msg::LoteProcessadoSucesso : Msg::LoteProcessadoOcorrencias, {},
                  DadosRecepcao(lote) + eventos);
}

}  // namespace sim
