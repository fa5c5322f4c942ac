// The recovery of the company's unfinished sends, run at every start before the launched task:
// an outcome the record holds but the tables do not yet is written; an outcome never learnt is
// asked of the service (a batch of layout 2.x by its protocol; otherwise the identical signed
// events are resent, and the service answers an event it already holds with its first receipt).
// What it did is reported in "Dados do Retorno" and in a message (standard error without a window).
#include <algorithm>

#include "DbfError.h"
#include "Historico.h"
#include "RetornoEnvioAssincrono.h"
#include "Utilitarios.h"
#include "envio/DesfechoEnvio.h"
#include "envio/EscritasAceite.h"
#include "envio/HistoricoEnvio.h"
#include "pcnReinfNovoEvento.h"
#include "sPrincipal.h"

namespace app {

namespace {

// Puts sep only between items, so {"a","b"} with "\r" gives "a\rb" and an empty list gives "".
std::string Juntar(const std::vector<std::string>& linhas, const std::string& sep) {
  std::string r;
  for (const auto& l : linhas) r += (r.empty() ? "" : sep) + l;
  return r;
}

// The event of the history row: the mode's event, else the last one decided.
const TEventoRegistrado* EventoDoHistorico(const TEnvioRegistrado& e) {
  // Only accepted or refused events count as decided. The first decided event of the mode's type
  // wins at once. A null result, when nothing is decided yet, makes GravarEnvioRecuperado skip the
  // history row.
  const TEventoRegistrado* ultimo = nullptr;
  for (const auto& ev : e.Eventos) {
    const bool decidido = ev.Estado == TEstadoEvento::Aceito || ev.Estado == TEstadoEvento::Recusado;
    if (decidido && ev.Tipo == e.Historico.TipoModo) return &ev;
    if (decidido) ultimo = &ev;
  }
  return ultimo;
}

// A send with no events is never all accepted, so it cannot mark the launched task as recovered.
bool TodosAceitos(const TEnvioRegistrado& e) {
  for (const auto& ev : e.Eventos)
    if (ev.Estado != TEstadoEvento::Aceito) return false;
  return !e.Eventos.empty();
}

}  // namespace

// Gathers the distinct protocols of events still in processing, in the order first seen, and
// consults each one as its own batch rebuilt from the record. A failed consultation, or a batch
// still in processing, is only reported, and the record keeps those events for the next run. Only
// a processed batch has its outcomes written under the send's number.
void TfrmPrincipal::ConsultarLotesPendentes(const TEnvioRegistrado& envio, std::vector<std::string>& relato) {
  std::vector<std::string> protocolos;
  for (const auto& ev : envio.Eventos)
    if (ev.Estado == TEstadoEvento::Processando && !ev.Protocolo.empty() &&
        std::find(protocolos.begin(), protocolos.end(), ev.Protocolo) == protocolos.end())
      protocolos.push_back(ev.Protocolo);
  for (const auto& protocolo : protocolos) {
    TResultadoLoteAssincrono lote;
    lote.Protocolo = protocolo;
    for (const auto& ev : envio.Eventos)
      if (ev.Estado == TEstadoEvento::Processando && ev.Protocolo == protocolo)
        lote.Eventos.push_back({ev.Tipo, "ID" + IdSemPrefixo(ev.Id), ev.XML});
    try {
      ZIVuReinf1.ConsultarLoteAssincrono(protocolo, false);
      lote.StatusHTTP = ZIVuReinf1.WebServicesAssincronos().ConsultaLote().StatusHTTP();
      lote.Retorno = ZIVuReinf1.WebServicesAssincronos().ConsultaLote().TomarRetorno();
    } catch (const std::exception& e) {
      relato.push_back("   A consulta do lote " + protocolo + " falhou: " + e.what());
      continue;
    }
    if (!lote.Processado()) {
      relato.push_back("   Lote " + protocolo + " ainda em processamento: será consultado de novo.");
      continue;
    }
    // DesfechosAssincronos takes a list, so the single batch is wrapped. The false flag is passed
    // because the consultation itself reached the service.
    std::vector<TResultadoLoteAssincrono> lotes;
    lotes.push_back(std::move(lote));
    for (const auto& d : DesfechosAssincronos(lotes, false)) Registro().RegistrarEvento(envio.Numero, d);
  }
}

// Resends, from their stored signed XML, only the events whose outcome was never learnt. A type
// NovoEventoReinf cannot build is skipped. With nothing to send, it returns before the layout or
// the callback is touched.
void TfrmPrincipal::ReenviarIdenticos(const TEnvioRegistrado& envio, std::vector<std::string>& relato) {
  std::vector<TEventoEnviado> enviados;
  ZIVuReinf1.Eventos().Clear();
  for (const auto& ev : envio.Eventos) {
    if (ev.Estado != TEstadoEvento::Aguardando) continue;
    TReinfEvento* novo = NovoEventoReinf(ZIVuReinf1.Eventos().ReinfEventos, ev.Tipo);
    if (!novo) continue;
    novo->SetXML(ev.XML);
    enviados.push_back({ev.Tipo, ev.Id, {}});
  }
  if (enviados.empty()) return;
  // The identical documents go in the layout they were signed in.
  auto& geral = ZIVuReinf1.Configuracoes().Geral();
  // The configured layout is kept here and restored at the end on every path. An unreadable
  // recorded version leaves the configured one in use.
  const TVersaoReinf versaoAtual = geral.VersaoDF;
  bool ok = false;
  const TVersaoReinf versao = StrToVersaoReinf(ok, envio.Versao);
  if (ok) geral.VersaoDF = versao;
  try {
    if (LeiauteAssincrono(geral.VersaoDF)) {
      // Each batch the service takes has its protocol recorded at once, so if a later step throws,
      // the next run can consult that batch by protocol. The callback captures this call's locals
      // by reference, so it is cleared after the send and in the catch.
      ZIVuReinf1.WebServicesAssincronos().OnLoteRecebido = [&](const TResultadoLoteAssincrono& lote) {
        std::vector<std::string> ids;
        for (const auto& e : lote.Eventos) ids.push_back(e.Id);
        Registro().RegistrarProtocolo(envio.Numero, ids, lote.Protocolo);
      };
      const auto lotes = ZIVuReinf1.EnviarAssincrono();
      ZIVuReinf1.WebServicesAssincronos().OnLoteRecebido = nullptr;
      // A resend that did not get through proves nothing about the first post: those events stay
      // unknown.
      for (const auto& d : DesfechosAssincronos(lotes, false))
        if (d.Estado != TEstadoEvento::NaoEnviado) Registro().RegistrarEvento(envio.Numero, d);
    } else {
      // In the synchronous layouts the replies are paired with the sent events by CasarRespostas.
      // Each outcome is judged knowing whether the answer could be read at all (lida).
      ZIVuReinf1.Enviar();
      const TRetornosEnvio retornos = RetornosDoEnvio(ZIVuReinf1.WebServices().EnvioLote());
      const bool lida = ErrosLeituraEnvio(retornos).empty();
      for (const auto& e : CasarRespostas(enviados, retornos))
        Registro().RegistrarEvento(envio.Numero, DesfechoSincrono(e, lida));
    }
  } catch (const std::exception& e) {
    // EnviarAssincrono may throw before the callback is cleared above.
    ZIVuReinf1.WebServicesAssincronos().OnLoteRecebido = nullptr;
    relato.push_back(std::string("   O reenvio dos eventos falhou: ") + e.what());
  }
  // Runs after the catch too, so the launched task always finds the configured layout and an empty
  // event list.
  geral.VersaoDF = versaoAtual;
  ZIVuReinf1.Eventos().Clear();
}

// Reports every event's state, then writes the history row if still due, then each table write
// still due. A step is marked done in the record only after it succeeds, so a failed one is
// retried on the next run.
void TfrmPrincipal::GravarEnvioRecuperado(const TEnvioRegistrado& envio, std::vector<std::string>& relato) {
  for (const auto& ev : envio.Eventos) {
    std::string l = "   " + TipoEventoToStr(ev.Tipo) + " " + ev.Id + ": " + TextoEstado(ev.Estado);
    if (ev.Estado == TEstadoEvento::Aceito) l += ", recibo " + ev.Recibo;
    if (ev.Estado == TEstadoEvento::Processando) l += ", protocolo " + ev.Protocolo;
    if (ev.Estado == TEstadoEvento::Recusado && !ev.DescRetorno.empty()) l += " (" + ev.DescRetorno + ")";
    relato.push_back(l);
  }
  // A TIPO_REG of 0 means the send has no history row to write.
  if (envio.Historico.TIPO_REG != 0)
    if (const TEventoRegistrado* ev = EventoDoHistorico(envio)) {
      const TResultadoEvento r = ResultadoRegistrado(*ev);
      // The key of the row already written is kept in the record, so the same result never writes
      // a second row on a later run.
      if (ChaveHistorico(r) != envio.HistoricoGravado) try {
          TLinhaHistorico l = LinhaHistorico(envio.Historico, r, Now());
          // A closing confirmed later completes the row its send wrote, as its consultation does.
          const bool fechamento =
              envio.Historico.TIPO_REG == HistoricoFechamento && ev->Estado == TEstadoEvento::Aceito;
          if (fechamento) l.DESCRICAO = std::string(TextoFechamentoRealizado);
          // For an accepted closing, a confirmation that updated at least one row means the
          // existing row was completed and no new row is inserted. Otherwise the row is inserted
          // unless an equal one is already in RF_HIST.
          if (!(fechamento && ConfirmarFechamentoPorProtocolo(DM, ev->Protocolo) > 0) &&
              !HistoricoJaGravado(DM, l))
            GravarHistorico(DM, l);
          // Marked even when no row was inserted, because the table already holds what the result
          // needs.
          Registro().MarcarHistorico(envio.Numero, ChaveHistorico(r));
          relato.push_back("   Histórico (RF_HIST): " + l.EVENTO + " " +
                           (r.Recibo.empty() ? r.Protocolo : r.Recibo));
        } catch (const std::exception& e) {
          relato.push_back(std::string("   O histórico não pôde ser gravado: ") + e.what());
        }
    }
  for (const TEscritaDevida& d : EscritasDevidas(envio)) {
    const std::string escrita = DescreverEscrita(d.Escrita, d.Recibo);
    try {
      // A write that touched no row is still marked done and is reported with the text of
      // SemLinhaParaEscrita.
      const int linhas = AplicarEscrita(DM, d.Escrita, d.Recibo);
      Registro().MarcarEscritaFeita(envio.Numero, d.Indice);
      relato.push_back(
          "   " + (linhas == 0 ? SemLinhaParaEscrita(d.Escrita, d.Recibo)
                               : "Gravado: " + escrita + " em " + std::to_string(linhas) + " registro(s)"));
    } catch (const std::exception& e) {
      relato.push_back("   A gravação de " + escrita + " falhou: " + e.what() +
                       " (será refeita na próxima execução)");
    }
  }
}

// Returns true when there is no record, nothing open, or every open send was concluded. It returns
// false when the record cannot be read or any send stays pending. The configuration is read
// lazily, once, and only if some send is undecided; a failed read is not retried for the sends
// that follow.
bool TfrmPrincipal::RecuperarEnvios() {
  if (!TRegistroEnvios::Existe(p_.PastaEmpresa)) return true;
  std::vector<TEnvioRegistrado> abertos;
  try {
    abertos = Registro().Abertos();
  } catch (const std::exception& e) {
    ui_.Erro(std::string("O registro de envios da empresa não pôde ser lido: ") + e.what());
    return false;
  }
  if (abertos.empty()) return true;

  MostraAguarde("Confirmando envios pendentes");
  std::vector<std::string> relato;
  bool configurado = false, configuracaoTentada = false, tudoConcluido = true;
  for (const auto& aberto : abertos) {
    relato.push_back("Envio pendente nº " + std::to_string(aberto.Numero) + " de " + aberto.Criado +
                     " (modo " + aberto.Modo + "):");
    try {
      if (!aberto.Decidido()) {
        if (!configuracaoTentada) {
          configuracaoTentada = true;
          configurado = LerConfiguracao();
        }
        if (configurado) {
          ConsultarLotesPendentes(aberto, relato);
          // The record is read again because the consultation may have settled events; the resend
          // then takes only those still unknown.
          ReenviarIdenticos(*Registro().Ler(aberto.Numero), relato);
        } else {
          relato.push_back("   Sem certificado configurado: o serviço não pôde ser consultado.");
        }
      }
      const TEnvioRegistrado envio = *Registro().Ler(aberto.Numero);
      GravarEnvioRecuperado(envio, relato);
      // Re-read so that Completo sees the history and write marks GravarEnvioRecuperado has just
      // stored.
      const TEnvioRegistrado depois = *Registro().Ler(aberto.Numero);
      if (depois.Completo()) {
        Registro().Concluir(depois.Numero);
        // The launched task counts as already done only when the concluded send matches its mode
        // and both keys and every event was accepted.
        if (depois.Modo == p_.Modo && depois.Chave5 == p_.Chave5 && depois.Chave6 == p_.Chave6 &&
            TodosAceitos(depois))
          tarefaRecuperada_ = true;
      } else {
        tudoConcluido = false;
        relato.push_back("   O envio continua pendente: será confirmado na próxima execução.");
      }
    } catch (const std::exception& e) {
      tudoConcluido = false;
      relato.push_back(std::string("   Não foi possível concluir: ") + e.what());
    }
  }
  // The report goes both to "Dados do Retorno" and to one message with its lines joined by "\r",
  // even when everything concluded.
  MostraAguarde("");
  mmoDados.Add(" ");
  for (const auto& l : relato) mmoDados.Add(l);
  ui_.Informacao("Envios pendentes da empresa:\r" + Juntar(relato, "\r"));
  return tudoConcluido;
}

}  // namespace app
