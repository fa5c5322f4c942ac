// Printing of the answer records, one field per line as "path.to.field = value" (the format
// `reinfctl read-answer` documents), in the order of each record's description
// (pcnReinfRetDescricao.h); shared by read-answer, send and consult.
#pragma once

#include <ostream>

#include "pcnReinfRetConsulta.h"
#include "pcnReinfRetEventos.h"
#include "pcnReinfRetLoteAssincrono.h"

namespace reinfctl {

void ImprimirRetEnvioLote(std::ostream& out, const TRetEnvioLote& r);
void ImprimirRetConsulta(std::ostream& out, const TRetConsulta& r);
// Layout 2.x: the asynchronous batch answer (paths from "IdeContribuinte", "Status",
// "RetornoEventos[i].RetornoEvento"), and one answer document alone (paths from "RetornoEvento").
void ImprimirRetLoteAssincrono(std::ostream& out, const TRetLoteAssincrono& r);
void ImprimirRetornoEvento(std::ostream& out, const TRetornoEvento& r);

}  // namespace reinfctl
