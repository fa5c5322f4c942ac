/*
 * Turns the results of asynchronous 2.x batches into one outcome record per event, and into report
 * lines. EventosEnviados walks each batch's ResultadosEventos in order. When an event has an
 * answer document it builds the record from that document (ResultadoRespondido); otherwise it
 * builds it from the batch's protocol and status (ResultadoSemResposta). ResultadoMantido picks
 * one record to represent the whole send. LinhasLoteEnviado either explains why a batch was never
 * posted or delegates to LinhasRetornoLoteAssincrono, which prints the batch status and
 * occurrences and then each event document through LinhasDocumento. FechamentoConfirmado and
 * RecusaDoServico are standalone checks on an answer and on an HTTP status.
 */
#include "RetornoEnvioAssincrono.h"

#include "Utilitarios.h"

namespace app {

namespace {

// Returns a copy of the first non-empty text, in argument order, or "" when all are empty; every
// pointer is dereferenced, so none may be null. Example: {"", "P2", "P3"} gives "P2".
std::string PrimeiroNaoVazio(std::initializer_list<const std::string*> textos) {
  for (const std::string* t : textos)
    if (!t->empty()) return *t;
  return "";
}

// Needs ev.Documento to be non-null, which EventosEnviados checks before calling. The protocol
// falls back from the entry protocol, to the batch protocol inside the document, to the batch's
// own protocol.
TResultadoEvento ResultadoRespondido(const TResultadoEventoAssincrono& ev,
                                     const TResultadoLoteAssincrono& lote) {
  const TInfoRecEvAssincrono& info = ev.Documento->InfoRecEv;
  TResultadoEvento r;
  r.PorCodigo = true;
  r.Respondido = true;
  r.Protocolo = PrimeiroNaoVazio({&info.nrProtEntr, &info.nrProtLote, &lote.Protocolo});
  // An event received before (evtDupl, MS0022) is the first acceptance coming back with its receipt.
  r.CodRetorno = ev.Aceito ? "0" : ev.cdRetorno;
  r.DescRetorno = ev.descRetorno;
  // The Id inside the answer document wins; the Id that was sent is used only when the document
  // leaves idEv empty.
  r.IdEvento = PrimeiroNaoVazio({&info.idEv, &ev.Id});
  r.Recibo = ev.nrRecibo.empty() ? r.Protocolo : ev.nrRecibo;
  return r;
}

// A batch without Retorno was never posted, so its events keep only PorCodigo, with empty Id, code
// and protocol.
TResultadoEvento ResultadoSemResposta(const TResultadoEventoAssincrono& ev,
                                      const TResultadoLoteAssincrono& lote) {
  TResultadoEvento r;
  r.PorCodigo = true;
  if (!lote.Retorno) return r;  // never posted: the service knows nothing of it
  r.IdEvento = ev.Id;
  r.Protocolo = lote.Protocolo;
  // The batch's descResposta is preferred; the transport error text is used only when descResposta
  // is empty.
  r.DescRetorno = PrimeiroNaoVazio({&lote.Retorno->Status.descResposta, &lote.Erro});
  // Received and not (yet) processed: it can still be consulted by its protocol.
  const bool emProcessamento = !lote.Protocolo.empty() && !lote.Processado();
  // Example: protocol "123" on a batch that is not processed gives "2" with receipt "123". An
  // empty protocol gives "1", and so does a processed batch whose answer lacks this event's
  // document.
  r.CodRetorno = emProcessamento ? "2" : "1";
  r.Recibo = lote.Protocolo;
  return r;
}

// Appends to the caller's vector, so each event's lines follow the batch header in order.
void LinhasDocumento(const TRetornoEventoLoteCollectionItem& ev, std::vector<std::string>& l) {
  const TRetornoEvento& d = ev.RetornoEvento;
  const TInfoRecEvAssincrono& info = d.InfoRecEv;
  l.push_back("Evento Id: " + ev.Id);
  // Hyphens are dropped from the kind's name, so it reads as in the 1.x report (" Evento: R9001").
  l.push_back(" Evento: " + SubstituiCaractere(TipoRetornoEventoToStr(d.Tipo), "-", ""));
  l.push_back("   Id...........: " + d.Id);
  l.push_back("   Cód Retorno..: " + d.IdeStatus.cdRetorno);
  l.push_back("   Descrição....: " + d.IdeStatus.descRetorno);
  l.push_back(" **Ocorrências");
  LinhasOcorrencias(d.IdeStatus, l);
  l.push_back(" **Informações de processamento dos eventos ");
  const std::string protocolo = PrimeiroNaoVazio({&info.nrProtEntr, &info.nrProtLote});
  // The protocol line is omitted only when both the entry protocol and the batch protocol inside
  // the document are empty.
  if (!protocolo.empty()) l.push_back("   Num. Protocolo de Entrega do Evento.: " + protocolo);
  l.push_back("   Data/Hora do Processamento do Evento: " + DataHoraProcessamento(info.dhProcess));
  l.push_back("   Tipo do Evento......................: " + info.tpEv);
  l.push_back("   ID do Evento........................: " + info.idEv);
  l.push_back("   Hash do arquivo processado..........: " + info.hash);
  if (!info.nrRecArqBase.empty())
    l.push_back("   Num. Recibo de Entrega do Evento....: " + info.nrRecArqBase);
  if (ev.evtDupl) l.push_back("   Evento já recebido anteriormente: o recibo é o do primeiro envio.");
}

}  // namespace

// The result is flat, in batch order and then event order within each batch. DesfechosAssincronos
// indexes this vector with the same nested loops, so the two traversals must stay aligned.
std::vector<TEventoEnviado> EventosEnviados(const std::vector<TResultadoLoteAssincrono>& lotes) {
  std::vector<TEventoEnviado> enviados;
  for (const auto& lote : lotes)
    for (const auto& ev : lote.ResultadosEventos())
      enviados.push_back(
          {ev.TipoEvento, ev.Id,
           ev.Respondido && ev.Documento ? ResultadoRespondido(ev, lote) : ResultadoSemResposta(ev, lote)});
  return enviados;
}

// Each pointer keeps the last match, so later entries win within each tier. The mode's event is
// chosen even when it is unanswered. An empty list, or one where nothing matches, yields an empty
// result with only PorCodigo set.
TResultadoEvento ResultadoMantido(const std::vector<TEventoEnviado>& enviados, TTipoEvento tipoModo) {
  const TEventoEnviado* doModo = nullptr;
  const TEventoEnviado* respondido = nullptr;
  const TEventoEnviado* recebido = nullptr;
  for (const auto& e : enviados) {
    if (e.Tipo == tipoModo) doModo = &e;
    if (e.Resultado.Respondido) respondido = &e;
    if (!e.Resultado.Protocolo.empty()) recebido = &e;
  }
  const TEventoEnviado* escolhido = doModo ? doModo : respondido ? respondido : recebido;
  if (escolhido) return escolhido->Resultado;
  TResultadoEvento vazio;
  vazio.PorCodigo = true;
  return vazio;
}

std::vector<std::string> LinhasRetornoLoteAssincrono(const TRetLoteAssincrono& ret) {
  std::vector<std::string> l;
  l.push_back("protocoloEnvio: " + ret.DadosRecepcaoLote.protocoloEnvio);
  // cdResposta is numeric and is converted with std::to_string.
  l.push_back("cdResposta    : " + std::to_string(ret.Status.cdResposta));
  l.push_back("descResposta  : " + ret.Status.descResposta);
  l.push_back("   Ocorrências");
  for (const auto& o : ret.Status.ocorrencias) {
    l.push_back("   tipo: " + std::to_string(o.tipo));
    l.push_back("   localizacaoErroAviso: " + o.localizacao);
    l.push_back("   Código: " + o.codigo);
    l.push_back("   Descricao: " + o.descricao);
  }
  l.push_back("retornoEventos");
  for (const auto& ev : ret.RetornoEventos) LinhasDocumento(ev, l);
  // The section on unread values appears only when reading the answer left errors.
  if (!ret.ErrosLeitura.empty()) {
    l.push_back(" **Valores da resposta que não puderam ser lidos");
    for (const auto& e : ret.ErrosLeitura) l.push_back("   " + e);
  }
  return l;
}

std::vector<std::string> LinhasLoteEnviado(const TResultadoLoteAssincrono& lote) {
  std::vector<std::string> l;
  if (!lote.Retorno) {
    std::string ids;
    // Joins the Ids with ", ", e.g. "A, B, C".
    for (const auto& e : lote.Eventos) ids += (ids.empty() ? "" : ", ") + e.Id;
    const std::string motivo =
        lote.NaoEnviadoPorque.empty() ? "o lote anterior não foi processado" : lote.NaoEnviadoPorque;
    l.push_back("Lote não enviado (" + motivo + "): " + ids);
    return l;
  }
  // The first line is "protocoloEnvio: " plus the answer's value. When that value is empty, the
  // append below completes it, e.g. "protocoloEnvio: 123".
  l = LinhasRetornoLoteAssincrono(*lote.Retorno);
  // A batch received under a protocol the answer did not repeat (a failed consultation keeps it).
  if (lote.Retorno->DadosRecepcaoLote.protocoloEnvio.empty() && !lote.Protocolo.empty())
    l.front() += lote.Protocolo;
  if (!lote.Erro.empty())
    l.push_back("Erro: " + SubstituiCaractere(SubstituiCaractere(lote.Erro, "\r", ""), "\n", " "));
  return l;
}

// Stops at the first R-9011 with code "0". Events of other kinds are ignored; an answer with no
// events gives false.
bool FechamentoConfirmado(const TRetLoteAssincrono& ret) {
  for (const auto& ev : ret.RetornoEventos) {
    const TRetornoEvento& d = ev.RetornoEvento;
    if (d.Tipo == trR9011 && d.IdeStatus.cdRetorno == "0") return true;
  }
  return false;
}

// Only these two statuses count; any other status, including other 4xx codes, gives false.
bool RecusaDoServico(int statusHTTP) {
  return statusHTTP == 404 || statusHTTP == 422;
}

}  // namespace app
