// Look-ups in the transmission history RF_HIST: what the program sent, found again by the receipt
// the service gave for it.
#pragma once

#include <optional>
#include <string>

#include "sDM1.h"

namespace app {

// The event a receipt was given for, as its history row keeps it.
struct TEventoDoRecibo {
  std::string Evento;   // EVENTO: "R-2010", "R-2060", ...
  std::string Periodo;  // PERAPUR as "YYYY-MM"; empty when the row holds no readable period
};

// The last live history row whose NR_RECIBO is the receipt (blanks around it ignored); empty when
// no row holds it. Uses the data module's shared query.
std::optional<TEventoDoRecibo> EventoDoRecibo(TsDM& dm, const std::string& recibo);

}  // namespace app
