// What the service's answers say of each event of a send, in the terms of the send record: accepted
// with its receipt, refused, still in processing under a batch protocol, unknown (the answer was
// lost or could not be read whole: the identical event is resent to learn it) or never sent.
#pragma once

#include <vector>

#include "RegistroEnvios.h"
#include "RetornoEnvio.h"
#include "ZIVuReinfWebServicesAssincronos.h"

namespace app {

// A transport failure that left nothing at the service: the name did not resolve, the connection
// or the TLS handshake failed, the client credential could not be used. Any other failure may
// have come after the service received the batch.
bool FalhaAntesDoEnvio(int codigoErroInterno);

// Layouts 1.x: one event matched to its answer. `respostaLida`: the batch answer came and was
// read whole (an event it does not mention was then refused with the batch).
TEventoRegistrado DesfechoSincrono(const TEventoEnviado& enviado, bool respostaLida);

// Layout 2.x: every event of the batches. `naoChegou`: the failure of the last batch posted left
// nothing at the service (FalhaAntesDoEnvio).
std::vector<TEventoRegistrado> DesfechosAssincronos(const std::vector<TResultadoLoteAssincrono>& lotes,
                                                    bool naoChegou);

// The answer's result of the mode's event as the window keeps it, rebuilt from the record.
TResultadoEvento ResultadoRegistrado(const TEventoRegistrado& e);

// The message of a post whose outcome is not known: recorded, confirmed by the next start.
std::string TextoEnvioPendente(const std::string& erro);

}  // namespace app
