// Printing of the answer records, one field per line as "path.to.field = value" (the format
// `reinfctl read-answer` documents); shared by read-answer, send and consult.
#pragma once

#include <ostream>

#include "pcnReinfRetConsulta.h"
#include "pcnReinfRetEventos.h"

namespace reinfctl {

void ImprimirRetEnvioLote(std::ostream& out, const TRetEnvioLote& r);
void ImprimirRetConsulta(std::ostream& out, const TRetConsulta& r);

}  // namespace reinfctl
