// Sample events: one complete event of a kind, every group its writer supports filled with
// plausible values and every list with two items, in each variant that changes the document
// (operation, rectification, process kind, period). Support shows them with `reinfctl sample`;
// the schema tests run every kind x variant x layout version through them.
//
// A kind joins by defining its TAmostraReinf in its own file and adding it to the table in
// pcnReinfAmostras.cpp.
#pragma once

#include <string>
#include <vector>

#include "pcnConversaoReinf.h"
#include "pcnEventosReinf.h"

struct TAmostraReinf {
  TTipoEvento Tipo;
  std::vector<std::string> Variantes;  // the first is the default
  // The first layout version the kind exists in (R-2055: v1_05_00).
  TVersaoReinf VersaoInicial;
  // Adds one event of the kind to its list, filled for the variant, and returns it.
  TReinfEvento& (*Preencher)(TReinfEventos& eventos, const std::string& variante);
};

// Every kind that has a sample, in the order of the event lists.
const std::vector<TAmostraReinf>& AmostrasReinf();
// The sample of an event name ("R-1000"); nullptr when there is none.
const TAmostraReinf* AmostraReinf(const std::string& nomeEvento);

// The samples' contributor: CNPJ 12.345.678/0001-95.
inline constexpr const char* kAmostraCNPJ = "12345678000195";

// Samples of this unit's kinds.
TAmostraReinf AmostraR1000();
TAmostraReinf AmostraR1070();
TAmostraReinf AmostraR2098();
TAmostraReinf AmostraR2099();
TAmostraReinf AmostraR9000();
