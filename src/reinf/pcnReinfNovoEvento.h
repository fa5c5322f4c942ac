// A new event of a kind, appended to its list: for callers that hold documents from outside
// (files, a support tool) and put each into the list of its kind before signing or sending it.
#pragma once

#include "pcnConversaoReinf.h"
#include "pcnEventosReinf.h"

// The new event, bound to the lists' component; nullptr for a kind this system does not write
// (R-2030, R-2070, R-3010, R-5001, R-5011).
TReinfEvento* NovoEventoReinf(TReinfEventos& Eventos, TTipoEvento Tipo);
