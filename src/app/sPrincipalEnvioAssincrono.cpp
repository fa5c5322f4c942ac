// "&Enviar" in layout 2.x: the signed events went to the asynchronous REST service in batches, each
// consulted until processed (AssinarEEnviar). What the batches came to is saved, shown and then
// concluded as a 1.x answer is: one history row, the files filed under the receipt, the receipts
// and marks of the events the service accepted, the closing's consultation in mode 12.
#include "RetornoEnvioAssincrono.h"
#include "Utilitarios.h"
#include "envio/DesfechoEnvio.h"
#include "sPrincipal.h"

namespace app {

bool TfrmPrincipal::EnvioAssincrono() {
  return LeiauteAssincrono(ZIVuReinf1.Configuracoes().Geral().VersaoDF);
}

void TfrmPrincipal::ConcluirEnvioAssincrono(bool limparBase, const TRetratoPasta& antes) {
  const std::vector<TResultadoLoteAssincrono>& lotes = lotesAssincronos_;
  // The scratch copies: the last batch posted and the last answer read.
  const TRetLoteAssincrono* ultimaResposta = nullptr;
  for (const auto& lote : lotes)
    if (lote.Retorno) ultimaResposta = lote.Retorno.get();
  SalvarTemporario("REINF_ENVIO.XML", ZIVuReinf1.WebServicesAssincronos().EnvioLote().DadosMsg,
                   TNavegadorXML::Envio);
  SalvarTemporario("REINF_RETORNO.XML", ultimaResposta ? ultimaResposta->Leitor.Arquivo() : "",
                   TNavegadorXML::Retorno);
  for (const auto& lote : lotes)
    for (const auto& l : LinhasLoteEnviado(lote)) mmoDados.Add(l);

  // What the batches came to is recorded before any table is touched; a batch still in processing
  // (or whose outcome is unknown) stays open for the next start.
  const bool naoChegou = FalhaAntesDoEnvio(ZIVuReinf1.SSL().InternalErrorCode());
  bool pendente = false, desconhecido = false;
  try {
    for (const auto& d : DesfechosAssincronos(lotes, naoChegou)) {
      Registro().RegistrarEvento(envioAtual_, d);
      pendente = pendente || d.Estado == TEstadoEvento::Aguardando || d.Estado == TEstadoEvento::Processando;
      desconhecido = desconhecido || d.Estado == TEstadoEvento::Aguardando;
    }
  } catch (const std::exception& e) {
    FalhaRegistro(e.what());
    return;
  }
  if (pendente)
    mmoDados.Add(
        "O envio foi registrado: o que o serviço ainda não respondeu será consultado na próxima "
        "execução do programa, que grava os recibos.");
  if (pendente && !desconhecido)
    ui_.Informacao(
        "O serviço recebeu o lote, mas o resultado ainda não veio (em processamento).\r \rO envio foi "
        "registrado: a próxima execução do "
        "programa (ou tavo-reinf --pendentes) consulta o lote pelo protocolo e grava os recibos.");

  // A batch that failed says why. When the exchange failed before the service received anything,
  // nothing is written, as after a transport error in 1.x; a batch the service refused with its
  // occurrences is an answer, and its events are written as refused.
  bool recebido = false, falhaTransmissao = false;
  std::string erros;
  for (const auto& lote : lotes) {
    recebido = recebido || !lote.Protocolo.empty();
    if (lote.Erro.empty()) continue;
    erros += (erros.empty() ? "" : "\r\n") + lote.Erro;
    falhaTransmissao = falhaTransmissao || !RecusaDoServico(lote.StatusHTTP);
  }
  if (!erros.empty()) {
    MostraAguarde("");
    ui_.Erro(desconhecido ? TextoEnvioPendente(erros) : erros);
    CodigoSaida = desconhecido ? csPendente : falhaTransmissao ? csTransmissao : csServico;
    if (!recebido && falhaTransmissao) {
      pagePrincipal.SetActive(tabDadosRetorno);
      return;
    }
  }

  const std::vector<TEventoEnviado> enviados = EventosEnviados(lotes);
  ConcluirEnvio(enviados, ResultadoMantido(enviados, TipoDoModo(Modo(), chk9000.Checked())), limparBase,
                antes);
}

}  // namespace app
