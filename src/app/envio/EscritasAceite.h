// The writes a send's record asks for once the service accepted an event, applied to the company
// tables. Each one names its rows by key and sets a value, so applying it twice leaves the tables
// as applying it once: the recovery of a send may repeat a write an interrupted run had done.
#pragma once

#include <string>
#include <vector>

#include "RegistroEnvios.h"
#include "sDM1.h"

namespace app {

// A write a send still owes: its event was accepted and the write is not marked done.
struct TEscritaDevida {
  size_t Indice;  // in TEnvioRegistrado::Escritas
  TEscritaAceite Escrita;
  std::string Recibo;  // the accepted event's receipt
};
std::vector<TEscritaDevida> EscritasDevidas(const TEnvioRegistrado& envio);

// Applies the write with the receipt of its event. Returns the rows it reached (0: its key found
// no row, nothing changed). Table failures raise data::EDbfError.
int AplicarEscrita(TsDM& dm, const TEscritaAceite& escrita, const std::string& recibo);

// "RF_2010N: NR_RECIBO = 1-00-1234-... (NO_REG 7)" for the reports of a recovery.
std::string DescreverEscrita(const TEscritaAceite& escrita, const std::string& recibo);

// Why a write reached no row ("RF_2010N não tem registro com NO_REG 7; recibo ...").
std::string SemLinhaParaEscrita(const TEscritaAceite& escrita, const std::string& recibo);

}  // namespace app
