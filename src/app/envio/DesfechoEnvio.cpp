/*
 * Maps what the service answered onto the states of the send record. Base copies the fields common
 * to both layouts. DesfechoSincrono decides the state for one 1.x event. DesfechosAssincronos
 * decides states for every 2.x event, reusing EventosEnviados for the returned values.
 * ResultadoRegistrado rebuilds a result from a stored record, and TextoEnvioPendente words the
 * message for an unknown outcome.
 */
#include "DesfechoEnvio.h"

#include "RetornoEnvioAssincrono.h"
#include "Utilitarios.h"
#include "ZIVuErroHTTP.h"

namespace app {

// Codes outside this list, including unknown ones, return false, i.e. the batch may have reached
// the service.
bool FalhaAntesDoEnvio(int codigo) {
  using namespace ZIVuErroHTTP;
  switch (codigo) {
    case NomeNaoResolvido:
    case ConexaoFalhou:
    case CanalSeguro:
    case RaizNaoConfiavel:
    case CertificadoServidor:
    case CertificadoSemChave:
    case ChavePrivada:
    case RedirecionamentoRecusado:
      return true;
    default:
      return false;
  }
}

namespace {

TEventoRegistrado Base(const TEventoEnviado& e) {
  TEventoRegistrado r;
  // The Id is normalised with IdSemPrefixo so it compares equal to the Ids in answers and files.
  r.Id = IdSemPrefixo(e.Id);
  r.Tipo = e.Tipo;
  r.CodRetorno = e.Resultado.CodRetorno;
  r.DescRetorno = e.Resultado.DescRetorno;
  r.Recibo = e.Resultado.Recibo;
  r.ProtocoloEntrega = e.Resultado.Protocolo;
  return r;
}

}  // namespace

// An unanswered event is refused when the answer was read whole, and waiting otherwise. An
// answered event with read errors also waits. Only a fully read answer decides between accepted
// and refused.
TEventoRegistrado DesfechoSincrono(const TEventoEnviado& e, bool respostaLida) {
  TEventoRegistrado r = Base(e);
  if (!e.Resultado.Respondido)
    r.Estado = respostaLida ? TEstadoEvento::Recusado : TEstadoEvento::Aguardando;
  else if (!e.Resultado.ErrosLeitura.empty())
    r.Estado = TEstadoEvento::Aguardando;  // its answer was not read whole: learnt again by a resend
  else
    r.Estado = e.Resultado.Aceito() ? TEstadoEvento::Aceito : TEstadoEvento::Recusado;
  return r;
}

std::vector<TEventoRegistrado> DesfechosAssincronos(const std::vector<TResultadoLoteAssincrono>& lotes,
                                                    bool naoChegou) {
  std::vector<TEventoRegistrado> r;
  const std::vector<TEventoEnviado> enviados = EventosEnviados(lotes);
  size_t i = 0;
  for (const auto& lote : lotes)
    for (const auto& ev : lote.ResultadosEventos()) {
      // enviados was built by the same nested loops, so index i is this event; this relies on
      // ResultadosEventos giving the same sequence on both passes.
      TEventoRegistrado d = Base(enviados[i++]);
      d.Id = IdSemPrefixo(ev.Id);
      d.Protocolo = lote.Protocolo;
      if (ev.Respondido && ev.Documento) {
        // An answered document with code "2" means the service still holds the event in
        // processing.
        d.Estado = ev.Aceito             ? TEstadoEvento::Aceito
                   : ev.cdRetorno == "2" ? TEstadoEvento::Processando
                                         : TEstadoEvento::Recusado;
      } else if (!lote.Retorno) {
        d.Estado = TEstadoEvento::NaoEnviado;
      } else if (!lote.Protocolo.empty()) {
        d.Estado = TEstadoEvento::Processando;
      } else if (RecusaDoServico(lote.StatusHTTP) || lote.StatusHTTP == 415 || lote.StatusHTTP == 495 ||
                 lote.StatusHTTP == 496) {
        d.Estado = TEstadoEvento::Recusado;
      } else {
        // Without a protocol or a known refusal status, only the caller's naoChegou tells whether
        // the batch never left or its outcome is unknown.
        d.Estado = naoChegou ? TEstadoEvento::NaoEnviado : TEstadoEvento::Aguardando;
      }
      r.push_back(std::move(d));
    }
  return r;
}

TResultadoEvento ResultadoRegistrado(const TEventoRegistrado& e) {
  TResultadoEvento r;
  // Only accepted and refused are treated as answered; processing, waiting and unsent states
  // rebuild as unanswered.
  r.Respondido = e.Estado == TEstadoEvento::Aceito || e.Estado == TEstadoEvento::Recusado;
  r.PorCodigo = true;
  r.Protocolo = e.ProtocoloEntrega.empty() ? e.Protocolo : e.ProtocoloEntrega;
  // An accepted record always rebuilds with "0", whatever code was stored.
  r.CodRetorno = e.Estado == TEstadoEvento::Aceito ? "0" : e.CodRetorno;
  r.DescRetorno = e.DescRetorno;
  r.IdEvento = e.Id;
  r.Recibo = e.Recibo;
  return r;
}

std::string TextoEnvioPendente(const std::string& erro) {
  // The failure's own text may tell the user to try again: a second send of new events would be
  // refused as a duplicate if the service took these, so it is not repeated here.
  std::string motivo = SubstituiCaractere(erro, " tente novamente", "");
  motivo = SubstituiCaractere(motivo, "tente novamente", "");
  // The "\r" characters separate the message lines.
  return "O serviço pode ter recebido o envio, mas a resposta não chegou ou não pôde ser lida:\r" + motivo +
         "\r \rO envio foi registrado e será confirmado na próxima execução do programa (ou com "
         "--pendentes), que grava os recibos que o serviço tiver dado. Não envie os eventos de novo.";
}

}  // namespace app
