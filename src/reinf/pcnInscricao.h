// An inscription: the registration type and number of a contributor, establishment or party.
// The identification groups of the events and of the answers derive from it.
#pragma once

#include <string>

#include "pcnConversaoReinf.h"

struct TInscricao {
  TtpInsc TpInsc = tiCNPJ;
  std::string NrInsc;  // digits only
};
