// One event of a batch as the service judges it: the event's own document, what the checks and the
// rules found, and the outcome its answer is written from. Shared by the SOAP reception (1.x) and the
// asynchronous batch (2.x).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "SimService.h"
#include "SimTotalsXml.h"
#include "SimXml.h"

namespace sim {

struct Service::Item {
  std::string eventoId;  // evento/@id of the batch
  Doc doc;               // the event as a document of its own
  xmlNode* evt = nullptr;
  std::string tp, tpInsc, nrInsc, root, perApur, hash, chave;
  std::vector<Ocorrencia> errors;
  // Outcome
  std::string cdRetorno = "1";
  std::string recibo, protocolo;
  // The identical event was accepted before: recibo and protocolo are that acceptance's, and the
  // occurrence MS0022 says so.
  bool duplicado = false;
  bool tableQuirk = false;
  Totals totals;
  // The closing's totals (R-5001 of a 1.02.00 closing) and the contributor's flags (1.02.00).
  std::optional<PeriodTotals> periodo;
  std::string indEscrituracao = "0", indDesoneracao = "0", indAcordoIsenMulta = "0";
  // An answer document built with the state (the closing's totals): sent in place of the R-5001.
  std::string answerXml;
  // Layout 2.x: the protocol of the asynchronous batch the event came in (its closing's protocol).
  std::string loteProtocolo;
};

}  // namespace sim
