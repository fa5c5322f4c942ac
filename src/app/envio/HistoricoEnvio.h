// The history row of a send, from what the send recorded (mode, operation, period) and the
// outcome of the mode's event, so that the row a recovery writes reads as the one the send itself
// would have written.
#pragma once

#include <string>

#include "Historico.h"
#include "RegistroEnvios.h"
#include "RetornoEnvio.h"
#include "ZIVuDFeDateTime.h"

namespace app {

TLinhaHistorico LinhaHistorico(const THistoricoPlanejado& h, const TResultadoEvento& r, TDateTime quando);

// What the record keeps of the last history row written: "COD_RET|NR_RECIBO".
std::string ChaveHistorico(const TResultadoEvento& r);

// RF_HIST already holds a row of this event with this outcome (a run that wrote it and was
// stopped before its record said so).
bool HistoricoJaGravado(TsDM& dm, const TLinhaHistorico& l);

// A closing confirmed after its send ended: DESCRICAO := "Fechamento realizado com sucesso." on the
// closing rows (TIPO_REG 160) that hold the batch protocol, as the closing's consultation does.
// Returns the rows completed.
int ConfirmarFechamentoPorProtocolo(TsDM& dm, const std::string& protocolo);

}  // namespace app
