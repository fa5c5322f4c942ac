// The writes a send's record asks for once the service accepted an event, applied to the company
// tables. Each one names its rows by key and sets a value, so applying it twice leaves the tables
// as applying it once: the recovery of a send may repeat a write an interrupted run had done.
#pragma once

#include <string>

#include "RegistroEnvios.h"
#include "sDM1.h"

namespace app {

// Applies the write with the receipt of its event. Returns the rows it reached (0: its key found
// no row, nothing changed). Table failures raise data::EDbfError.
int AplicarEscrita(TsDM& dm, const TEscritaAceite& escrita, const std::string& recibo);

// "RF_2010N: NR_RECIBO = 1-00-1234-... (NO_REG 7)" for the reports of a recovery.
std::string DescreverEscrita(const TEscritaAceite& escrita, const std::string& recibo);

// Why a write reached no row ("RF_2010N não tem registro com NO_REG 7; recibo ...").
std::string SemLinhaParaEscrita(const TEscritaAceite& escrita, const std::string& recibo);

}  // namespace app
