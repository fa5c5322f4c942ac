// reinfctl send and consult for layout 2.x: the asynchronous REST batch in place of the SOAP
// service. The service options are those of OpcoesServico.h, plus the spacing of the batch
// consultations (TConfiguracoesReinf::ConsultaLote):
//   --espera-inicial MS   first wait before consulting a batch (default 5000)
//   --espera-maxima MS    the wait doubles up to this (default 60000)
//   --tempo-maximo MS     stop consulting after this much waiting (default 600000); the batch is
//                         then left "em processamento", to be consulted later by its protocol
#pragma once

#include <string>
#include <vector>

#include "ZIVuReinf.h"

namespace reinfctl {

// Takes the three options above from args into the configuration; false with a message when a
// value is not a number of milliseconds.
bool AplicarOpcoesConsultaLote(std::vector<std::string>& args, TZIVuReinf& reinf, std::string& erro);

// Sends the component's events (layout 2.x) and prints, per batch, its protocol and the answer
// record as "lote[i].<path> = value"; each refused event, a batch left in processing and a batch
// never posted get a line on standard error. Exit code: 0 every event accepted; 1 a batch could not
// be sent or its consultation failed; 4 a batch or an event was refused; 5 a batch was still in
// processing when the consultations ended, or was never posted because an earlier one did not
// finish (or because it was a closing after a refusal).
int EnviarAssincrono(TZIVuReinf& reinf);

// Consults a batch by its protocol (waiting for its processing when asked) and prints the answer
// record. Exit code: 0 the answer was read, 1 the consultation failed or was refused.
int ConsultarLoteAssincrono(TZIVuReinf& reinf, const std::string& protocolo, bool aguardar);

}  // namespace reinfctl
