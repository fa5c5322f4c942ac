// Reading the asynchronous batches of layout 2.x for the window: what each event sent came to (the
// same record the 1.x answers give, so that history, receipts and marks are written by the same
// code), the report lines of "Dados do Retorno" with the 2.x answer documents (R-9001, R-9011 ...),
// and whether a consulted batch confirms a closing.
#pragma once

#include <string>
#include <vector>

#include "RetornoEnvio.h"
#include "ZIVuReinfWebServicesAssincronos.h"

namespace app {

// Every event of every batch, in batch order, with what the service said of it. An answered event
// keeps its document's values (receipt = nrRecArqBase, or the protocol when that is empty). An event
// without an answer keeps its batch's: still in processing (received, not processed when the
// consultations ended, or its consultation failed) gives return code "2" (the code of an event in
// processing) with the protocol in place of the receipt; a batch the service did not receive gives
// "1" (refused); a batch never posted gives nothing. All are decided by their return code.
std::vector<TEventoEnviado> EventosEnviados(const std::vector<TResultadoLoteAssincrono>& lotes);

// The outcome a send keeps for its history row and messages: the mode's event, else the last
// answered event, else the last event the service received.
TResultadoEvento ResultadoMantido(const std::vector<TEventoEnviado>& enviados, TTipoEvento tipoModo);

// The report of one batch of a send: its answer as below, or why it was not sent.
std::vector<std::string> LinhasLoteEnviado(const TResultadoLoteAssincrono& lote);
// The report of a batch answer: protocol, cdResposta, descResposta, the batch's occurrences, then
// per event its answer document in the labels of the 1.x report, named by its kind (" Evento:
// R9001"), with the event's receipt.
std::vector<std::string> LinhasRetornoLoteAssincrono(const TRetLoteAssincrono& ret);

// The answer holds an accepted closing (an R-9011 with return code "0").
bool FechamentoConfirmado(const TRetLoteAssincrono& ret);

// A refusal the service explained with its own answer document (HTTP 404 or 422: an unknown
// protocol, a batch or query with occurrences) rather than a failure of the exchange.
bool RecusaDoServico(int statusHTTP);

}  // namespace app
