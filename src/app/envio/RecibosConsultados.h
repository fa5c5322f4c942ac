// The receipt consultation against the send record: which keys to ask the service about (those of
// the events this company folder sent), and the receipts it found written back into the rows of the
// sent event with the same Id, through the writes its send recorded.
#pragma once

#include <string>
#include <vector>

#include "RegistroEnvios.h"
#include "pcnReinfConsultaRecibo.h"
#include "sDM1.h"

namespace app {

// The distinct keys of the recorded events of the kind and period (AAAA-MM), for the contributor;
// a kind whose consultation has no key beyond the period gets its one key even without a record.
std::vector<TChaveConsultaRecibo> ChavesDosEnvios(TRegistroEnvios* registro, TTipoEvento tipo,
                                                  const std::string& perApur,
                                                  const std::string& contribuinte);

struct TGravacaoRecibos {
  std::vector<std::string> Linhas;  // what happened to each receipt, to go under its listing
  bool Falhou = false;              // a table write failed (reported in Linhas)
};

// Writes one consulted receipt: an active event this folder sent (found by Id in the record) gets
// its outcome recorded and the receipt writes of its send applied again, each row named; an event
// this folder never sent, or one no longer active, is only reported.
TGravacaoRecibos GravarReciboConsultado(TsDM& dm, TRegistroEnvios& registro, TTipoEvento tipo,
                                        const TReciboConsultado& recibo);

}  // namespace app
