// What every sourced event shares: the issuer of ideEvento, the contributor of ideContri, the
// rectification the window asks for, and the record key the suite passed as argument 5.
#pragma once

#include <cstdint>
#include <string>

#include "pcnCommonReinf.h"

namespace app {

class TfrmPrincipal;

// ProcEmi := peAplicEmpregador; VerProc := "1.0".
void PreencherIdeEvento(TIdeEvento& ide);
// TpInsc := tiCNPJ when the window's tipoInsc is "1", else tiCPF; NrInsc := nroInsc.
void PreencherIdeContri(TInscricao& ide, const TfrmPrincipal& f);
// "Retificadora" checked: indRetif := trRetificacao and NrRecibo := the receipt field; otherwise
// trOriginal (and no receipt).
void PreencherRetificacao(TIdeEvento2& ide, const TfrmPrincipal& f);

// The header of a periodic event: Sequencial 0 (a random sequence is drawn), the rectification
// the window asks for, the period "YYYY-MM" (kept as the window's mesR2010 for the history row),
// the issuer and the contributor.
void PreencherCabecalhoPeriodico(TfrmPrincipal& f, TReinf& evento, TIdeEvento2& ide, TInscricao& contri,
                                 const std::string& periodo);

// Argument 5 as the integer key of `campo` in `tabela`; a blank or non-integer argument stops
// the send (EParadaDados naming the event, the table and the field).
int64_t ChaveArgumento5(const TfrmPrincipal& f, const char* evento, const char* tabela, const char* campo);
// Opens on the auxiliary query the record of `tabela` whose NO_REG is argument 5 (`sql` binds
// it as its one parameter) and returns the key; stops the send when there is no such row.
int64_t AbrirRegistroArgumento5(TfrmPrincipal& f, const char* evento, const char* tabela, const char* sql);
// Stops the send: no row of `tabela` for `condicao` ("NO_REG = 7").
[[noreturn]] void NadaEncontrado(const char* evento, const std::string& tabela, const std::string& condicao);

}  // namespace app
